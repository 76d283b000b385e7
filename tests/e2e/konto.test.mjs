// The account screen in Chromium against the demo community server: its elements in order, the
// header line online and offline, sign-out that always signs out here, the legal pages handed to the
// system through the shell's link-click rule with the configured or the fallback address, the data
// view and account deletion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';
import { angemeldet, mitLinkKanal, zeilen } from './lib/mitglied.mjs';
import { waitFor } from '../lib/warten.mjs';

// Times in the data view are local: those of one fixed zone.
const suite = browserSuite({ contextOptions: { timezoneId: 'Europe/Berlin' } });
const demo = demoServerSuite();

async function oeffne({ speicher = {}, ohneAnmeldung = false } = {}) {
  await mitLinkKanal(suite.context);
  await mitSpeicher(suite.context, { ...(ohneAnmeldung ? {} : await angemeldet(demo)), ...speicher });
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  return { page, konsole };
}

const kopf = (page) => page.locator('#ansicht > .seite > .karte').first().textContent();
const knopf = (page, name) => page.locator('#ansicht').getByRole('button', { name, exact: true });
const gespeichert = (page) => page.evaluate(() => [localStorage.getItem('qv_tok') !== null, localStorage.getItem('qv_konto'), localStorage.getItem('qv_tab')]);

async function kopfFertig(page) {
  await page.waitForFunction(() => document.querySelector('#ansicht > .seite > .karte')?.textContent !== 'Lade …');
  return kopf(page);
}

test('Kontoseite: fünfzehn Elemente in ihrer Reihenfolge', async () => {
  const { page, konsole } = await oeffne();
  await kopfFertig(page);
  await page.waitForFunction(() => !document.querySelectorAll('#ansicht > .seite > .karte')[1].textContent.includes('wird geprüft'));
  const bild = await zeilen(page);
  assert.equal(bild.length, 15);
  assert.deepEqual([bild[0], bild[1], bild[2].slice(0, 19)], ['h1 Konto', 'div.karte Kim Schrauber · demo@quarvel.test', 'div.karte Beta-Test']);
  assert.deepEqual(bild.slice(3), [
    'button.knopf.zweit Offline-Karten',
    'button.knopf.zweit Alle Fahrzeuge offline laden',
    'p.klein',
    'label[sprache] Sprache der Ansagen',
    'select SystemspracheDeutschEnglish',
    'button.knopf.zweit Meine Daten ansehen',
    'button.knopf.zweit Abmelden',
    'h2 Rechtliches',
    'button.link Datenschutzerklärung',
    'button.link Impressum',
    'p.klein Ortsdaten: GeoNames (geonames.org), CC BY 4.0. Karte: © OpenStreetMap-Mitwirkende.',
    'button.knopf.gefahr Konto löschen',
  ]);
  // "Offline-Karten" leads to the offline map manager, whose back button returns here.
  await knopf(page, 'Offline-Karten').click();
  await page.locator('#ansicht h1', { hasText: /^Offline-Karten$/ }).waitFor();
  await knopf(page, '‹ Konto').click();
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  assert.deepEqual(fremdeFehler(konsole), []);
});

// The guidance language: what the choice shows for a stored entry, and what choosing writes
// (plain text, no JSON; "Systemsprache" removes the entry), also after the screen is built anew.
const SPRACHEN = [
  { gespeichert: null, zeigt: '', waehle: 'en', schreibt: 'en' },
  { gespeichert: 'en-GB', zeigt: 'en', waehle: 'de', schreibt: 'de' },
  { gespeichert: 'fr', zeigt: 'de', waehle: '', schreibt: null },
];
for (const f of SPRACHEN) {
  test(`Sprache der Ansagen: gespeichert ${JSON.stringify(f.gespeichert)}, gewählt ${JSON.stringify(f.waehle)}`, async () => {
    const { page, konsole } = await oeffne({ speicher: { qv_sprache: f.gespeichert } });
    const wahl = page.locator('#ansicht select#sprache');
    assert.equal(await wahl.inputValue(), f.zeigt);
    await wahl.selectOption(f.waehle);
    assert.equal(await page.evaluate(() => localStorage.getItem('qv_sprache')), f.schreibt);
    await page.locator('#leiste button[data-tab="handbuch"]').click();
    await page.locator('#ansicht h1', { hasText: 'Fehlersuche' }).waitFor();
    await page.locator('#leiste button[data-tab="konto"]').click();
    assert.equal(await page.locator('#ansicht select#sprache').inputValue(), f.waehle);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

const KOPF = [
  { name: 'Name und Adresse', konto: { name: 'Kim', email: 'k@quarvel.test' }, zeile: 'Kim · k@quarvel.test' },
  { name: 'leerer Name', konto: { name: '', email: 'k@quarvel.test' }, zeile: 'k@quarvel.test' },
  { name: 'ohne Name', konto: { email: 'k@quarvel.test' }, zeile: 'k@quarvel.test' },
  { name: 'ohne beides', konto: {}, zeile: '' },
  { name: 'Markup im Namen', konto: { name: '<b>Kim</b>', email: 'k@quarvel.test' }, zeile: '<b>Kim</b> · k@quarvel.test' },
  { name: 'ohne Netz, Konto gespeichert', offline: true, zeile: 'demo@quarvel.test (offline)' },
  { name: 'ohne Netz, nichts gespeichert', offline: true, speicher: { qv_konto: null }, zeile: 'Offline' },
  { name: 'Serverfehler', regel: { status: 500 }, zeile: 'demo@quarvel.test (offline)' },
  { name: 'Antwort kein JSON', regel: { status: 200, body: 'Wartung', content_type: 'text/plain' }, zeile: '' },
];

for (const fall of KOPF) {
  test(`Kopfzeile: ${fall.name}`, async () => {
    if (fall.konto) await demo.rule({ method: 'GET', path: P + 'me', status: 200, body: { konto: fall.konto } });
    if (fall.regel) await demo.rule({ method: 'GET', path: P + 'me', ...fall.regel });
    if (fall.offline) await suite.context.route(`${demo.origin}/**`, (r) => r.abort('internetdisconnected'));
    const { page } = await oeffne({ speicher: fall.speicher });
    assert.equal(await kopfFertig(page), fall.zeile);
  });
}

test('Abmelden ohne Netz: trotzdem abgemeldet, Anmeldung gezeigt, Tab bleibt "konto"', async () => {
  const { page, konsole } = await oeffne();
  await kopfFertig(page);
  await suite.context.setOffline(true);
  await knopf(page, 'Abmelden').click();
  await page.locator('#ansicht h1', { hasText: 'Quarvel' }).waitFor();
  assert.deepEqual(await gespeichert(page), [false, null, '"konto"']);
  assert.equal(await page.locator('#leiste').isHidden(), true);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Abmelden mit Netz: der Server beendet die Sitzung, danach gilt das Refresh-Token nicht mehr', async () => {
  const speicher = await angemeldet(demo);
  const { page } = await oeffne({ speicher });
  await kopfFertig(page);
  await knopf(page, 'Abmelden').click();
  await page.locator('#ansicht h1', { hasText: 'Quarvel' }).waitFor();
  const tok = JSON.parse(speicher.qv_tok);
  // Sent in the background, after the sign-in screen is shown.
  await demo.waitForLog((log) => log.some((a) => a.path === P + 'auth/logout'), 'the logout');
  const abmeldung = (await anfragen(demo)).filter((a) => a.path === P + 'auth/logout');
  assert.deepEqual(abmeldung.map((a) => a.headers.authorization), ['Bearer ' + tok.a]);
  const r = await fetch(demo.origin + P + 'auth/refresh', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ refresh_token: tok.r }) });
  assert.equal(r.status, 401);
  assert.deepEqual(await gespeichert(page), [false, null, '"konto"']);
});

// Which address the legal links hand to the system, for each answer of app/config.
const LINKS = [
  { name: 'Adresse aus der Konfiguration', knopf: 'Datenschutzerklärung', ziel: (o) => o + '/datenschutz/' },
  { name: 'Impressum aus der Konfiguration', knopf: 'Impressum', ziel: (o) => o + '/impressum/' },
  { name: 'ohne links', knopf: 'Datenschutzerklärung', regel: { status: 200, body: {} }, ziel: (o) => o + '/quarvel/datenschutz/' },
  { name: 'leerer Eintrag', knopf: 'Impressum', regel: { status: 200, body: { links: { impressum: '' } } }, ziel: (o) => o + '/impressum/' },
  { name: 'links als Liste', knopf: 'Datenschutzerklärung', regel: { status: 200, body: { links: ['x'] } }, ziel: (o) => o + '/quarvel/datenschutz/' },
  { name: 'keine Web-Adresse', knopf: 'Datenschutzerklärung', regel: { status: 200, body: { links: { datenschutz: 'javascript:window.lief=1' } } }, ziel: (o) => o + '/quarvel/datenschutz/' },
  { name: 'Serverfehler', knopf: 'Impressum', regel: { status: 503 }, ziel: (o) => o + '/impressum/' },
  { name: 'kein Netz', knopf: 'Datenschutzerklärung', regel: { drop: true }, ziel: (o) => o + '/quarvel/datenschutz/' },
  { name: 'andere Adresse', knopf: 'Impressum', regel: { status: 200, body: { links: { impressum: 'https://quarvel.example/impressum?x=1' } } }, ziel: () => 'https://quarvel.example/impressum?x=1' },
];

for (const fall of LINKS) {
  test(`Rechtliches: ${fall.name}`, async () => {
    const { page, konsole } = await oeffne();
    if (fall.regel) await demo.rule({ method: 'GET', path: P + 'app/config', ...fall.regel });
    const fenster = [];
    suite.context.on('page', (p) => fenster.push(p.url()));
    await knopf(page, fall.knopf).click();
    await page.waitForFunction(() => window.__handed.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__handed), [fall.ziel(demo.origin)]);
    // Asked every time, without a token; the page stays, no window opens.
    const config = (await anfragen(demo)).filter((a) => a.path === P + 'app/config');
    assert.equal(config.length, 1);
    assert.equal(config[0].headers.authorization, undefined);
    assert.deepEqual(fenster, []);
    assert.equal(await page.locator('#ansicht h1').textContent(), 'Konto');
    assert.equal(await page.evaluate(() => [document.querySelectorAll('a').length, window.lief ?? null].join()), '0,');
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

// The data view as lines: a row "Titel: Wert", a group its title with its content two spaces
// further in, a list entry "- Wert" or "-" with its group below.
function datenBild(page) {
  return page.evaluate(() => {
    const zeilen = [];
    const text = (n, sel) => n.querySelector(':scope > ' + sel)?.textContent ?? null;
    const gehe = (n, tiefe, eintrag) => {
      const ein = '  '.repeat(tiefe) + (eintrag ? '- ' : '');
      if (n.matches('.zeile')) zeilen.push(ein + [text(n, '.schluessel'), text(n, '.wert')].filter((t) => t !== null).join(': '));
      else if (n.matches('.gekuerzt')) zeilen.push(ein + n.textContent);
      else if (n.matches('.gruppe')) {
        const titel = text(n, '.schluessel');
        if (titel !== null || eintrag) zeilen.push((ein + (titel ?? '')).trimEnd());
        for (const kind of n.querySelector(':scope > .inhalt, :scope > .eintraege').children) {
          if (kind.tagName === 'LI') gehe(kind.firstElementChild, tiefe + 1, true);
          else gehe(kind, tiefe + 1, false);
        }
      } else zeilen.push(ein + '?' + n.outerHTML.slice(0, 80));
    };
    for (const n of document.querySelector('#ansicht .daten').children) gehe(n, 0, false);
    return zeilen;
  });
}

const datenGeladen = (page, timeout) => page.waitForFunction(() => document.querySelector('#ansicht .daten')?.textContent !== 'Lade …', null, { timeout });

test('Meine Daten: Gruppen, Listen und Zeilen mit deutschen Titeln und Ortszeit, Text wörtlich; Fehler zeigt die Meldung', async () => {
  const { page, konsole } = await oeffne();
  const daten = {
    konto: { name: '<i>Kim</i>', gueltig_bis: '2026-05-04T12:00:00Z', liste: [1, { tief: { tiefer: true } }] },
    leer: {},
    eigenes_feld: 'x',
  };
  // As text, so that the server keeps the order of the keys.
  await demo.rule({ method: 'GET', path: P + 'me/daten', status: 200, body: JSON.stringify(daten), delay_ms: 300 });
  await knopf(page, 'Meine Daten ansehen').click();
  assert.deepEqual(await zeilen(page),
    ['button.zurueck ‹ Konto', 'h1 Meine Daten', 'button.knopf.zweit Als Datei speichern', 'div.fehler', 'div.klein.daten Lade …']);
  await datenGeladen(page);
  assert.deepEqual(await datenBild(page), [
    'Konto',
    '  Name: <i>Kim</i>',
    '  Gültig bis: 4.5.2026, 14:00:00',
    '  Liste',
    '    - 1',
    '    -',
    '      Tief',
    '        Tiefer: ja',
    'Leer: —',
    'Eigenes feld: x',
  ]);
  assert.equal(await page.locator('#ansicht i').count(), 0, 'server text is never markup');
  const block = page.locator('#ansicht .daten');
  const stil = await block.evaluate((n) => { const s = getComputedStyle(n); return [n.className, s.whiteSpace, s.overflowWrap, s.userSelect]; });
  assert.deepEqual(stil, ['klein daten', 'pre-wrap', 'anywhere', 'text']);

  // The real answer of the server, then a failure.
  await knopf(page, '‹ Konto').click();
  await knopf(page, 'Meine Daten ansehen').click();
  await datenGeladen(page);
  const echt = await datenBild(page);
  assert.ok(echt.includes('  E-Mail-Adresse: ' + DEMO_KONTO.email), echt.join('\n'));
  for (const titel of ['Konto', 'Anmeldungen', 'Beta-Test', 'Pop-ups', 'Gefahrenmeldungen', 'Problemberichte'])
    assert.ok(echt.some((z) => z === titel || z.startsWith(titel + ': ')), titel);
  assert.ok(!echt.some((z) => /\d{4}-\d\d-\d\dT/.test(z)), 'times are local');
  await demo.rule({ method: 'GET', path: P + 'me/daten', status: 500, body: { code: 'x', message: 'Datenbank schläft.' } });
  await knopf(page, '‹ Konto').click();
  await knopf(page, 'Meine Daten ansehen').click();
  await datenGeladen(page);
  assert.equal(await block.textContent(), 'Datenbank schläft.');
  assert.deepEqual(fremdeFehler(konsole), []);
});

// The shell's side of "speichern" at the platform boundary: each question is kept, and the answer is
// the one the test names in window.__antwort (a result, or { fehler } to reject).
const FAKE_SCHALE = `window.__fragen = [];
window.__antwort = { pfad: '/home/kim/daten.json' };
window.qvSchale = { frage: (name, daten) => {
  window.__fragen.push({ name, daten });
  const a = window.__antwort;
  return 'fehler' in a ? Promise.reject(new Error(a.fehler)) : Promise.resolve(a);
} };`;

test('Meine Daten: "Als Datei speichern" erst mit der Antwort; außerhalb der Anwendung die Meldung der Ablehnung', async () => {
  const { page, konsole } = await oeffne();
  await demo.rule({ method: 'GET', path: P + 'me/daten', status: 200, body: { konto: { name: 'Kim' } }, delay_ms: 300 });
  await knopf(page, 'Meine Daten ansehen').click();
  assert.equal(await knopf(page, 'Als Datei speichern').isDisabled(), true, 'nothing to save before the answer');
  await datenGeladen(page);
  await knopf(page, 'Als Datei speichern').click();
  await page.locator('#ansicht .fehler', { hasText: /^Das geht nur in der Quarvel-Anwendung\.$/ }).waitFor();
  assert.equal(await knopf(page, 'Als Datei speichern').isDisabled(), false);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Meine Daten: "Als Datei speichern" gibt der Anwendung die ganze Antwort als JSON; ihr Fehler steht in der Fehlerzeile', async () => {
  await suite.context.addInitScript(FAKE_SCHALE);
  const { page, konsole } = await oeffne();
  // More entries than the view shows: the file gets them all.
  const daten = { konto: { name: 'Kim „K“', email: DEMO_KONTO.email }, liste: Array.from({ length: 5000 }, (_, i) => ({ id: i })) };
  await demo.rule({ method: 'GET', path: P + 'me/daten', status: 200, body: JSON.stringify(daten) });
  await knopf(page, 'Meine Daten ansehen').click();
  await datenGeladen(page);
  const heute = await page.evaluate(() => {
    const d = new Date();
    return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
  });
  await knopf(page, 'Als Datei speichern').click();
  await page.waitForFunction(() => window.__fragen.length === 1 && !document.querySelector('#ansicht .knopf.zweit').disabled);
  assert.deepEqual(await page.evaluate(() => window.__fragen), [{
    name: 'speichern',
    daten: {
      titel: 'Meine Daten speichern',
      name: `quarvel-meine-daten-${heute}.json`,
      filter: { name: 'JSON-Dateien', muster: ['*.json'] },
      text: JSON.stringify(daten, null, 2),
    },
  }]);
  assert.equal(await page.locator('#ansicht .fehler').textContent(), '');

  // Cancelled: nothing to say. The shell could not write: its words in the error line.
  for (const [antwort, zeile] of [[{ abgebrochen: true }, ''], [{ fehler: 'Die Datei konnte nicht gespeichert werden.' }, 'Die Datei konnte nicht gespeichert werden.']]) {
    await page.evaluate((a) => { window.__antwort = a; }, antwort);
    const vorher = await page.evaluate(() => window.__fragen.length);
    await knopf(page, 'Als Datei speichern').click();
    await page.waitForFunction((n) => window.__fragen.length === n + 1 && !document.querySelector('#ansicht .knopf.zweit').disabled, vorher);
    assert.equal(await page.locator('#ansicht .fehler').textContent(), zeile);
  }
  assert.deepEqual(fremdeFehler(konsole), []);
});

// Answers that once froze the page for tens of seconds: each view is complete within a time
// limit that a slow machine meets easily, with few elements, and marks where it was cut.
const GROSSE_ANTWORTEN = [
  { name: 'Tiefe 2000', body: () => '{"a":'.repeat(2000) + '1' + '}'.repeat(2000) },
  { name: '15 MiB Text', body: () => JSON.stringify({ text: 'x'.repeat(15 << 20) }) },
  { name: '200 000 Einträge', body: () => JSON.stringify({ liste: Array.from({ length: 200_000 }, (_, i) => ({ id: i })) }) },
];
for (const fall of GROSSE_ANTWORTEN) {
  test(`Meine Daten: große Antwort (${fall.name}) gekürzt und schnell gezeigt`, async () => {
    const { page, konsole } = await oeffne();
    await demo.rule({ method: 'GET', path: P + 'me/daten', status: 200, body: fall.body() });
    await knopf(page, 'Meine Daten ansehen').click();
    // The last element of the view carries the cut mark.
    await page.waitForFunction(() => document.querySelector('#ansicht .daten')?.lastElementChild?.textContent.includes('… gekürzt'),
      null, { timeout: 10_000 });
    const elemente = await page.evaluate(() => document.querySelectorAll('#ansicht *').length);
    assert.ok(elemente < 12_000, `${elemente} elements`);
    assert.ok((await page.locator('#ansicht .daten').textContent()).length < 300_000);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('Abgelehnte Erneuerung beim Öffnen des Kontos: die Anmeldung', async () => {
  const verbraucht = JSON.stringify({ a: 'alt', r: 'verbraucht', bis: 0 });
  // Opening the account screen: its own requests learn it first.
  await mitSpeicher(suite.context, { qv_tok: verbraucht, qv_tab: '"konto"' });
  const seite = await suite.context.newPage();
  await seite.goto(suite.server.url('/'));
  await seite.locator('#ansicht h1', { hasText: /^Quarvel$/ }).waitFor();
  assert.equal(await seite.evaluate(() => localStorage.getItem('qv_tok')), null);
  assert.equal(await seite.locator('#leiste').isHidden(), true);
});

test('Abgelehnte Erneuerung in "Meine Daten": die Anmeldung statt "abgemeldet"', async () => {
  const verbraucht = JSON.stringify({ a: 'alt', r: 'verbraucht', bis: 0 });
  // Signed in, then the session ends while the member is on the account screen.
  const zweite = await oeffne();
  await kopfFertig(zweite.page);
  await zweite.page.evaluate((t) => localStorage.setItem('qv_tok', t), verbraucht);
  await knopf(zweite.page, 'Meine Daten ansehen').click();
  await zweite.page.locator('#ansicht h1', { hasText: /^Quarvel$/ }).waitFor();
  assert.equal(await zweite.page.locator('#ansicht .daten').count(), 0);
});

async function zumLoeschen(page) {
  await knopf(page, 'Konto löschen').click();
  await page.locator('#ansicht h1', { hasText: 'Konto löschen' }).waitFor();
}

test('Konto löschen: Aufbau; abgelehnt bleibt alles, ohne Netz die Netzmeldung; richtig eingegeben abgemeldet und gelöscht', async () => {
  const { page, konsole } = await oeffne();
  await zumLoeschen(page);
  assert.deepEqual(await zeilen(page), [
    'button.zurueck ‹ Konto',
    'h1 Konto löschen',
    'p Dein Konto, deine Daten und alle angemeldeten Geräte werden gelöscht. Das lässt sich nicht rückgängig machen.',
    'label[pw] Passwort',
    'input#pw password',
    'label[wt] Zur Bestätigung LÖSCHEN eintippen',
    'input#wt text',
    'button.knopf.gefahr Konto endgültig löschen',
    'div.fehler',
  ]);
  const loeschen = knopf(page, 'Konto endgültig löschen');
  const versuch = async (pw, wt) => {
    await page.fill('#pw', pw);
    await page.fill('#wt', wt);
    await loeschen.click();
    // Done when the error line has a text or the deletion screen is gone.
    await page.waitForFunction(() => document.querySelector('#ansicht h1').textContent !== 'Konto löschen'
      || document.querySelector('.fehler').textContent !== '');
  };
  const faelle = [
    ['falsches Passwort', 'LÖSCHEN', 'Das Passwort ist falsch.'],
    [DEMO_KONTO.passwort, 'löschen', 'Bitte tippe zur Bestätigung LÖSCHEN ein.'],
    ['', 'LÖSCHEN', 'Bitte gib dein Passwort ein.'],
  ];
  for (const [pw, wt, meldung] of faelle) {
    await versuch(pw, wt);
    assert.equal(await page.locator('.fehler').textContent(), meldung);
    assert.deepEqual([await page.inputValue('#pw'), await page.inputValue('#wt'), await loeschen.isEnabled()], [pw, wt, true]);
    assert.equal((await gespeichert(page))[0], true);
  }
  await demo.rule({ method: 'POST', path: P + 'me/loeschen', drop: true });
  await versuch(DEMO_KONTO.passwort, 'LÖSCHEN');
  assert.equal(await page.locator('.fehler').textContent(), 'Keine Verbindung. Bitte Netz prüfen.');

  // The word is sent trimmed, the password as typed: the server's log masks the password, and the
  // deletion itself shows that it arrived unchanged.
  await versuch(DEMO_KONTO.passwort, '  LÖSCHEN ');
  await page.locator('#ansicht h1', { hasText: 'Quarvel' }).waitFor();
  assert.deepEqual(await gespeichert(page), [false, null, '"konto"']);
  const gesendet = (await anfragen(demo)).filter((a) => a.path === P + 'me/loeschen').at(-1);
  assert.deepEqual(JSON.parse(gesendet.body), { password: '***', wort: 'LÖSCHEN' });
  const login = await fetch(demo.origin + P + 'auth/login', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: DEMO_KONTO.email, password: DEMO_KONTO.passwort, geraet: 'x' }) });
  assert.equal(login.status, 403);
  assert.deepEqual(fremdeFehler(konsole), []);
});

// The beta tester card and the participation terms in Chromium against the demo community server:
// the card for each status, the two consents, the sign-up with the server's admission and waiting
// list, the terms screen with and without terms in force, agreeing, and the three ways of wording
// a network failure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { KONFIG } from '../lib/konfig.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';
import { angemeldet, mitLinkKanal, zeilen } from './lib/mitglied.mjs';

const suite = browserSuite();
const demo = demoServerSuite();

const KARTE = '#ansicht > .seite > .karte:nth-of-type(2)';

async function oeffne() {
  await mitLinkKanal(suite.context);
  await mitSpeicher(suite.context, await angemeldet(demo));
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  await page.waitForFunction((s) => document.querySelector(s)?.textContent !== 'Beta wird geprüft …', KARTE);
  return { page, konsole };
}

const karte = (page) => zeilen(page, KARTE);
const knopf = (page, name) => page.locator('#ansicht').getByRole('button', { name, exact: true });
const gesendet = async (pfad) => (await anfragen(demo)).filter((a) => a.path === P + pfad && a.method === 'POST').map((a) => JSON.parse(a.body));

const ANMELDUNG_MIT_BEDINGUNGEN = [
  'b Beta-Test',
  'p.klein Quarvel ist in der Beta. Du kannst dich als Betatester anmelden und mithelfen.',
  'label[bt-ds]  Ich habe die Datenschutzhinweise gelesen.',
  'button.link Datenschutz lesen',
  'label[bt-bed]  Ich stimme den Teilnahmebedingungen zu.',
  'button.link Bedingungen lesen',
  'button.knopf Als Betatester anmelden',
  'div.fehler',
];

// The demo member agrees to the terms in force, at the server.
async function zustimmenAmServer() {
  const tok = JSON.parse((await angemeldet(demo)).qv_tok);
  const r = await fetch(demo.origin + P + 'me/bedingungen', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + tok.a },
    body: JSON.stringify({ zugestimmt: true }),
  });
  assert.equal(r.status, 200);
}

const KARTEN = [
  { name: 'aktiv, zugestimmt', vorher: async () => { await demo.tester(DEMO_KONTO.email, 'aktiv'); await zustimmenAmServer(); },
    bild: ['b Beta-Test', 'p Du bist Betatester. Danke, dass du mithilfst!'] },
  { name: 'aktiv, neue Bedingungen', vorher: () => demo.tester(DEMO_KONTO.email, 'aktiv'),
    bild: ['b Beta-Test', 'p Du bist Betatester. Danke, dass du mithilfst!', 'p.klein Es gibt neue Teilnahmebedingungen. Bitte lies sie und bestätige.', 'button.knopf.zweit Bedingungen lesen'] },
  { name: 'Warteliste', vorher: () => demo.tester(DEMO_KONTO.email, 'warte'),
    bild: ['b Beta-Test', 'p Du stehst auf der Warteliste. Wir melden uns, sobald ein Platz frei ist.'] },
  { name: 'nicht angemeldet, Bedingungen in Kraft', bild: ANMELDUNG_MIT_BEDINGUNGEN },
  { name: 'nicht angemeldet, keine Bedingungen', vorher: () => demo.bedingungen({ an: false }),
    bild: ANMELDUNG_MIT_BEDINGUNGEN.filter((z) => !z.includes('Bedingungen') && !z.includes('bt-bed')) },
  { name: 'unbekannter Status, ohne Bedingungsangaben', regel: { status: 200, body: { tester: { status: 'gesperrt' } } },
    bild: ANMELDUNG_MIT_BEDINGUNGEN.filter((z) => !z.includes('Bedingungen') && !z.includes('bt-bed')) },
  { name: 'Antwort ohne tester', regel: { status: 200, body: { ok: true } },
    bild: ANMELDUNG_MIT_BEDINGUNGEN.filter((z) => !z.includes('Bedingungen') && !z.includes('bt-bed')) },
  { name: 'Status nicht erreichbar', regel: { status: 500 }, bild: ['p.klein Beta-Status gerade nicht erreichbar (kein Netz?).'] },
  { name: 'kein Netz', regel: { drop: true }, bild: ['p.klein Beta-Status gerade nicht erreichbar (kein Netz?).'] },
];

for (const fall of KARTEN) {
  test(`Beta-Karte: ${fall.name}`, async () => {
    await fall.vorher?.();
    if (fall.regel) await demo.rule({ method: 'GET', path: P + 'me/tester', ...fall.regel });
    const { page, konsole } = await oeffne();
    assert.deepEqual(await karte(page), fall.bild);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('Anmeldung: nur Datenschutz angehakt reicht nicht, der Text hakt an, dann aktiv mit beiden Zustimmungen', async () => {
  const { page, konsole } = await oeffne();
  await page.locator(`${KARTE} label[for="bt-ds"]`).click();
  assert.equal(await page.locator('#bt-ds').isChecked(), true);
  await knopf(page, 'Als Betatester anmelden').click();
  assert.equal(await page.locator(`${KARTE} .fehler`).textContent(), 'Bitte setze die Haken.');
  assert.deepEqual(await gesendet('me/tester'), []);
  await page.locator(`${KARTE} label[for="bt-bed"]`).click();
  await knopf(page, 'Als Betatester anmelden').click();
  await page.locator(KARTE, { hasText: 'Du bist Betatester.' }).waitFor();
  assert.deepEqual(await karte(page), ['b Beta-Test', 'p Du bist Betatester. Danke, dass du mithilfst!']);
  assert.deepEqual(await gesendet('me/tester'), [{ ds_ok: true, bed_ok: true, modell: KONFIG.PLATTFORM }]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Anmeldung ohne Bedingungen: ein Haken genügt, bed_ok false; volle Plätze: Warteliste', async () => {
  await demo.bedingungen({ an: false });
  await demo.beta({ vergeben: 40 });
  const { page } = await oeffne();
  await knopf(page, 'Als Betatester anmelden').click();
  assert.equal(await page.locator(`${KARTE} .fehler`).textContent(), 'Bitte setze die Haken.');
  await page.locator('#bt-ds').check();
  await knopf(page, 'Als Betatester anmelden').click();
  await page.locator(KARTE, { hasText: 'Warteliste' }).waitFor();
  assert.deepEqual(await gesendet('me/tester'), [{ ds_ok: true, bed_ok: false, modell: KONFIG.PLATTFORM }]);
});

test('Anmeldung scheitert: ohne Netz "Keine Verbindung. Bitte später noch einmal.", sonst die Meldung; Knopf wieder frei', async () => {
  const { page } = await oeffne();
  await page.locator('#bt-ds').check();
  await page.locator('#bt-bed').check();
  const anmelden = knopf(page, 'Als Betatester anmelden');
  for (const [regel, text] of [
    [{ drop: true }, 'Keine Verbindung. Bitte später noch einmal.'],
    [{ status: 400, body: { code: 'x', message: 'Die <b>Beta</b> ist pausiert.' } }, 'Die <b>Beta</b> ist pausiert.'],
    [{ status: 502, body: '<html>Bad Gateway</html>', content_type: 'text/html' }, 'Fehler 502'],
  ]) {
    await demo.rule({ method: 'POST', path: P + 'me/tester', ...regel });
    await anmelden.click();
    await page.waitForFunction((s) => document.querySelector(`${s} .fehler`).textContent !== '', KARTE);
    assert.equal(await page.locator(`${KARTE} .fehler`).textContent(), text);
    assert.equal(await anmelden.isEnabled(), true);
    await page.evaluate((s) => { document.querySelector(`${s} .fehler`).textContent = ''; }, KARTE);
  }
});

test('Datenschutz lesen: die Adresse der Konfiguration, sonst die des Tester-Eintrags', async () => {
  const { page } = await oeffne();
  await knopf(page, 'Datenschutz lesen').click();
  await page.waitForFunction(() => window.__handed.length === 1);
  await demo.rule({ method: 'GET', path: P + 'app/config', status: 500 });
  await knopf(page, 'Datenschutz lesen').click();
  await page.waitForFunction(() => window.__handed.length === 2);
  assert.deepEqual(await page.evaluate(() => window.__handed), [demo.origin + '/datenschutz/', demo.origin + '/beta/datenschutz/']);
});

async function zuDenBedingungen(page) {
  await knopf(page, 'Bedingungen lesen').click();
  await page.locator('#ansicht h1', { hasText: 'Teilnahmebedingungen' }).waitFor();
  await page.waitForFunction(() => document.querySelector('#ansicht > .seite > div:not(.fehler)')?.textContent !== 'Lade …');
}

test('Bedingungen: Abschnitte, "Ich stimme zu", danach Konto mit zugestimmten Bedingungen', async () => {
  await demo.tester(DEMO_KONTO.email, 'aktiv');
  await demo.bedingungen({ abschnitte: [{ titel: '1. <Neu>', text: 'Regeln & <i>mehr</i>.' }, { titel: '2. Ende', text: 'Schluss.' }] });
  const { page, konsole } = await oeffne();
  await zuDenBedingungen(page);
  assert.deepEqual(await zeilen(page), [
    'button.zurueck ‹ Konto',
    'h1 Teilnahmebedingungen',
    'div 1. <Neu>Regeln & <i>mehr</i>.2. EndeSchluss.Ich stimme zu',
    'div.fehler',
  ]);
  assert.deepEqual(await zeilen(page, '#ansicht > .seite > div:not(.fehler)'), ['h2 1. <Neu>', 'p Regeln & <i>mehr</i>.', 'h2 2. Ende', 'p Schluss.', 'button.knopf Ich stimme zu']);
  await knopf(page, 'Ich stimme zu').click();
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  await page.waitForFunction((s) => document.querySelector(s)?.textContent !== 'Beta wird geprüft …', KARTE);
  assert.deepEqual(await karte(page), ['b Beta-Test', 'p Du bist Betatester. Danke, dass du mithilfst!']);
  assert.deepEqual(await gesendet('me/bedingungen'), [{ zugestimmt: true }]);

  // Agreed: the note instead of the button.
  await demo.tester(DEMO_KONTO.email, '');
  await page.locator('#leiste button[data-tab="konto"]').click();
  await page.waitForFunction((s) => document.querySelector(s)?.textContent.includes('Datenschutz lesen'), KARTE);
  await zuDenBedingungen(page);
  assert.equal((await zeilen(page, '#ansicht > .seite > div:not(.fehler)')).at(-1), 'p.klein Du hast diesen Bedingungen zugestimmt.');
  assert.deepEqual(fremdeFehler(konsole), []);
});

const BEDINGUNGEN = [
  { name: 'Abschnitte ohne Bedingungen in Kraft', antwort: { bedingungen: { an: false, zugestimmt: false, abschnitte: [{ titel: 'Alt', text: 'Nicht mehr gültig.' }] } },
    inhalt: ['h2 Alt', 'p Nicht mehr gültig.'] },
  { name: 'keine Abschnitte, nicht in Kraft', antwort: { bedingungen: { an: false, abschnitte: [] } },
    inhalt: ['p.klein Aktuell gibt es keine Teilnahmebedingungen zu bestätigen.'] },
  { name: 'keine Abschnitte, in Kraft', antwort: { bedingungen: { an: true, zugestimmt: false } },
    inhalt: ['p.klein Aktuell gibt es keine Teilnahmebedingungen zu bestätigen.', 'button.knopf Ich stimme zu'] },
  { name: 'Abschnitte mit Zahlen und Lücken', antwort: { bedingungen: { an: true, zugestimmt: true, abschnitte: [{ titel: 3, text: null }, 'kaputt'] } },
    inhalt: ['h2 3', 'p', 'h2', 'p', 'p.klein Du hast diesen Bedingungen zugestimmt.'] },
  { name: 'Antwort kein JSON', regel: { status: 200, body: 'Wartung', content_type: 'text/plain' },
    inhalt: ['p.klein Aktuell gibt es keine Teilnahmebedingungen zu bestätigen.'] },
  { name: 'kein Netz', regel: { drop: true }, inhalt: ['p.klein Keine Verbindung.'] },
  { name: 'Serverfehler', regel: { status: 500, body: { code: 'x', message: 'Gerade nicht.' } }, inhalt: ['p.klein Gerade nicht.'] },
];

for (const fall of BEDINGUNGEN) {
  test(`Bedingungen: ${fall.name}`, async () => {
    const { page, konsole } = await oeffne();
    if (fall.antwort) await demo.rule({ method: 'GET', path: P + 'me/bedingungen', status: 200, body: fall.antwort });
    if (fall.regel) await demo.rule({ method: 'GET', path: P + 'me/bedingungen', ...fall.regel });
    await zuDenBedingungen(page);
    assert.deepEqual(await zeilen(page, '#ansicht > .seite > div:not(.fehler)'), fall.inhalt);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('Zustimmen scheitert: ohne Netz der deutsche Netztext, sonst die Meldung; Knopf wieder frei', async () => {
  const { page } = await oeffne();
  await zuDenBedingungen(page);
  const zustimmen = knopf(page, 'Ich stimme zu');
  for (const [regel, text] of [
    [{ drop: true }, 'Keine Verbindung. Bitte Netz prüfen.'],
    [{ status: 409, body: { code: 'tkw_keine_bedingungen', message: 'Es gibt gerade keine Teilnahmebedingungen zu bestätigen.' } }, 'Es gibt gerade keine Teilnahmebedingungen zu bestätigen.'],
  ]) {
    await demo.rule({ method: 'POST', path: P + 'me/bedingungen', ...regel });
    await zustimmen.click();
    await page.waitForFunction(() => document.querySelector('.fehler').textContent !== '');
    assert.equal(await page.locator('.fehler').textContent(), text);
    assert.equal(await zustimmen.isEnabled(), true);
    await page.evaluate(() => { document.querySelector('.fehler').textContent = ''; });
  }
  assert.equal(await page.locator('#ansicht h1').textContent(), 'Teilnahmebedingungen');
});

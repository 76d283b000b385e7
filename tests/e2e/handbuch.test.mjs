// The fault finder in Chromium against the demo community server: packages kept with their entity
// tags and sent conditionally, the stored copy without a network or after a failed answer, the
// model list with German sorting and the live search, a chain with its questions and causes, loading
// everything from the account screen, and answers that are not what the screens hope for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { anfragen, P } from '../lib/sitzung.mjs';
import { angemeldet, zeilen } from './lib/mitglied.mjs';
import { waitFor } from '../lib/warten.mjs';

const suite = browserSuite();
const demo = demoServerSuite();

const INDEX = P + 'pakete/ketten_index';
const KEINE_DATEN = 'Noch keine Daten auf dem Gerät. Bitte einmal mit Netz öffnen.';
const NICHT_DA = 'Noch nicht auf dem Gerät. Bitte einmal mit Netz öffnen.';
const TITEL = [
  'Arvik Steppenfuchs 2.8 TD (1994–2003)',
  'Äsling Fjellrunner 3.0 (2008–2016)',
  'Borgmann Kastenwagen 4×4 (2012–2020)',
  'Hallbeck Geländewagen G4 (2017–2023)',
  'Morvan Sierra 1.9 D (1999–2006)',
  'Nordkap Pritsche 2.2 Diesel (2015–2022)',
  'Tarvos Kodiak Langversion (1987–1998)',
];

// The app signed in, opening on `tab`, with extra raw storage entries.
async function oeffne({ tab = 'handbuch', speicher = {} } = {}) {
  await mitSpeicher(suite.context, { ...(await angemeldet(demo, { tab })), ...speicher });
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  return { page, konsole };
}

const info = (page) => page.locator('#ansicht > .seite > p.klein').nth(1);
const listenTitel = (page) => page.locator('#ansicht .liste button').evaluateAll((bs) => bs.map((b) => b.firstChild?.textContent ?? ''));
const listenKlein = (page) => page.locator('#ansicht .liste button small').allTextContents();
const gespeichert = (page, name) => page.evaluate((n) => JSON.parse(localStorage.getItem('qv_paket_' + n)), name);
const indexAnfragen = async () => (await anfragen(demo)).filter((a) => a.path === INDEX);

// Waits until the model list has settled: the info line no longer reads "Lade …".
async function liste(page) {
  await page.locator('#ansicht h1', { hasText: 'Fehlersuche' }).waitFor();
  await page.waitForFunction(() => {
    const p = document.querySelectorAll('#ansicht > .seite > p.klein')[1];
    return p && p.textContent !== 'Lade …';
  });
}

// The cause cards, each as lines of its children: tag and classes, then the text.
function karten(page) {
  return page.locator('#ansicht .karte').evaluateAll((ks) => ks.map((k) => [...k.children].map((n) =>
    `${n.tagName.toLowerCase()}${[...n.classList].map((c) => '.' + c).join('')} ${n.textContent}`.trim())));
}

async function nochmal(page) {
  await page.locator('#leiste button[data-tab="handbuch"]').click();
  await liste(page);
}

test('Modellliste: Aufbau, deutsche Sortierung (Ä bei A), Anzahl mit "Fehlerbilder"', async () => {
  const { page, konsole } = await oeffne();
  await liste(page);
  assert.deepEqual((await zeilen(page)).slice(0, 4), [
    'h1 Fehlersuche',
    'p.klein Wähle dein Fahrzeug, dann das Problem. Die Fragen führen zu möglichen Ursachen. Das ersetzt keine Werkstatt.',
    'input text',
    'p.klein',
  ]);
  const suche = page.locator('#ansicht input');
  assert.deepEqual([await suche.getAttribute('placeholder'), await suche.getAttribute('autocomplete')], ['Fahrzeug suchen', 'off']);
  assert.deepEqual(await listenTitel(page), TITEL);
  assert.deepEqual(new Set(await listenKlein(page)), new Set(['3 Fehlerbilder']));
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Zwischenspeicher: erst ohne Netz leer, mit Netz gespeichert, dann If-None-Match, 304, 200 mit neuem Tag, ohne Tag, 500', async () => {
  const { page, konsole } = await oeffne({ tab: 'konto' });
  await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();

  // First visit without a network and with an empty store.
  await suite.context.setOffline(true);
  await nochmal(page);
  assert.equal(await info(page).textContent(), KEINE_DATEN);
  assert.deepEqual(await listenTitel(page), []);
  await suite.context.setOffline(false);

  // With a network: stored with the server's tag, sent without If-None-Match.
  await nochmal(page);
  const erst = (await indexAnfragen()).at(-1);
  assert.equal(erst.headers['if-none-match'], undefined);
  assert.equal(erst.headers.authorization, undefined);
  const tag = (await gespeichert(page, 'index')).etag;
  assert.match(tag, /^"[0-9a-f]{32}"$/);
  assert.equal(await info(page).textContent(), '');

  // Second visit: conditional, answered 304, the stored list shown.
  await nochmal(page);
  assert.equal((await indexAnfragen()).at(-1).headers['if-none-match'], tag);
  assert.deepEqual(await listenTitel(page), TITEL);

  // A 200 with a new tag replaces data and tag.
  const neu = { modelle: { neu: { titel: 'Neues Modell', ketten: 1 } } };
  await demo.rule({ method: 'GET', path: INDEX, status: 200, body: neu, headers: { ETag: '"neu-1"' } });
  await nochmal(page);
  assert.deepEqual(await listenTitel(page), ['Neues Modell']);
  assert.deepEqual(await listenKlein(page), ['1 Fehlerbilder']);
  assert.deepEqual(await gespeichert(page, 'index'), { etag: '"neu-1"', daten: neu });

  // Without ETag: stored with null, and the next request is not conditional.
  const ohne = { modelle: { ohne: { titel: 'Ohne Tag', ketten: 2 } } };
  await demo.rule({ method: 'GET', path: INDEX, status: 200, body: ohne });
  await nochmal(page);
  assert.deepEqual(await gespeichert(page, 'index'), { etag: null, daten: ohne });
  await demo.rule({ method: 'GET', path: INDEX, status: 500, body: { code: 'x', message: 'kaputt' } });
  await nochmal(page);
  assert.equal((await indexAnfragen()).at(-1).headers['if-none-match'], undefined);
  // The 500 answer: the stored copy, without a word.
  assert.deepEqual(await listenTitel(page), ['Ohne Tag']);
  assert.equal(await info(page).textContent(), '');
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Suche: Großbuchstaben und Leerzeichen, sofort bei jeder Eingabe; vor der Liste getippt gilt beim ersten Zeichnen', async () => {
  await demo.rule({ method: 'GET', path: INDEX, delay_ms: 1500 });
  const { page } = await oeffne();
  await page.locator('#ansicht input').fill('  KODIAK ');
  await liste(page);
  assert.deepEqual(await listenTitel(page), ['Tarvos Kodiak Langversion (1987–1998)']);
  const faelle = [
    ['  ÄSLING  ', ['Äsling Fjellrunner 3.0 (2008–2016)']],
    ['D (', ['Arvik Steppenfuchs 2.8 TD (1994–2003)', 'Morvan Sierra 1.9 D (1999–2006)']],
    ['4×4', ['Borgmann Kastenwagen 4×4 (2012–2020)']],
    ['traktor', []],
    ['   ', TITEL],
    ['', TITEL],
  ];
  for (const [q, erwartet] of faelle) {
    await page.locator('#ansicht input').fill(q);
    assert.deepEqual(await listenTitel(page), erwartet, JSON.stringify(q));
  }
});

test('Kette: Fragen mit unabhängiger Wahl, Ursachen mit Stufe, Legende; zurück zum Modell und zur Liste', async () => {
  const { page, konsole } = await oeffne();
  await liste(page);
  await page.locator('#ansicht .liste button', { hasText: 'Tarvos Kodiak' }).click();
  await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
  assert.deepEqual(await listenTitel(page), ['Lenkung flattert', 'Öl tropft am Differential', 'Standheizung startet nicht']);
  assert.deepEqual(await listenKlein(page), [
    'Ab etwa 80 km/h schüttelt das Lenkrad stark, nach einem Schlagloch oft schlagartig.', '', 'Gebläse läuft an, die Flamme zündet nicht.',
  ]);
  await page.locator('#ansicht .liste button', { hasText: 'Lenkung flattert' }).click();
  await page.locator('#ansicht h1', { hasText: 'Lenkung flattert' }).waitFor();
  const bild = await zeilen(page);
  assert.deepEqual(bild.slice(0, 5), [
    'button.zurueck ‹ Tarvos Kodiak Langversion (1987–1998)',
    'h1 Lenkung flattert',
    'p.klein Ab etwa 80 km/h schüttelt das Lenkrad stark, nach einem Schlagloch oft schlagartig.',
    'h2 Wie hört es auf?',
    'div.optionen Nur durch starkes BremsenVon selbstGar nicht',
  ]);
  assert.equal(bild[9], 'h2 Mögliche Ursachen');
  assert.equal(bild.at(-1), 'p.klein S1 einfach prüfbar, S2 Werkstatt sinnvoll, S3 nicht weiterfahren. Richtwerte, im Zweifel Werkstatt.');
  const ursachen = await karten(page);
  assert.deepEqual(ursachen[0], ['span.stufe.s3 S3', 'b Spurstangenkopf ausgeschlagen', 'p Lenkrad bei stehendem Motor hin und her bewegen, dabei die Gelenke beobachten. Mit Spiel nicht weiterfahren.']);
  assert.deepEqual(ursachen[2], ['span.stufe S1', 'b Lenkungsdämpfer ohne Wirkung', 'p']);

  // Choices: one per question, the questions independent of each other, the causes untouched.
  const gruppe = (i) => page.locator('#ansicht .optionen').nth(i).locator('button');
  const gewaehlt = () => page.locator('#ansicht .optionen').evaluateAll((gs) => gs.map((g) => [...g.children].findIndex((b) => b.classList.contains('an'))));
  const vorher = JSON.stringify(ursachen);
  assert.deepEqual(await gewaehlt(), [-1, -1, -1]);
  await gruppe(0).nth(1).click();
  await gruppe(1).nth(0).click();
  await gruppe(0).nth(2).click();
  assert.deepEqual(await gewaehlt(), [2, 0, -1]);
  assert.equal(JSON.stringify(await karten(page)), vorher);

  // Look of the option buttons and badges.
  const stil = await page.evaluate(() => {
    const s = (q) => getComputedStyle(document.querySelector(q));
    const an = s('#ansicht .optionen button.an');
    const aus = s('#ansicht .optionen button:not(.an)');
    const s3 = s('#ansicht .stufe.s3');
    const s1 = s('#ansicht .stufe:not(.s3)');
    return {
      aus: [aus.display, aus.width === getComputedStyle(document.querySelector('#ansicht .optionen')).width, aus.textAlign, aus.borderRadius, aus.padding, aus.marginBottom],
      an: [an.outlineWidth, an.outlineStyle, an.outlineColor === an.borderTopColor],
      s3: [s3.display, s3.fontSize, s3.fontWeight, s3.padding, s3.borderRadius, s3.marginRight, s3.color],
      s1: [s1.backgroundColor === getComputedStyle(document.documentElement).getPropertyValue('--line').trim() || s1.backgroundColor],
    };
  });
  assert.deepEqual(stil.aus, ['block', true, 'left', '12px', '12px', '8px']);
  assert.deepEqual(stil.an, ['2px', 'solid', true]);
  assert.deepEqual(stil.s3, ['inline-block', '12px', '700', '1px 8px', '8px', '6px', 'rgb(255, 255, 255)']);

  // Back: the model's chains (fetched again), then the list.
  await page.locator('#ansicht .zurueck').click();
  await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
  await page.locator('#ansicht .zurueck', { hasText: '‹ Fahrzeuge' }).click();
  await liste(page);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Slug mit Schrägstrich und Leerzeichen: in der Adresse kodiert, im Speicher roh', async () => {
  const { page } = await oeffne();
  const adressen = [];
  page.on('request', (r) => { if (r.url().includes('/pakete/ketten/')) adressen.push(r.url()); });
  await liste(page);
  for (const [knopf, slug, roh] of [['Tarvos', 'tarvos-kodiak/lwb', 'tarvos-kodiak%2Flwb'], ['Borgmann', 'borgmann-kastenwagen 4x4', 'borgmann-kastenwagen%204x4']]) {
    await page.locator('#ansicht .liste button', { hasText: knopf }).click();
    await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
    assert.ok(adressen.at(-1).endsWith(P + 'pakete/ketten/' + roh), adressen.at(-1));
    const p = await gespeichert(page, 'k_' + slug);
    assert.match(p.etag, /^"[0-9a-f]{32}"$/);
    assert.equal(p.daten.ketten.length, 3);
    await page.locator('#ansicht .zurueck').click();
    await liste(page);
  }
});

test('Modell ohne Netz: gespeichert wird gezeigt, sonst "Noch nicht auf dem Gerät"', async () => {
  const { page } = await oeffne();
  await liste(page);
  await page.locator('#ansicht .liste button', { hasText: 'Morvan' }).click();
  await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
  await page.locator('#ansicht .zurueck').click();
  await liste(page);
  await suite.context.setOffline(true);
  await nochmal(page);
  for (const [modell, text, n] of [['Morvan', 'Was ist los?', 3], ['Hallbeck', NICHT_DA, 0]]) {
    await page.locator('#ansicht .liste button', { hasText: modell }).click();
    await page.waitForFunction(() => document.querySelector('#ansicht > .seite > p.klein')?.textContent !== 'Lade …');
    assert.equal(await page.locator('#ansicht > .seite > p.klein').textContent(), text);
    assert.equal(await page.locator('#ansicht .liste button').count(), n);
    await page.locator('#ansicht .zurueck').click();
    await liste(page);
  }
});

// Answers and stored entries that are not what the screens expect: never a crash, what can be shown is.
const KAPUTT = [
  {
    name: 'modelle als Liste',
    index: { modelle: [{ titel: 'A', ketten: 1 }] },
    liste: [],
  },
  {
    name: 'Titel mit Markup und Zahlen statt Text',
    index: { modelle: { m: { titel: '<img src=x onerror="window.lief=1">Kübel', ketten: 2 }, z: { titel: 42, ketten: '3' }, leer: null } },
    // German collation puts the symbol before the digits.
    liste: ['<img src=x onerror="window.lief=1">Kübel', '42'],
    klein: ['2 Fehlerbilder', ''],
  },
  {
    name: 'Antwort 200 ohne JSON, nichts gespeichert',
    regel: { status: 200, body: '<html>Wartung</html>', content_type: 'text/html' },
    info: KEINE_DATEN,
    liste: [],
  },
  {
    name: 'Antwort 200 ohne JSON, gespeichert',
    regel: { status: 200, body: '<html>Wartung</html>', content_type: 'text/html' },
    speicher: { qv_paket_index: JSON.stringify({ etag: '"alt"', daten: { modelle: { a: { titel: 'Alt', ketten: 1 } } } }) },
    liste: ['Alt'],
  },
  {
    name: 'gespeichertes Paket kein JSON: wie keins',
    speicher: { qv_paket_index: '{"etag": "alt", "daten": ' },
    offline: true,
    info: KEINE_DATEN,
    liste: [],
  },
  {
    name: 'gespeichertes Paket ohne daten: wie keins, ohne If-None-Match',
    speicher: { qv_paket_index: JSON.stringify({ etag: '"alt"' }) },
    liste: TITEL,
    bedingt: false,
  },
];

for (const fall of KAPUTT) {
  test(`Modellliste, ${fall.name}`, async () => {
    if (fall.index) await demo.rule({ method: 'GET', path: INDEX, status: 200, body: fall.index });
    if (fall.regel) await demo.rule({ method: 'GET', path: INDEX, ...fall.regel });
    const { page, konsole } = await oeffne({ tab: fall.offline ? 'konto' : 'handbuch', speicher: fall.speicher });
    if (fall.offline) {
      await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();
      await suite.context.setOffline(true);
      await nochmal(page);
    } else {
      await liste(page);
    }
    assert.equal(await info(page).textContent(), fall.info ?? '');
    assert.deepEqual(await listenTitel(page), fall.liste);
    if (fall.klein) assert.deepEqual(await listenKlein(page), fall.klein);
    if (fall.bedingt === false) assert.equal((await indexAnfragen()).at(-1).headers['if-none-match'], undefined);
    assert.equal(await page.evaluate(() => window.lief ?? null), null);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('Kette aus einem schiefen Paket: was da ist, wird gezeigt; s3 klein ohne Hervorhebung, Stufe fehlt leer', async () => {
  const paket = {
    ketten: [
      { titel: '<b>fett</b>', fragen: [{ text: 7, optionen: ['ja', 3, null] }, { text: 'ohne Optionen' }, 'kein Objekt'], ursachen: [
        { stufe: 's3', name: 'klein geschrieben' },
        { name: 'ohne Stufe', pruefung: '<script>window.lief=1</script>' },
        { stufe: 'S3', pruefung: 'ohne Name' },
        { stufe: 'S2', name: 12 },
      ] },
      { titel: 'ohne alles' },
      42,
    ],
  };
  await demo.rule({ method: 'GET', path: P + 'pakete/ketten/morvan-sierra', status: 200, body: paket, times: 2 });
  const { page, konsole } = await oeffne();
  await liste(page);
  await page.locator('#ansicht .liste button', { hasText: 'Morvan' }).click();
  await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
  assert.deepEqual(await listenTitel(page), ['<b>fett</b>', 'ohne alles']);
  await page.locator('#ansicht .liste button').first().click();
  await page.locator('#ansicht h1').filter({ hasText: '<b>fett</b>' }).waitFor();
  assert.deepEqual(await zeilen(page), [
    'button.zurueck ‹ Morvan Sierra 1.9 D (1999–2006)',
    'h1 <b>fett</b>',
    'p.klein',
    'h2 7',
    'div.optionen ja3',
    'h2 ohne Optionen',
    'div.optionen',
    'h2 Mögliche Ursachen',
    'div.karte s3klein geschrieben',
    'div.karte ohne Stufe<script>window.lief=1</script>',
    'div.karte S3ohne Name',
    'div.karte S212',
    'p.klein S1 einfach prüfbar, S2 Werkstatt sinnvoll, S3 nicht weiterfahren. Richtwerte, im Zweifel Werkstatt.',
  ]);
  assert.deepEqual(await page.locator('#ansicht .stufe').evaluateAll((s) => s.map((n) => n.className)), ['stufe', 'stufe', 'stufe s3', 'stufe']);
  assert.equal(await page.locator('#ansicht .optionen button').count(), 3);

  // The second chain has nothing but a title; the package with `ketten` not a list shows no chain.
  await page.locator('#ansicht .zurueck').click();
  await page.locator('#ansicht .liste button', { hasText: 'ohne alles' }).click();
  assert.deepEqual((await zeilen(page)).slice(1, 4), ['h1 ohne alles', 'p.klein', 'h2 Mögliche Ursachen']);
  await demo.rule({ method: 'GET', path: P + 'pakete/ketten/morvan-sierra', status: 200, body: { ketten: { titel: 'kein Array' } } });
  await page.locator('#ansicht .zurueck').click();
  await page.locator('#ansicht > .seite > p.klein', { hasText: 'Was ist los?' }).waitFor();
  assert.deepEqual(await listenTitel(page), []);
  assert.equal(await page.evaluate(() => window.lief ?? null), null);
  assert.deepEqual(fremdeFehler(konsole), []);
});

// "Alle Fahrzeuge offline laden" on the account screen, with every text the status line shows.
async function alleLadenMitTexten(page) {
  await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();
  const knopf = page.locator('#ansicht button', { hasText: 'Alle Fahrzeuge offline laden' });
  // Every text of the status line, with whether the button was disabled when it was written.
  await page.evaluate(() => {
    const [knopf, status] = [...document.querySelectorAll('#ansicht > .seite > *')].slice(4, 6);
    window.__texte = [];
    window.__beobachter?.disconnect();
    window.__beobachter = new MutationObserver(() => window.__texte.push([status.textContent, knopf.disabled]));
    window.__beobachter.observe(status, { childList: true, characterData: true, subtree: true });
  });
  await knopf.click();
  await page.waitForFunction(() => window.__texte.length > 0 && !document.querySelectorAll('#ansicht > .seite > *')[4].disabled);
  const texte = await page.evaluate(() => window.__texte);
  assert.ok(texte.every(([, aus]) => aus), 'the button stays disabled until the load has finished');
  return texte.map(([t]) => t);
}

test('Alle laden: Fortschritt je Modell, ein fehlendes Modell übersprungen und gezählt, danach der Rest ohne Netz da', async () => {
  await demo.rule({ method: 'GET', path: P + 'pakete/ketten/hallbeck-g4', status: 500 });
  const { page } = await oeffne({ tab: 'konto' });
  const texte = await alleLadenMitTexten(page);
  assert.deepEqual(texte, [...TITEL.map((_, i) => `Lade ${i + 1} von 7 …`), '1 von 7 Fahrzeugen konnte nicht geladen werden.']);
  const schluessel = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('qv_paket_')).sort());
  assert.deepEqual(schluessel, [
    'qv_paket_index', 'qv_paket_k_aesling-fjellrunner', 'qv_paket_k_arvik-steppenfuchs', 'qv_paket_k_borgmann-kastenwagen 4x4',
    'qv_paket_k_morvan-sierra', 'qv_paket_k_nordkap-pritsche', 'qv_paket_k_tarvos-kodiak/lwb',
  ]);
  // In the index's key order, one after the other.
  const pfade = (await anfragen(demo)).map((a) => a.path).filter((p) => p.includes('/pakete/'));
  assert.deepEqual(pfade, [INDEX, ...['arvik-steppenfuchs', 'aesling-fjellrunner', 'borgmann-kastenwagen 4x4', 'tarvos-kodiak/lwb', 'morvan-sierra', 'hallbeck-g4', 'nordkap-pritsche'].map((s) => P + 'pakete/ketten/' + s)]);
});

test('Alle laden: leeres Index-Objekt sofort fertig; Index nicht zu haben: "Laden nicht möglich"', async () => {
  await demo.rule({ method: 'GET', path: INDEX, status: 200, body: { modelle: {} } });
  const { page } = await oeffne({ tab: 'konto' });
  assert.deepEqual(await alleLadenMitTexten(page), ['Alle Fahrzeuge sind jetzt offline verfügbar.']);
  await page.evaluate(() => localStorage.removeItem('qv_paket_index'));
  await demo.rule({ method: 'GET', path: INDEX, drop: true });
  assert.deepEqual(await alleLadenMitTexten(page), ['Laden nicht möglich. Bitte Netz prüfen.']);
});

test('Alle laden: läuft weiter beim Verlassen, gesperrt beim Wiederkommen, nie zwei Läufe; zählt, was fehlt', async () => {
  await demo.rule({ method: 'GET', path: P + 'pakete/ketten/aesling-fjellrunner', status: 500 });
  await demo.rule({ method: 'GET', path: P + 'pakete/ketten/morvan-sierra', hang: true });
  const { page } = await oeffne({ tab: 'konto' });
  await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();
  const knopf = page.locator('#ansicht button', { hasText: 'Alle Fahrzeuge offline laden' });
  const status = page.locator('#ansicht button:has-text("Alle Fahrzeuge offline laden") + p.klein');
  await knopf.click();
  await demo.waitForLog((log) => log.some((a) => a.path === P + 'pakete/ketten/morvan-sierra'), 'the held model');
  // Away to the fault finder and back: the run goes on, its button stays disabled, its line shows it.
  await page.locator('#leiste button[data-tab="handbuch"]').click();
  await page.locator('#ansicht .liste button').first().waitFor();
  await page.locator('#leiste button[data-tab="konto"]').click();
  await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();
  assert.equal(await knopf.isDisabled(), true);
  assert.equal(await status.textContent(), 'Lade 5 von 7 …');
  // The fault finder asked for the index too; a click on the disabled button asks for nothing more.
  const vorher = (await indexAnfragen()).length;
  await knopf.click({ force: true });
  assert.equal(await status.textContent(), 'Lade 5 von 7 …');
  assert.equal((await indexAnfragen()).length, vorher, 'one run only');
  // The server lets the held model go without an answer: the run ends and counts both failures.
  await demo.reset();
  await status.filter({ hasText: '2 von 7 Fahrzeugen konnten nicht geladen werden.' }).waitFor();
  assert.equal(await knopf.isEnabled(), true);
});

test('a server that does not answer: the stored copy after 3 s, replaced when the newer package arrives', async () => {
  const alt = { etag: '"alt"', daten: { modelle: { 'alt-modell': { titel: 'Altes Modell', ketten: 1 } } } };
  await mitSpeicher(suite.context, { ...(await angemeldet(demo, { tab: 'handbuch' })), qv_paket_index: JSON.stringify(alt) });
  // The index request is held in the page until the test lets it go.
  await suite.context.addInitScript(() => {
    const echt = window.fetch;
    window.fetch = (url, o) => {
      if (!String(url).endsWith('pakete/ketten_index')) return echt(url, o);
      return new Promise((weiter) => { window.__loslassen = () => weiter(echt(url, o)); });
    };
  });
  const page = await suite.context.newPage();
  // The page's clock stands still between the steps below, however slow the machine is.
  const zeit = Date.now();
  await page.clock.install({ time: zeit });
  await page.clock.pauseAt(zeit + 1000);
  await page.goto(suite.server.url('/'));
  await page.waitForFunction(() => typeof window.__loslassen === 'function');
  await page.clock.runFor(2900);
  assert.equal(await info(page).textContent(), 'Lade …');
  await page.clock.runFor(100);
  await page.locator('#ansicht .liste button', { hasText: 'Altes Modell' }).waitFor();
  assert.equal(await info(page).textContent(), '');
  await page.evaluate(() => window.__loslassen());
  await page.locator('#ansicht .liste button', { hasText: TITEL[0] }).waitFor();
  assert.deepEqual((await listenTitel(page)).length, TITEL.length);
  assert.notEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('qv_paket_index'))).etag, '"alt"');
});

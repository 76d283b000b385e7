// The offline map manager (Konto › Offline-Karten) in Chromium, signed in at the demo server that
// serves a world of test packages: the screen's elements, the status line of every state, a
// download with its progress, pausing after the piece in flight, resuming, the back button,
// deleting with the confirmation question, the catalogue's failures (the size texts: tests/js/app-regeln.test.mjs); several
// downloads across redraws of the list and across leaving the screen, packages stored here that the
// catalogue does not list, and the space of all packages.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler, bibliothekenGeladen } from './lib/harness.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { angemeldet, zeilen } from './lib/mitglied.mjs';
import { kartenInnen } from './lib/innen.mjs';
import { kartenWelt } from './lib/kartenwelt.mjs';
import { STUECK } from '../../www/karten/stuecke.js';

const welt = kartenWelt([
  { id: 'deutschland', name: 'Deutschland', bytes: 2 * STUECK + 1000 },
  { id: 'oesterreich', name: 'Österreich', bytes: STUECK + 10 },
  { id: 'schweiz', name: 'Schweiz', bytes: 3000 },
  { id: 'testgebiet', name: 'Testgebiet', demo: 'testgebiet' },
]);
after(() => welt.entfernen());

const suite = browserSuite({ timeout: 120_000 });
const demo = demoServerSuite({ world: welt.dir });
const innen = kartenInnen(['datenbank.js']);

const liste = (page) => page.locator('#ansicht .liste button');
const knopf = (page, name) => page.locator('#ansicht .liste button', { hasText: name });
const zeile = (page, name) => knopf(page, name).locator('small');

// The app's own question card: its title, text and buttons, once it is open.
const frage = (page) => page.locator('.qv-tp[role="dialog"]');
async function frageLesen(page) {
  await frage(page).waitFor();
  return frage(page).evaluate((k) => ({
    titel: k.getAttribute('aria-label'),
    text: k.querySelector('.qv-tp-x').textContent,
    knoepfe: [...k.querySelectorAll('button')].map((b) => b.textContent),
    fokus: document.activeElement.textContent,
    dahinterGesperrt: document.getElementById('app').inert,
  }));
}
const FRAGE_TESTGEBIET = {
  titel: 'Offline-Karte löschen?', text: 'Testgebiet von diesem Computer löschen?', knoepfe: ['Abbrechen', 'Löschen'],
  fokus: 'Löschen', dahinterGesperrt: true,
};
const info = (page) => page.locator('#ansicht > .seite > p.klein').nth(1);

// The signed-in app on the account screen; `vorher(page)` runs before the manager is opened.
async function oeffnen(vorher) {
  await mitSpeicher(suite.context, await angemeldet(demo));
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  await bibliothekenGeladen(page);
  await page.evaluate(await innen);
  await halteVorrichtung(page);
  if (vorher) await vorher(page);
  await page.getByRole('button', { name: 'Offline-Karten', exact: true }).click();
  await page.locator('#ansicht h1', { hasText: /^Offline-Karten$/ }).waitFor();
  return { page, konsole };
}

// The requests for chosen byte ranges are held in the page before they leave it, until the test
// lets them go: a tap then lands while that piece is certainly in flight.
async function halteVorrichtung(page) {
  await page.evaluate(() => {
    const echt = window.fetch;
    window.qvHalten = { bereiche: new Set(), wartend: new Map() };
    window.fetch = (url, o) => {
      const r = o?.headers?.Range;
      if (!r || !qvHalten.bereiche.has(r)) return echt(url, o);
      return new Promise((weiter) => qvHalten.wartend.set(r, () => weiter(echt(url, o))));
    };
  });
}
const halten = (page, bereich) => page.evaluate((r) => qvHalten.bereiche.add(r), bereich);
const gehalten = (page, bereich) => page.waitForFunction((r) => qvHalten.wartend.has(r), bereich);
const freigeben = (page, bereich) => page.evaluate((r) => {
  qvHalten.bereiche.delete(r);
  qvHalten.wartend.get(r)();
  qvHalten.wartend.delete(r);
}, bereich);
const range = (n, bytes) => `bytes=${n * STUECK}-${Math.min(bytes, (n + 1) * STUECK) - 1}`;

// Records written straight into the database, as earlier runs of the store leave them.
const saetzeSchreiben = (saetze) => (page) => page.evaluate(async (s) => {
  for (const satz of s) await qvKartenInnen.metaSchreiben(satz);
}, saetze);

const satz = (page, id) => page.evaluate(async (id) => (await QvKarten.installiert()).find((s) => s.id === id) ?? null, id);

test('the screen in order, with the status line of each state', async () => {
  const d = welt.eintrag('deutschland');
  const { page, konsole } = await oeffnen(saetzeSchreiben([
    { ...d, fertig: false, stuecke: 1 },
    // An older version, complete: begun for the catalogue's version.
    { ...welt.eintrag('schweiz'), version: '0', fertig: true, stuecke: 1, geladen: 1 },
    { ...welt.eintrag('testgebiet'), fertig: true, stuecke: 1, geladen: 1 },
    // Stored, but no longer in the catalogue: listed after the catalogue's packages.
    { id: 'alt', name: 'Alt', bytes: 10, version: '1', fertig: true, stuecke: 1, geladen: 1 },
  ]));
  await liste(page).nth(4).waitFor();
  assert.deepEqual(await zeilen(page), [
    'button.zurueck ‹ Konto',
    'h1 Offline-Karten',
    'p.klein Lade die Länder, in denen du unterwegs bist, am besten im WLAN. Danach funktioniert die Karte ohne Netz. Die Pakete brauchen Platz auf diesem Computer.',
    'p.klein',
    'div.liste Deutschland16 MB · angefangenÖsterreich8 MBSchweiz0 MB · angefangenTestgebietGeladen · 0 MB'
      + 'AltGeladen · 0 MB · nicht mehr in der Kartenliste',
    // One piece of Deutschland, the old Schweiz, Testgebiet and Alt.
    `p.klein Alle Pakete zusammen: ${Math.round((STUECK + 3000 + welt.eintrag('testgebiet').bytes + 10) / 1048576)} MB`,
  ]);
  // Each entry: the name as text, then its status line.
  const knoepfe = await liste(page).evaluateAll((bs) => bs.map((b) => [b.childNodes.length, b.firstChild.nodeName, b.lastChild.nodeName]));
  assert.deepEqual(knoepfe, Array(5).fill([2, '#text', 'SMALL']));
  // The entries take the look of choice lists.
  const stil = await knopf(page, 'Deutschland').evaluate((b) => {
    const s = getComputedStyle(b), k = getComputedStyle(b.querySelector('small'));
    return [s.display, s.textAlign, s.borderRadius, s.padding, s.marginBottom, s.borderTopWidth, k.display, k.color];
  });
  assert.deepEqual(stil, ['block', 'left', '12px', '12px 14px', '8px', '1px', 'block', 'rgb(91, 101, 94)']);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('download with live progress; a second tap pauses after the piece in flight; the next tap resumes to "Geladen"', async () => {
  const bytes = welt.eintrag('deutschland').bytes;
  const { page, konsole } = await oeffnen();
  await halten(page, range(1, bytes));
  await knopf(page, 'Deutschland').click();
  await page.waitForFunction(() => document.querySelector('#ansicht .liste button').dataset.lauf === '1');
  // Piece 1 is asked for while piece 0 is written: its progress follows.
  await gehalten(page, range(1, bytes));
  await zeile(page, 'Deutschland').filter({ hasText: /^Lädt … 50 % \(8 MB von 16 MB\) · Tippen zum Pausieren$/ }).waitFor();

  // Piece 1 is in flight: the tap only asks for a pause.
  await knopf(page, 'Deutschland').click();
  assert.equal(await zeile(page, 'Deutschland').textContent(), 'Lädt … 50 % (8 MB von 16 MB) · Tippen zum Pausieren');
  await freigeben(page, range(1, bytes));
  await page.waitForFunction(() => document.querySelector('#ansicht .liste small').textContent === 'Pausiert. Tippen zum Fortsetzen.');
  assert.equal(await knopf(page, 'Deutschland').getAttribute('data-lauf'), null);
  assert.deepEqual(await satz(page, 'deutschland').then((s) => [s.stuecke, s.fertig]), [2, false]);

  await knopf(page, 'Deutschland').click();
  await zeile(page, 'Deutschland').filter({ hasText: /^Geladen · 16 MB$/ }).waitFor();
  assert.deepEqual(await satz(page, 'deutschland').then((s) => [s.stuecke, s.fertig]), [3, true]);
  const gesehen = (await demo.log()).filter((e) => e.path === '/karten/deutschland.pmtiles').map((e) => e.headers.range);
  assert.deepEqual(gesehen, [range(0, bytes), range(1, bytes), range(2, bytes)]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('a failed download shows its message and the next tap resumes at the missing piece', async () => {
  const bytes = welt.eintrag('oesterreich').bytes;
  await demo.rule([{ path: '/karten/oesterreich.pmtiles', times: 1 }, { path: '/karten/oesterreich.pmtiles', short_by: 1 }]);
  const { page } = await oeffnen();
  await knopf(page, 'Österreich').click();
  await zeile(page, 'Österreich').filter({ hasText: /^Fehler: Stück 1 unvollständig$/ }).waitFor();
  assert.equal(await knopf(page, 'Österreich').getAttribute('data-lauf'), null);
  await knopf(page, 'Österreich').click();
  await zeile(page, 'Österreich').filter({ hasText: /^Geladen · 8 MB$/ }).waitFor();
  const gesehen = (await demo.log()).filter((e) => e.path === '/karten/oesterreich.pmtiles').map((e) => e.headers.range);
  assert.deepEqual(gesehen, [range(0, bytes), range(1, bytes), range(1, bytes)]);
});

// "Deutschland" started, and the back button pressed while its second piece is held in the page;
// resolves with the page on the account screen and that piece's range, still held.
async function zurueckWaehrendStueck() {
  const stueck = range(1, welt.eintrag('deutschland').bytes);
  const { page } = await oeffnen();
  await halten(page, stueck);
  await knopf(page, 'Deutschland').click();
  await gehalten(page, stueck);
  await page.getByRole('button', { name: '‹ Konto', exact: true }).click();
  await page.locator('#ansicht h1', { hasText: /^Konto$/ }).waitFor();
  return { page, stueck };
}

test('the back button pauses the screen\'s downloads and shows the account; the package then shows as begun', async () => {
  const { page, stueck } = await zurueckWaehrendStueck();
  await freigeben(page, stueck);
  await page.waitForFunction(async () => (await QvKarten.installiert())[0]?.stuecke === 2);
  await page.getByRole('button', { name: 'Offline-Karten', exact: true }).click();
  await zeile(page, 'Deutschland').filter({ hasText: /^16 MB · angefangen$/ }).waitFor();
  // No third piece was asked for.
  const gesehen = (await demo.log()).filter((e) => e.path === '/karten/deutschland.pmtiles');
  assert.equal(gesehen.length, 2);
});

test('opened again before the paused piece has landed, the screen shows the package as begun', async () => {
  const { page, stueck } = await zurueckWaehrendStueck();
  // Back on the screen while the download still finishes its piece in flight.
  await page.getByRole('button', { name: 'Offline-Karten', exact: true }).click();
  await page.locator('#ansicht h1', { hasText: /^Offline-Karten$/ }).waitFor();
  await knopf(page, 'Deutschland').and(page.locator('[data-lauf]')).waitFor();
  await freigeben(page, stueck);
  await zeile(page, 'Deutschland').filter({ hasText: /^16 MB · angefangen$/ }).waitFor();
  assert.equal(await page.evaluate(async () => (await QvKarten.installiert())[0]?.stuecke), 2);
});

test('a loaded package is deleted only after yes to the question; then the list shows it not loaded', async () => {
  const { page } = await oeffnen(saetzeSchreiben([{ ...welt.eintrag('testgebiet'), fertig: true, stuecke: 1, geladen: 1 }]));
  await zeile(page, 'Testgebiet').filter({ hasText: /^Geladen · 0 MB$/ }).waitFor();
  // The engine's own dialogs are never used.
  const motorDialoge = [];
  page.on('dialog', (d) => {
    motorDialoge.push(d.message());
    d.dismiss().catch(() => {});
  });
  // "Abbrechen", then Escape: nothing is deleted, and the focus is back on the entry.
  for (const nein of [() => frage(page).getByRole('button', { name: 'Abbrechen' }).click(), () => page.keyboard.press('Escape')]) {
    await knopf(page, 'Testgebiet').click();
    assert.deepEqual(await frageLesen(page), FRAGE_TESTGEBIET);
    await nein();
    await frage(page).waitFor({ state: 'detached' });
    assert.equal(await zeile(page, 'Testgebiet').textContent(), 'Geladen · 0 MB');
    assert.notEqual(await satz(page, 'testgebiet'), null);
    assert.equal(await page.evaluate(() => document.activeElement.textContent.startsWith('Testgebiet')), true);
  }

  // Enter answers "Löschen", which holds the focus.
  await knopf(page, 'Testgebiet').click();
  assert.deepEqual(await frageLesen(page), FRAGE_TESTGEBIET);
  await page.keyboard.press('Enter');
  await zeile(page, 'Testgebiet').filter({ hasText: /^0 MB$/ }).waitFor();
  assert.equal(await satz(page, 'testgebiet'), null);
  assert.deepEqual(motorDialoge, []);
  // Nothing was downloaded by these taps.
  assert.deepEqual((await demo.log()).filter((e) => e.path.endsWith('.pmtiles')), []);
});

test('catalogue failures and an empty catalogue show in the information line; unreadable records leave the list undrawn', async () => {
  const faelle = [
    [{ status: 500 }, 'Kartenliste nicht erreichbar: Keine Kartenliste (Status 500)'],
    [{ body: 'kein JSON', content_type: 'text/plain' }, 'Kartenliste nicht erreichbar: Kartenliste ungültig'],
    [{ body: { pakete: [] } }, 'Noch keine Karten verfügbar.'],
    [{ body: { pakete: [{ name: 'ohne id', bytes: 5 }] } }, 'Noch keine Karten verfügbar.'],
  ];
  for (const [regel, text] of faelle) {
    await demo.reset();
    await demo.rule({ path: '/karten/index.json', ...regel });
    const { page } = await oeffnen();
    await info(page).filter({ hasText: text }).waitFor();
    assert.equal(await info(page).textContent(), text);
    assert.equal(await liste(page).count(), 0);
    await page.close();
  }

  // The records cannot be read (a newer version of the database exists): the line keeps its text.
  await demo.reset();
  const { page } = await oeffnen((p) => p.evaluate(() => new Promise((fertig) => {
    const a = indexedDB.open('qv_karten', 2);
    a.onsuccess = () => { a.result.close(); fertig(); };
  })));
  await demo.waitForLog((log) => log.some((e) => e.path === '/karten/index.json'), 'the catalogue request');
  await page.waitForFunction(() => QvKarten.installiert().then(() => false, () => true));
  assert.equal(await info(page).textContent(), 'Lade Liste …');
  assert.equal(await liste(page).count(), 0);
});

test('a package of 1,5 GB: its size, and after the first piece 1 % of 8 MB of 1,5 GB', async () => {
  const riesig = { id: 'riesig', name: 'Riesig', bytes: 1610612736, version: '1', url: `${demo.origin}/karten/deutschland.pmtiles` };
  await demo.rule({ path: '/karten/index.json', times: 5, body: { pakete: [riesig] } });
  await suite.context.addInitScript(() => {
    Object.defineProperty(navigator, 'storage', { value: { estimate: async () => ({ quota: 8 * 2 ** 30, usage: 0 }) } });
  });
  const { page } = await oeffnen();
  await zeile(page, 'Riesig').filter({ hasText: /^1,5 GB$/ }).waitFor();
  await halten(page, range(1, riesig.bytes));
  await knopf(page, 'Riesig').click();
  // Piece 1 is asked for while piece 0 is written: its progress follows.
  await gehalten(page, range(1, riesig.bytes));
  await zeile(page, 'Riesig').filter({ hasText: /^Lädt … 1 % \(8 MB von 1,5 GB\) · Tippen zum Pausieren$/ }).waitFor();
  await knopf(page, 'Riesig').click();
  await freigeben(page, range(1, riesig.bytes));
  await zeile(page, 'Riesig').filter({ hasText: /^Pausiert\. Tippen zum Fortsetzen\.$/ }).waitFor();
});

const platz = (page) => page.locator('#ansicht > .seite > p.klein').last();
const mbText = (bytes) => `${Math.round(bytes / 1048576)} MB`;

// What draws the list anew while a download runs.
const neuZeichnen = {
  async 'another download ends'(page) {
    await knopf(page, 'Österreich').click();
    await zeile(page, 'Österreich').filter({ hasText: /^Geladen · 8 MB$/ }).waitFor();
  },
  async 'a package is deleted'(page) {
    await knopf(page, 'Testgebiet').click();
    await frage(page).getByRole('button', { name: 'Löschen' }).click();
    await zeile(page, 'Testgebiet').filter({ hasText: /^0 MB$/ }).waitFor();
  },
};

for (const [was, zeichnen] of Object.entries(neuZeichnen)) {
  test(`a tap shows the download at once; when ${was}, the list drawn anew keeps the running download's progress, and its tap pauses it`, async () => {
    const d = welt.eintrag('deutschland').bytes;
    const tg = welt.eintrag('testgebiet').bytes;
    const { page } = await oeffnen(saetzeSchreiben([{ ...welt.eintrag('testgebiet'), fertig: true, stuecke: 1, geladen: 1 }]));
    await zeile(page, 'Testgebiet').filter({ hasText: /^Geladen · 0 MB$/ }).waitFor();
    await halten(page, range(0, d));
    await halten(page, range(1, d));
    await knopf(page, 'Deutschland').click();
    await gehalten(page, range(0, d));
    // The first piece is still on its way: the line shows the download all the same.
    assert.equal(await zeile(page, 'Deutschland').textContent(), 'Lädt … 0 % (0 MB von 16 MB) · Tippen zum Pausieren', was);
    await freigeben(page, range(0, d));
    await gehalten(page, range(1, d));
    await zeile(page, 'Deutschland').filter({ hasText: /^Lädt … 50 % / }).waitFor();
    // The space of all packages counts the stored piece.
    assert.equal(await platz(page).textContent(), `Alle Pakete zusammen: ${mbText(STUECK + tg)}`, was);

    const vorher = await knopf(page, 'Deutschland').elementHandle();
    await zeichnen(page);
    assert.equal(await vorher.evaluate((n) => n.isConnected), false, `${was}: the list was drawn anew`);
    assert.equal(await zeile(page, 'Deutschland').textContent(), 'Lädt … 50 % (8 MB von 16 MB) · Tippen zum Pausieren', was);
    assert.equal(await knopf(page, 'Deutschland').getAttribute('data-lauf'), '1', was);
    await knopf(page, 'Deutschland').click();
    await freigeben(page, range(1, d));
    await zeile(page, 'Deutschland').filter({ hasText: /^Pausiert\. Tippen zum Fortsetzen\.$/ }).waitFor();
    assert.equal(await knopf(page, 'Deutschland').getAttribute('data-lauf'), null, was);
    const gesehen = (await demo.log()).filter((e) => e.path === '/karten/deutschland.pmtiles').map((e) => e.headers.range);
    assert.deepEqual(gesehen, [range(0, d), range(1, d)], `${was}: paused after the piece in flight, nothing joined`);
  });
}

test('a download keeps its progress after leaving the screen through the tab bar; opened again, a tap pauses it and the next resumes', async () => {
  const bytes = welt.eintrag('deutschland').bytes;
  const { page } = await oeffnen();
  await halten(page, range(1, bytes));
  await knopf(page, 'Deutschland').click();
  await gehalten(page, range(1, bytes));
  // Away through the tab bar (the download runs on), and back.
  await page.locator('#leiste button[data-tab="handbuch"]').click();
  await page.locator('#leiste button[data-tab="konto"]').click();
  await page.getByRole('button', { name: 'Offline-Karten', exact: true }).click();
  await zeile(page, 'Deutschland').filter({ hasText: /^Lädt … 50 % \(8 MB von 16 MB\) · Tippen zum Pausieren$/ }).waitFor();
  assert.equal(await knopf(page, 'Deutschland').getAttribute('data-lauf'), '1');
  await knopf(page, 'Deutschland').click();
  await freigeben(page, range(1, bytes));
  await zeile(page, 'Deutschland').filter({ hasText: /^Pausiert\. Tippen zum Fortsetzen\.$/ }).waitFor();
  await knopf(page, 'Deutschland').click();
  await zeile(page, 'Deutschland').filter({ hasText: /^Geladen · 16 MB$/ }).waitFor();
  const gesehen = (await demo.log()).filter((e) => e.path === '/karten/deutschland.pmtiles').map((e) => e.headers.range);
  assert.deepEqual(gesehen, [range(0, bytes), range(1, bytes), range(2, bytes)]);
});

const gespeicherteFaelle = [
  {
    was: 'missing from the catalogue',
    katalog: null,
    info: '',
    vorher: ['Deutschland16 MB', 'Österreich8 MB', 'SchweizGeladen · 0 MB', 'Testgebiet0 MB', 'Alt16 MB · angefangen · nicht mehr in der Kartenliste'],
    nachher: ['Deutschland16 MB', 'Österreich8 MB', 'SchweizGeladen · 0 MB', 'Testgebiet0 MB'],
  },
  {
    was: 'when the catalogue cannot be reached',
    katalog: { status: 500, times: 10 },
    info: 'Kartenliste nicht erreichbar: Keine Kartenliste (Status 500)',
    vorher: ['Alt16 MB · angefangen', 'SchweizGeladen · 0 MB'],
    nachher: ['SchweizGeladen · 0 MB'],
  },
];

for (const fall of gespeicherteFaelle) {
  test(`packages stored here are listed and deleted on a tap ${fall.was}; the space of all packages`, async () => {
    const alt = { id: 'alt', name: 'Alt', bytes: 2 * STUECK, version: '1', bbox: [7, 47, 8, 48], url: `${demo.origin}/karten/alt.pmtiles`, fertig: false, stuecke: 1 };
    const schweiz = { ...welt.eintrag('schweiz'), fertig: true, stuecke: 1, geladen: 1 };
    if (fall.katalog) await demo.rule({ path: '/karten/index.json', ...fall.katalog });
    const { page } = await oeffnen(saetzeSchreiben([alt, schweiz]));
    await knopf(page, 'Alt').waitFor();
    const eintraege = () => liste(page).evaluateAll((bs) => bs.map((b) => b.textContent));
    assert.deepEqual(await eintraege(), fall.vorher);
    assert.equal(await info(page).textContent(), fall.info);
    assert.equal(await platz(page).textContent(), `Alle Pakete zusammen: ${mbText(STUECK + schweiz.bytes)}`);

    await knopf(page, 'Alt').click();
    assert.equal((await frageLesen(page)).text, 'Alt von diesem Computer löschen?');
    await frage(page).getByRole('button', { name: 'Löschen' }).click();
    await page.waitForFunction(() => ![...document.querySelectorAll('#ansicht .liste button')].some((b) => b.textContent.startsWith('Alt')));
    assert.deepEqual(await eintraege(), fall.nachher);
    assert.equal(await satz(page, 'alt'), null);
    assert.equal(await platz(page).textContent(), `Alle Pakete zusammen: ${mbText(schweiz.bytes)}`);
    // Nothing was downloaded by the tap.
    assert.deepEqual((await demo.log()).filter((e) => e.path.endsWith('.pmtiles')), []);
  });
}

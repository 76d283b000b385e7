// German texts wherever a request reaches no server, in both engines' wordings, and no screen that
// waits for ever: Chromium through the real /app.js against the demo community server. A request
// that reaches no server is cut off by the browser context (Chromium's own "Failed to fetch"); the
// window's engine words the same failure "Load failed", which a shim in front of the page's fetch
// stands in for. A held request is one the demo server never answers, with the page's clock moved on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite } from './lib/harness.mjs';
import { GERAET } from '../lib/konfig.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, OFFENES_KONTO, P, anfragen } from '../lib/sitzung.mjs';
import { beobachten, fremdeFehler } from './lib/harness.mjs';
import { angemeldet, mitLinkKanal } from './lib/mitglied.mjs';

const suite = browserSuite({ timeout: 120_000 });
const demo = demoServerSuite();

const KEINE = 'Keine Verbindung. Bitte Netz prüfen.';

// The window engine's wording of a request that reached no server.
function webkitWortlaut() {
  const echt = window.fetch;
  window.fetch = function (...a) {
    return echt.apply(this, a).catch((e) => {
      throw e && e.message === 'Failed to fetch' ? new TypeError('Load failed') : e;
    });
  };
}

const knopf = (page, name) => page.locator('#ansicht').getByRole('button', { name, exact: true });
const h1 = (page, text) => page.locator('#ansicht h1', { hasText: new RegExp(`^${text}$`) }).waitFor();

// Opens the app: signed in on the account screen, or (anmeldung false) on the sign-in screen.
async function oeffne({ anmeldung = true, wortlaut, uhr = false } = {}) {
  await mitLinkKanal(suite.context);
  if (anmeldung) await mitSpeicher(suite.context, await angemeldet(demo));
  if (wortlaut === 'WebKit') await suite.context.addInitScript(webkitWortlaut);
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  if (uhr) await page.clock.install();
  await page.goto(suite.server.url('/'));
  await h1(page, anmeldung ? 'Konto' : 'Quarvel');
  return { page, konsole };
}

// Every place that shows a failed request: how to get there, the request that fails (an address
// ending, cut off or held), how to set it off, and where its text lands.
const ORTE = [
  {
    name: '"Neuen Code senden"',
    anmeldung: false,
    hin: async (page) => {
      await page.locator('#em').fill(OFFENES_KONTO.email);
      await page.locator('#pw').fill(OFFENES_KONTO.passwort);
      await knopf(page, 'Anmelden').click();
      await h1(page, 'Code eingeben');
    },
    pfad: P + 'auth/resend-code',
    tun: (page) => knopf(page, 'Neuen Code senden').click(),
    zeile: (page) => page.locator('#ansicht .fehler'),
    text: KEINE,
  },
  {
    name: '"Ich stimme zu"',
    vorher: async () => {
      await demo.tester(DEMO_KONTO.email, 'aktiv');
      await demo.bedingungen({ abschnitte: [{ titel: '1. Neu', text: 'Regeln.' }] });
    },
    hin: async (page) => {
      await knopf(page, 'Bedingungen lesen').click();
      await knopf(page, 'Ich stimme zu').waitFor();
    },
    pfad: P + 'me/bedingungen',
    methode: 'POST',
    tun: (page) => knopf(page, 'Ich stimme zu').click(),
    zeile: (page) => page.locator('#ansicht .fehler'),
    text: KEINE,
  },
  {
    name: 'the data view',
    hin: async () => {},
    pfad: P + 'me/daten',
    tun: (page) => knopf(page, 'Meine Daten ansehen').click(),
    zeile: (page) => page.locator('#ansicht .daten'),
    text: KEINE,
  },
  {
    name: 'the offline manager\'s catalogue',
    hin: async () => {},
    pfad: '/karten/index.json',
    tun: (page) => knopf(page, 'Offline-Karten').click(),
    zeile: (page) => page.locator('#ansicht > .seite > p.klein').nth(1),
    text: 'Kartenliste nicht erreichbar: ' + KEINE,
  },
  {
    name: 'the offline manager\'s download line',
    hin: async (page) => {
      await knopf(page, 'Offline-Karten').click();
      await page.locator('#ansicht .liste button').first().waitFor();
    },
    pfad: '.pmtiles',
    tun: (page) => page.locator('#ansicht .liste button').first().click(),
    zeile: (page) => page.locator('#ansicht .liste button small').first(),
    text: 'Fehler: ' + KEINE,
  },
];

const passt = (ort) => (url) => new URL(url).pathname.endsWith(ort.pfad);

for (const ort of ORTE) {
  for (const wortlaut of ['Chromium', 'WebKit']) {
    test(`${ort.name}: no server reached, in ${wortlaut}'s wording, reads "${ort.text}"`, async () => {
      await ort.vorher?.();
      const { page, konsole } = await oeffne({ anmeldung: ort.anmeldung !== false, wortlaut });
      await ort.hin(page);
      await suite.context.route(passt(ort), (r) => (!ort.methode || r.request().method() === ort.methode ? r.abort('internetdisconnected') : r.continue()));
      await ort.tun(page);
      await ort.zeile(page).filter({ hasText: ort.text }).waitFor();
      assert.equal(await ort.zeile(page).textContent(), ort.text);
      assert.deepEqual(fremdeFehler(konsole).filter((f) => !f.includes('ERR_INTERNET_DISCONNECTED')), []);
    });
  }

  test(`${ort.name}: a request the server holds ends in "${ort.text}" once its time is up`, async () => {
    await ort.vorher?.();
    const { page } = await oeffne({ anmeldung: ort.anmeldung !== false, uhr: true });
    await ort.hin(page);
    const pfad = ort.pfad.startsWith('/') ? ort.pfad : await erstesPaket();
    await demo.rule({ path: pfad, method: ort.methode ?? (pfad.includes('auth/') ? 'POST' : 'GET'), hang: true });
    await ort.tun(page);
    await demo.waitForLog((log) => log.some((a) => a.path === pfad), 'the held request');
    // A package piece may take long, but 30 s without a byte is a stall; everything else has 20 s.
    const frist = pfad.endsWith('.pmtiles') ? 30_000 : 20_000;
    await page.clock.runFor(frist - 1000);
    assert.notEqual(await ort.zeile(page).textContent(), ort.text);
    await page.clock.runFor(1000);
    await ort.zeile(page).filter({ hasText: ort.text }).waitFor();
  });
}

// The path of the first package in the demo server's catalogue.
async function erstesPaket() {
  const k = await (await fetch(demo.origin + '/karten/index.json')).json();
  return new URL(k.pakete[0].url, demo.origin).pathname;
}

test('the desktop\'s name reaches the server and shows in "Meine Daten"', async () => {
  const { page } = await oeffne({ anmeldung: false });
  await page.locator('#em').fill(DEMO_KONTO.email);
  await page.locator('#pw').fill(DEMO_KONTO.passwort);
  await page.locator('#pw').press('Enter');
  await page.locator('#leiste:not([hidden])').waitFor();
  await page.locator('#leiste button[data-tab="konto"]').click();
  await h1(page, 'Konto');
  await knopf(page, 'Meine Daten ansehen').click();
  await page.locator('#ansicht .daten > .gruppe').first().waitFor();
  // The devices are the "Gerät" rows of the group "Anmeldungen".
  const geraete = await page.evaluate(() => {
    const gruppe = [...document.querySelectorAll('#ansicht .daten > .gruppe')]
      .find((g) => g.querySelector(':scope > .schluessel')?.textContent === 'Anmeldungen');
    return [...(gruppe?.querySelectorAll('.zeile') ?? [])]
      .filter((z) => z.querySelector('.schluessel')?.textContent === 'Gerät')
      .map((z) => z.querySelector('.wert').textContent);
  });
  assert.deepEqual(geraete, [GERAET]);
  assert.doesNotMatch(await page.locator('#ansicht .daten').textContent(), /iPhone|ios/);
  // What the member may want to copy can be selected.
  assert.equal(await page.locator('#ansicht .daten').evaluate((n) => getComputedStyle(n).userSelect), 'text');
  const login = (await anfragen(demo)).filter((a) => a.path === P + 'auth/login');
  assert.equal(JSON.parse(login[0].body).geraet, GERAET);
});

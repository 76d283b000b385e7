// Sign-out and token renewal under load, in Chromium against the demo community server: sign-out
// that never waits for the server and forgets what is the member's, a renewal that a sign-out or a
// new sign-in overtakes, and many requests at once, from the map's pin tiles and from the real
// /app.js, that share one renewal; a refused renewal signs out once; and tokens the storage refuses,
// which end the sign-in with the reason on the sign-in screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite } from './lib/harness.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { appInnen } from './lib/innen.mjs';
import { DEMO_KONTO, P, anfragen } from '../lib/sitzung.mjs';
import { beobachten, fremdeFehler } from './lib/harness.mjs';
import { angemeldet } from './lib/mitglied.mjs';
import { KACHELN, karteOeffnen } from './lib/kartentab.mjs';

// A wide window: at the stored position below the map's view needs twelve pin tiles at once, the
// most the pin layer asks for (four columns and three rows of level-8 tiles, 1457 px each at zoom
// 9.51: the view is centred on a column edge and in the middle of a row, and reaches 18 to 40 px
// into the outer columns and rows). Drawn at a quarter of the pixels: nothing here looks at the picture.
const suite = browserSuite({ timeout: 120_000, contextOptions: { viewport: { width: 2950, height: 1600 }, deviceScaleFactor: 0.25 } });
const ZWOELF_KACHELN = JSON.stringify({ c: [8.4375, 49.382373], z: 9.51 });
const demo = demoServerSuite();
const INNEN = await appInnen(['api.js']);

const REFRESH = P + 'auth/refresh';
const LOGOUT = P + 'auth/logout';
const erneuerungen = async () => (await anfragen(demo)).filter((a) => a.path === REFRESH).length;
const h1 = (page, text) => page.locator('#ansicht h1', { hasText: new RegExp(`^${text}$`) }).waitFor();
const knopf = (page, name) => page.locator('#ansicht').getByRole('button', { name, exact: true });

// Counts the sign-in screens the app builds, from before its first script on.
function anmeldungenZaehlen() {
  window.__anmeldungen = 0;
  new MutationObserver((m) => {
    for (const r of m) for (const n of r.addedNodes) if (n.querySelector?.('.logo')) window.__anmeldungen += 1;
  }).observe(document, { childList: true, subtree: true });
}

async function oeffne(speicher, tab = 'konto') {
  await suite.context.addInitScript(anmeldungenZaehlen);
  await mitSpeicher(suite.context, { ...(await angemeldet(demo, { tab })), ...speicher });
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  return { page, konsole };
}

test('sign-out with a stalled server: signed out at once, one logout sent, the member\'s things forgotten', async () => {
  await demo.tester(DEMO_KONTO.email, 'aktiv');
  const { page, konsole } = await oeffne({ qv_navroute: JSON.stringify({ t: Date.now(), ziel: { lat: 48, lng: 8 }, pts: [[8, 48], [8.1, 48.1]] }) });
  await h1(page, 'Konto');
  // A half-typed problem report.
  await page.evaluate(() => window.dispatchEvent(new Event('qv-screenshot')));
  await page.locator('#qv-shot textarea').fill('Die Karte ruck');
  await demo.rule({ method: 'POST', path: LOGOUT, hang: true });
  // Two clicks in one go: the second finds nobody signed in.
  await page.evaluate(() => {
    const b = [...document.querySelectorAll('#ansicht button')].find((n) => n.textContent === 'Abmelden');
    b.click();
    b.click();
  });
  await h1(page, 'Quarvel');
  assert.deepEqual(await page.evaluate(() => ['qv_tok', 'qv_konto', 'qv_navroute'].map((k) => localStorage.getItem(k))), [null, null, null]);
  assert.equal(await page.locator('#qv-shot').count(), 0);
  await demo.waitForLog((log) => log.some((a) => a.path === LOGOUT), 'the logout');
  const logout = (await anfragen(demo)).filter((x) => x.path === LOGOUT);
  assert.equal(logout.length, 1);
  // The sign-in screen works while the logout still hangs.
  await page.locator('#em').fill(DEMO_KONTO.email);
  await page.locator('#pw').fill(DEMO_KONTO.passwort);
  await page.locator('#pw').press('Enter');
  await page.locator('#leiste:not([hidden])').waitFor();
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('sign-out with an expired access token renews it for the logout alone', async () => {
  const { page } = await oeffne({});
  await h1(page, 'Konto');
  await page.evaluate(() => {
    const t = JSON.parse(localStorage.getItem('qv_tok'));
    localStorage.setItem('qv_tok', JSON.stringify({ ...t, bis: 0 }));
  });
  await knopf(page, 'Abmelden').click();
  await h1(page, 'Quarvel');
  await demo.waitForLog((log) => log.some((a) => a.path === LOGOUT), 'the logout');
  const pfade = (await anfragen(demo)).map((a) => a.path).filter((p) => p === REFRESH || p === LOGOUT);
  assert.deepEqual(pfade.slice(-2), [REFRESH, LOGOUT]);
  const [ab] = (await anfragen(demo)).filter((a) => a.path === LOGOUT);
  assert.equal((await (await fetch(demo.origin + P + 'me', { headers: { Authorization: ab.headers.authorization } })).status), 401);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
});

// A renewal whose answer comes after the stored tokens changed: the change wins.
const WETTLAUF = [
  { name: 'a sign-out meanwhile: the member stays signed out', danach: 'abmelden', ergebnis: 'abgemeldet' },
  { name: 'a new sign-in meanwhile: its tokens stay', danach: 'neu', ergebnis: 'neu' },
];

for (const fall of WETTLAUF) {
  test(`renewal race: ${fall.name}`, async () => {
    const { page } = await oeffne({});
    await h1(page, 'Konto');
    await page.evaluate(INNEN);
    // The renewal's request is held in the page until the tokens have changed.
    const alt = await page.evaluate(() => {
      const echt = window.fetch;
      window.fetch = (url, o) => {
        if (!String(url).endsWith('auth/refresh') || window.__losgelassen) return echt(url, o);
        return new Promise((weiter) => { window.__loslassen = () => { window.__losgelassen = true; weiter(echt(url, o)); }; });
      };
      const t = JSON.parse(localStorage.getItem('qv_tok'));
      window.__erneuerung = window.qvInnen.erneuern().then(() => 'erneuert', (e) => e.message);
      return t;
    });
    await page.waitForFunction(() => typeof window.__loslassen === 'function');
    let neu = null;
    if (fall.danach === 'abmelden') {
      // The logout itself is held by the server, so that the refresh token stays valid there.
      await demo.rule({ method: 'POST', path: LOGOUT, hang: true });
      await knopf(page, 'Abmelden').click();
      await h1(page, 'Quarvel');
    } else {
      neu = JSON.parse((await angemeldet(demo)).qv_tok);
      await page.evaluate((t) => localStorage.setItem('qv_tok', JSON.stringify(t)), neu);
    }
    await page.evaluate(() => window.__loslassen());
    const ergebnis = await page.evaluate(() => window.__erneuerung);
    await demo.waitForLog((log) => log.some((a) => a.path === REFRESH), 'the renewal');
    const [r] = (await anfragen(demo)).filter((a) => a.path === REFRESH);
    assert.equal(JSON.parse(r.body).refresh_token, alt.r);
    const tok = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_tok')));
    if (fall.ergebnis === 'abgemeldet') {
      assert.equal(ergebnis, 'abgemeldet');
      assert.equal(tok, null);
      assert.equal(await page.locator('#leiste').isHidden(), true);
    } else {
      assert.equal(ergebnis, 'erneuert');
      assert.deepEqual(tok, neu);
    }
  });
}

test('load: the twelve pin tiles of an expired session share one renewal', async () => {
  // The session's tokens as stored, but expired here.
  const { qv_tok: tok } = await angemeldet(demo, { tab: 'karte' });
  await karteOeffnen(suite, demo, {
    speicher: { qv_kartenlage: ZWOELF_KACHELN, qv_tok: JSON.stringify({ ...JSON.parse(tok), bis: 0 }) },
  });
  await demo.waitForLog((log) => log.filter((a) => a.path === KACHELN).length >= 12, 'twelve pin tiles');
  const kacheln = (await anfragen(demo)).filter((a) => a.path === KACHELN);
  assert.equal(kacheln.length, 12);
  assert.equal(await erneuerungen(), 1);
  const neu = kacheln.map((a) => a.headers.authorization);
  assert.equal(new Set(neu).size, 1, 'every tile with the one renewed token');
});

// Concurrent requests of the real /app.js: each screenshot event asks the server for the tester
// status. Expired here (the stored expiry has passed) or only at the server (every request is
// answered 401): either way exactly one renewal, and every request sent again with its token.
const LAST = [
  { n: 10, abgelaufen: 'hier' },
  { n: 50, abgelaufen: 'hier' },
  { n: 10, abgelaufen: 'beim Server' },
  { n: 50, abgelaufen: 'beim Server' },
];

for (const { n, abgelaufen } of LAST) {
  test(`load: ${n} requests at once, the token expired ${abgelaufen}: one renewal`, async () => {
    await demo.config({ access_ttl_s: 600 });
    const { page } = await oeffne({}, 'handbuch');
    await h1(page, 'Fehlersuche');
    if (abgelaufen === 'hier') {
      await page.evaluate(() => {
        const t = JSON.parse(localStorage.getItem('qv_tok'));
        localStorage.setItem('qv_tok', JSON.stringify({ ...t, bis: 0 }));
      });
    } else {
      await demo.advance(700);
    }
    const TESTER = P + 'me/tester';
    const vorher = (await anfragen(demo)).filter((a) => a.path === TESTER).length;
    await page.evaluate((n) => { for (let i = 0; i < n; i += 1) window.dispatchEvent(new Event('qv-screenshot')); }, n);
    const erwartet = vorher + (abgelaufen === 'hier' ? n : 2 * n);
    await demo.waitForLog((log) => log.filter((a) => a.path === TESTER).length >= erwartet, `${n} status requests`);
    assert.equal(await erneuerungen(), 1);
    const gesendet = (await anfragen(demo)).filter((a) => a.path === TESTER).slice(vorher);
    assert.equal(gesendet.length, erwartet - vorher);
    const token = JSON.parse(await page.evaluate(() => localStorage.getItem('qv_tok'))).a;
    assert.equal(gesendet.filter((a) => a.headers.authorization === 'Bearer ' + token).length, n);
  });
}

for (const wie of ['pin tiles', '50 requests']) {
  test(`load: a refused renewal under ${wie} signs out once`, async () => {
    const verbraucht = JSON.stringify({ a: 'alt', r: 'verbraucht', bis: 0 });
    let page;
    if (wie === 'pin tiles') {
      await suite.context.addInitScript(anmeldungenZaehlen);
      page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: ZWOELF_KACHELN, qv_tok: verbraucht } });
    } else {
      ({ page } = await oeffne({}, 'handbuch'));
      await h1(page, 'Fehlersuche');
      await page.evaluate((t) => {
        localStorage.setItem('qv_tok', t);
        for (let i = 0; i < 50; i += 1) window.dispatchEvent(new Event('qv-screenshot'));
      }, verbraucht);
    }
    await h1(page, 'Quarvel');
    await demo.waitForLog((log) => log.some((a) => a.path === REFRESH), 'the renewal');
    assert.equal(await erneuerungen(), 1);
    assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
    assert.equal(await page.evaluate(() => window.__anmeldungen), 1);
  });
}

// The web engine refusing to store the token record, as when its quota is used up: setItem throws
// for that one key. Entries written before this script (the test's own) are stored.
function tokenNichtSpeicherbar() {
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (k === 'qv_tok') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return setItem.call(this, k, v);
  };
}
const NICHT_GESPEICHERT = 'Die Anmeldung kann auf diesem Computer nicht gespeichert werden. Bitte Speicherplatz freigeben und neu anmelden.';

async function endetMitHinweis(page, konsole) {
  await page.locator('#ansicht .fehler', { hasText: NICHT_GESPEICHERT }).waitFor();
  assert.equal(await page.locator('#ansicht .fehler').textContent(), NICHT_GESPEICHERT);
  assert.equal(await page.locator('#ansicht h1').textContent(), 'Quarvel');
  assert.equal(await page.locator('#leiste').isHidden(), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
  assert.deepEqual(fremdeFehler(konsole), []);
}

test('a renewal whose tokens cannot be stored ends on the sign-in screen, which says why', async () => {
  const speicher = await angemeldet(demo, { tab: 'konto' });
  await mitSpeicher(suite.context, { ...speicher, qv_tok: JSON.stringify({ ...JSON.parse(speicher.qv_tok), bis: 0 }) });
  await suite.context.addInitScript(tokenNichtSpeicherbar);
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await endetMitHinweis(page, konsole);
  assert.equal(await erneuerungen(), 1);
  assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'me').length, 0);
});

test('a sign-in whose tokens cannot be stored stays on the sign-in screen, which says why', async () => {
  await suite.context.addInitScript(tokenNichtSpeicherbar);
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await h1(page, 'Quarvel');
  await page.locator('#em').fill(DEMO_KONTO.email);
  await page.locator('#pw').fill(DEMO_KONTO.passwort);
  await knopf(page, 'Anmelden').click();
  await endetMitHinweis(page, konsole);
  assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/login').length, 1);
  // Pressed again, it tries again and says the same.
  await knopf(page, 'Anmelden').click();
  await demo.waitForLog((log) => log.filter((a) => a.path === P + 'auth/login').length === 2, 'the second sign-in');
  await endetMitHinweis(page, konsole);
});

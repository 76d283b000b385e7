// A member's journeys across screens in Chromium, through the page's own /app.js against the demo
// server: a trip planned with the map tab's own "Route" button (so the navigation screens hold the
// map tab's own context), driven by position fixes through DevTools, across every rebuild of the map
// and every other screen: the panel keeps updating and the camera follows again, guidance goes on
// behind another tab without showing its warning there, arrival behind another tab, a refused
// session during a trip, and a map build abandoned when the tab is left before its style is chosen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen } from './lib/karte.mjs';
import { karteOeffnen, kartenBeobachten, appSeite, standortQuelle, netz, lage, hinweisText } from './lib/kartentab.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { angemeldet } from './lib/mitglied.mjs';
import { geradeRoute, ostVon } from './lib/nav.mjs';
import { TC } from '../lib/sitzung.mjs';

const suite = browserSuite({ timeout: 120_000, contextOptions: { locale: 'de-DE', viewport: { width: 800, height: 800 }, deviceScaleFactor: 1 } });
const demo = demoServerSuite();

const START = { lat: 47.9959, lng: 7.85222 };
const R = 6371000;
// The point `d` metres north of START: the planted route runs north from it for 3 km.
const nord = (d) => ({ lat: START.lat + (d / R) * 180 / Math.PI, lng: START.lng });
const ROUTE = geradeRoute(START, 3000);

// A distance as the panel writes it: tenths of a kilometre from 1 km on, else tens of metres.
const meter = (m) => (m >= 1000 ? `${Math.floor(Math.round(m / 100) / 10)},${Math.round(m / 100) % 10} km` : `${Math.round(m / 10) * 10} m`);

const routeRegel = (pts, weitere = {}) => ({ method: 'POST', path: TC + 'route-calculate', status: 200, body: { points: pts }, ...weitere });

// Runs in the page before its scripts: the location watches the page holds, as the platform sees
// them, how many it has started and cleared (window.__zaehler), and window.__fix(fix), which hands
// every running watch a fix the sensor would never send.
function watchesZaehlen() {
  const g = navigator.geolocation;
  const starten = g.watchPosition.bind(g);
  const stoppen = g.clearWatch.bind(g);
  window.__watches = new Map();
  window.__zaehler = { gestartet: 0, beendet: 0 };
  g.watchPosition = (ok, ...a) => {
    const id = starten(ok, ...a);
    window.__watches.set(id, ok);
    window.__zaehler.gestartet += 1;
    return id;
  };
  g.clearWatch = (id) => {
    window.__watches.delete(id);
    window.__zaehler.beendet += 1;
    stoppen(id);
  };
  window.__fix = (fix) => { for (const ok of window.__watches.values()) ok(fix); };
}

// The app on the map tab at START, the sensor at START, and a trip along `pts` started with the map
// tab's own buttons: "Route", a destination, "Route suchen", "Los".
async function fahrtLos(pts = ROUTE, weitereRegeln = []) {
  await suite.context.addInitScript(watchesZaehlen);
  // The camera starts away from the car, so that following shows when the first fix has come.
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([START.lng + 0.05, START.lat], 14) } });
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  const ziel = pts.at(-1);
  await demo.rule([
    { method: 'POST', path: TC + 'geocode', status: 200, body: { latitude: ziel.lat, longitude: ziel.lng, display_name: 'Ziel' } },
    routeRegel(pts, { times: 1 }),
    ...weitereRegeln,
  ]);
  await quelle.fix(START);
  await page.getByRole('button', { name: 'Route planen' }).click();
  await kameraBei(page, START);
  await page.locator('.nav-blatt input').fill('Zielort');
  await page.getByRole('button', { name: 'Route suchen', exact: true }).click();
  await page.getByRole('button', { name: 'Los', exact: true }).click().catch(async (e) => {
    // What the planner says instead (an error line, a search still under way) goes with the failure.
    e.message += `\nthe planner shows: ${await page.locator('.nav-blatt').last().innerText().catch(() => '(no planner)')}`;
    throw e;
  });
  await bisWeg(page, '3,0 km');
  return { page, quelle };
}

// Resolves once the trip's panel is in the view and shows `text` as the distance to the next manoeuvre.
const bisWeg = (page, text) => page.waitForFunction((t) => document.querySelector('#ansicht .nav-hud strong')?.textContent === t, text);

// Resolves once the current map's centre has come to `p` (the trip's camera follows the car).
const kameraBei = (page, p) => page.waitForFunction(({ lat, lng }) => {
  const c = qvKarteTest.karte().getCenter();
  return Math.abs(c.lat - lat) < 1e-5 && Math.abs(c.lng - lng) < 1e-5;
}, p);

// Resolves once the current map shows the route line with n points.
const routeLinie = (page, n) => page.waitForFunction((k) => qvKarteTest.karte().getSource('qv-route')?.serialize().data.geometry.coordinates.length === k, n);

// The trip's elements that are in the document, and whether it runs.
const fahrtSichtbar = (page) => page.evaluate(() => ({
  laeuft: QvNav.laeuft(),
  panele: [...document.querySelectorAll('.nav-hud, .nav-leiste, .nav-warn, .nav-blatt')].map((n) => n.className),
}));

const tabKlick = (page, name) => page.locator(`#leiste button[data-tab="${name}"]`).click();

// Goes to another tab and waits until its screen shows.
async function weg(page, name, titel) {
  await tabKlick(page, name);
  await page.locator('#ansicht h1', { hasText: titel }).waitFor();
}

// Back to the map tab: a new map.
async function zurKarte(page) {
  const n = await page.evaluate(() => window.__karten.length);
  await tabKlick(page, 'karte');
  await page.waitForFunction((k) => window.__karten.length > k, n);
}

test('a running trip survives every rebuild of the map: another tab, the tab again, the mode button, offline and online', async () => {
  const { page, quelle } = await fahrtLos();
  const konsole = beobachten(page);
  const umbauten = [
    ['"Handbuch" and back', async () => {
      await weg(page, 'handbuch', 'Fehlersuche');
      return () => zurKarte(page);
    }],
    ['"Konto" and back', async () => {
      await weg(page, 'konto', 'Konto');
      return () => zurKarte(page);
    }],
    ['"Karte" again', async () => {
      await zurKarte(page);
      return null;
    }],
    ['"Online" to the offline wish and back', async () => {
      const n = await page.evaluate(() => window.__karten.length);
      await page.getByRole('button', { name: 'Offline-Karte umschalten' }).click();
      await page.waitForFunction((k) => window.__karten.length > k, n);
      return async () => {
        await page.getByRole('button', { name: 'Offline-Karte umschalten' }).click();
        await page.waitForFunction((k) => window.__karten.length > k + 1, n);
      };
    }],
    ['offline and online', async () => {
      await netz(page).aus();
      await page.waitForFunction(() => navigator.onLine === false);
      return () => netz(page).an();
    }],
  ];
  let d = 0;
  for (const [name, umbau] of umbauten) {
    const zurueck = await umbau();
    // Fixes while the map tab is away or rebuilt: the watch runs on, nothing of the trip shows over
    // another screen.
    for (let i = 0; i < 2; i++) {
      d += 100;
      await quelle.fix(nord(d));
      const sicht = await fahrtSichtbar(page);
      assert.equal(sicht.laeuft, true, name);
      if (await page.evaluate(() => !document.querySelector('#kartenflaeche'))) assert.deepEqual(sicht.panele, [], name);
    }
    if (zurueck) await zurueck();
    assert.equal(await page.evaluate(() => window.__watches.size), 1, name);
    // Back on the map: the panel shows the last fix's distance, keeps changing, and the camera follows.
    await bisWeg(page, meter(3000 - d)).catch((e) => { throw new Error(`${name}: ${e.message}`); });
    d += 100;
    await quelle.fix(nord(d));
    await bisWeg(page, meter(3000 - d));
    await kameraBei(page, nord(d));
    assert.deepEqual((await fahrtSichtbar(page)).panele, ['nav-hud', 'nav-leiste'], name);
    await routeLinie(page, ROUTE.length);
  }
  await keepScreen(page, 'nav-wege-zurueck');
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('behind another tab guidance goes on: the off-route warning stays off that screen, its recalculation counts, and arrival ends the trip', async () => {
  const ab = ostVon(nord(300), 200);
  const neu = geradeRoute(ab, 1000);
  const { page, quelle } = await fahrtLos(ROUTE, [routeRegel(neu)]);
  const konsole = beobachten(page);
  await weg(page, 'handbuch', 'Fehlersuche');
  // 200 m off the route for 4 s: warning and recalculation, both behind the fault finder.
  await quelle.fix(ab);
  await demo.waitForLog((log) => log.filter((a) => a.method === 'POST' && a.path === TC + 'route-calculate').length === 2, 'the recalculation');
  assert.deepEqual(await fahrtSichtbar(page), { laeuft: true, panele: [] });
  assert.equal(await page.locator('#ansicht h1').textContent(), 'Fehlersuche');

  // Back: the new route is adopted and drawn, the warning closed as after any successful recalculation.
  await zurKarte(page);
  await bisWeg(page, '1,0 km');
  await routeLinie(page, neu.length);
  assert.deepEqual((await fahrtSichtbar(page)).panele, ['nav-hud', 'nav-leiste']);

  // Arrival behind another tab ends the trip; the next fix finds no trip and the watch stops.
  await weg(page, 'konto', 'Konto');
  await quelle.fix(neu.at(-1));
  await page.waitForFunction(() => !QvNav.laeuft());
  await quelle.fix(ostVon(neu.at(-1), 5));
  await page.waitForFunction(() => window.__watches.size === 0);
  await zurKarte(page);
  assert.deepEqual(await fahrtSichtbar(page), { laeuft: false, panele: [] });
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_navroute')), null);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('leaving the map tab stops the location watch when no trip runs; "◎" on return starts one', async () => {
  await suite.context.addInitScript(watchesZaehlen);
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([START.lng, START.lat], 14) } });
  await standortQuelle(suite.context, page, suite.server.origin);
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  assert.equal(await page.evaluate(() => window.__watches.size), 1);
  await weg(page, 'handbuch', 'Fehlersuche');
  assert.equal(await page.evaluate(() => window.__watches.size), 0);
  await zurKarte(page);
  assert.equal(await page.evaluate(() => document.querySelector('[aria-label="Mein Standort folgen"]').classList.contains('an')), false);
});

test('a trip holds the one watch behind another tab and lets it go when it ends; without a trip leaving the tab clears it', async () => {
  const { page, quelle } = await fahrtLos();
  const zaehler = () => page.evaluate(() => ({ ...window.__zaehler, laufen: window.__watches.size }));
  assert.deepEqual(await zaehler(), { gestartet: 1, beendet: 0, laufen: 1 });

  // Behind the fault finder the trip's own hold keeps the watch: its fixes bring the trip to its
  // end, which lets the watch go at once.
  await weg(page, 'handbuch', 'Fehlersuche');
  await quelle.fix(nord(1500));
  await quelle.fix(nord(2000));
  assert.deepEqual(await zaehler(), { gestartet: 1, beendet: 0, laufen: 1 });
  await quelle.fix(ROUTE.at(-1));
  await page.waitForFunction(() => !QvNav.laeuft());
  assert.deepEqual(await zaehler(), { gestartet: 1, beendet: 1, laufen: 0 });

  // Following on the map: the mode button's rebuild keeps following and its watch; leaving for
  // another tab clears it.
  await zurKarte(page);
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  assert.deepEqual(await zaehler(), { gestartet: 2, beendet: 1, laufen: 1 });
  const n = await page.evaluate(() => window.__karten.length);
  await page.getByRole('button', { name: 'Offline-Karte umschalten' }).click();
  await page.waitForFunction((k) => window.__karten.length > k, n);
  assert.equal(await page.evaluate(() => document.querySelector('[aria-label="Mein Standort folgen"]').classList.contains('an')), true);
  assert.deepEqual(await zaehler(), { gestartet: 2, beendet: 1, laufen: 1 });
  await weg(page, 'konto', 'Konto');
  assert.deepEqual(await zaehler(), { gestartet: 2, beendet: 2, laufen: 0 });
});

test('a refused session during a trip ends it and shows sign-in once; background events leave the typed text', async () => {
  const { page, quelle } = await fahrtLos();
  const konsole = beobachten(page);
  await page.evaluate(() => {
    window.__anmeldungen = 0;
    new MutationObserver((m) => {
      for (const r of m) for (const n of r.addedNodes) if (n.querySelector?.('.logo')) window.__anmeldungen += 1;
    }).observe(document.querySelector('#ansicht'), { childList: true });
    // The session runs out and its renewal is refused.
    localStorage.setItem('qv_tok', JSON.stringify({ a: 'alt', r: 'unbekannt', bis: 0 }));
  });
  // Coming back online asks for the pin tiles again: refused.
  await netz(page).aus();
  await netz(page).an();
  await page.locator('#ansicht .logo').waitFor();
  assert.deepEqual(await fahrtSichtbar(page), { laeuft: false, panele: [] });
  assert.equal(await page.evaluate(() => window.__watches.size), 0);
  assert.equal(await page.evaluate(() => document.querySelector('#leiste').hidden), true);
  // The trip can be resumed after signing in again.
  assert.notEqual(await page.evaluate(() => localStorage.getItem('qv_navroute')), null);

  await page.locator('#em').fill('demo@quarvel.test');
  await page.locator('#pw').fill('halb getipp');
  // Background events: a fix, the network going and coming.
  await quelle.fix(nord(200));
  await netz(page).aus();
  await page.waitForFunction(() => navigator.onLine === false);
  await netz(page).an();
  await page.waitForFunction(() => navigator.onLine === true);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.deepEqual(await page.evaluate(() => [document.querySelector('#em').value, document.querySelector('#pw').value, window.__anmeldungen]),
    ['demo@quarvel.test', 'halb getipp', 1]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

// The app signed in on the map tab, without waiting for a map.
async function ohneKarteOeffnen(speicher = {}) {
  await kartenBeobachten(suite.context);
  await mitSpeicher(suite.context, { ...(await angemeldet(demo, { tab: 'karte' })), ...speicher });
  return appSeite(suite.context, suite.server.url('/'));
}

test('what bad input gets: fixes off the globe, a recalculation answer after the trip ended, tile answers for a map that is gone', async () => {
  const { page, quelle } = await fahrtLos(ROUTE, [routeRegel(ROUTE, { delay_ms: 3000 })]);
  const konsole = beobachten(page);
  await quelle.fix(nord(100));
  await bisWeg(page, '2,9 km');
  await page.evaluate(() => {
    for (const coords of [{ latitude: 95, longitude: 7.85 }, { latitude: 48, longitude: -181 }, { latitude: '48', longitude: 7.85 },
      { latitude: NaN, longitude: 7.85 }, null]) window.__fix({ coords, timestamp: Date.now() });
    window.__fix(null);
  });
  await quelle.fix(nord(300));
  await bisWeg(page, '2,7 km');

  // Off the route: the recalculation's answer takes 3 s; the trip is ended before it comes.
  const rechnung = (r) => r.url().endsWith('/route-calculate') && r.method() === 'POST';
  const anfrage = page.waitForRequest(rechnung, { timeout: 60_000 });
  const antwort = page.waitForResponse((r) => rechnung(r.request()), { timeout: 60_000 });
  await quelle.fix(ostVon(nord(300), 200));
  await anfrage;
  await page.getByRole('button', { name: 'Beenden', exact: true }).click();
  await antwort;
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.deepEqual(await fahrtSichtbar(page), { laeuft: false, panele: [] });
  assert.equal(await page.evaluate(() => qvKarteTest.karte().getSource('qv-route') === undefined), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_navroute')), null);

  // Pin tiles asked for a view that is left before they are answered.
  await demo.rule({ method: 'GET', path: '/wp-json/qvp-poi/v1/pois/kacheln', delay_ms: 2000, times: 30 });
  const gefragt = page.waitForRequest((r) => r.url().includes('/pois/kacheln'), { timeout: 60_000 });
  const kachel = page.waitForResponse((r) => r.url().includes('/pois/kacheln'), { timeout: 60_000 });
  await page.evaluate(() => qvKarteTest.karte().jumpTo({ center: [9.5, 47.7], zoom: 11 }));
  await gefragt;
  await weg(page, 'handbuch', 'Fehlersuche');
  await kachel;
  assert.deepEqual(await page.evaluate(() => document.querySelectorAll('.kartenhinweis, #kartenflaeche, .maplibregl-popup').length), 0);
  assert.equal(await page.evaluate(() => document.querySelector('#leiste').hidden), false);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('a map build still waiting for the offline store is abandoned when the member switches tabs', async () => {
  await suite.context.addInitScript(() => {
    // An offline store whose listing waits until the test lets it go.
    window.__freigeben = null;
    Object.defineProperty(window, 'QvKarten', {
      configurable: true,
      get: () => ({ fertige: () => new Promise((r) => { window.__freigeben = () => r([]); }), stil: () => null }),
      set: () => {},
    });
  });
  const page = await ohneKarteOeffnen({ qv_offlinekarte: 'true' });
  await page.waitForFunction(() => typeof window.__freigeben === 'function');
  await weg(page, 'handbuch', 'Fehlersuche');
  await page.evaluate(() => window.__freigeben());
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.deepEqual(await page.evaluate(() => ({
    karten: window.__karten.length,
    knoepfe: document.querySelectorAll('#ansicht .ortsknopf, #kartenflaeche').length,
    titel: document.querySelector('#ansicht h1')?.textContent,
  })), { karten: 0, knoepfe: 0, titel: 'Fehlersuche' });
});

test('without WebGL the map tab says so in German, and nothing is left unhandled', async () => {
  const fehler = [];
  suite.context.on('weberror', (e) => fehler.push(String(e.error())));
  await suite.context.addInitScript(() => {
    const echt = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (art, ...rest) {
      return /webgl/.test(art) ? null : echt.call(this, art, ...rest);
    };
  });
  const page = await ohneKarteOeffnen();
  await page.locator('#kartenflaeche p', { hasText: 'Die Karte kann auf diesem Gerät nicht angezeigt werden (WebGL fehlt).' }).waitFor();
  assert.equal(await hinweisText(page), '');
  await weg(page, 'handbuch', 'Fehlersuche');
  assert.deepEqual(fehler, []);
});

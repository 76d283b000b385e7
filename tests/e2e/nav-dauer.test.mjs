// A two-hour trip on a route of the demo world, one fix a second on the page clock, to its arrival
// (the camera following ten seconds in every ten minutes):
// afterwards no timer, window listener, map layer or source of the trip is left, and the page's heap
// is within 10 % of before (the figures are printed).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, fremdeFehler, beobachten } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { navSeite, oeffnen, tippe, suche, infoBis } from './lib/nav.mjs';

// A quarter of the pixels per CSS pixel: the software renderer draws each frame for a sixteenth of the
// work, and nothing checked here depends on the picture.
const suite = browserSuite({ timeout: 1_800_000, contextOptions: { locale: 'de-DE', viewport: { width: 420, height: 800 }, deviceScaleFactor: 0.25 } });
const demo = demoServerSuite();

const START = { lat: 47.9959, lng: 7.85222 };
const FAHRT_S = 2 * 3600;

// Runs in the page: counts the live timers and the window's listeners from now on.
function zaehlerEinbauen() {
  const lebend = new Map();
  const w = window;
  const { setTimeout: st, setInterval: si, clearTimeout: ct, clearInterval: ci, addEventListener: ae, removeEventListener: re } = w;
  w.setTimeout = (f, ms, ...a) => {
    const id = st.call(w, (...x) => { lebend.delete(id); if (typeof f === 'function') f(...x); }, ms, ...a);
    lebend.set(id, 'timeout');
    return id;
  };
  w.setInterval = (f, ms, ...a) => { const id = si.call(w, f, ms, ...a); lebend.set(id, 'interval'); return id; };
  w.clearTimeout = (id) => { lebend.delete(id); return ct.call(w, id); };
  w.clearInterval = (id) => { lebend.delete(id); return ci.call(w, id); };
  const hoerer = new Set();
  w.addEventListener = function (art, f, o) { hoerer.add(art + ':' + (f && f.name)); return ae.call(this, art, f, o); };
  w.removeEventListener = function (art, f, o) { hoerer.delete(art + ':' + (f && f.name)); return re.call(this, art, f, o); };
  window.__zaehler = () => ({ timer: [...lebend.values()], hoerer: [...hoerer] });
}

const karteInhalt = (page) => page.evaluate(() => {
  const s = window.__ctx.karte.getStyle();
  return { ebenen: s.layers.map((l) => l.id), quellen: Object.keys(s.sources) };
});

async function heap(cdp, page) {
  await page.evaluate(() => { for (const k of ['gesagt', 'toene', 'wake', 'shell', 'pausen']) window.__nav[k].length = 0; });
  for (let i = 0; i < 3; i++) await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

async function planen(page, ziel) {
  await oeffnen(page);
  await suche(page, ziel);
  return infoBis(page, (t) => t.startsWith(ziel), `the route to ${ziel}`);
}

// Drives the planned route at an even pace so that it takes `dauer` seconds, one new fix a second on the
// page clock, until the trip ends; returns the seconds driven and the route's length.
async function fahren(page, dauer) {
  await page.evaluate((dauer) => {
    const pts = QvNavKern.punkte(window.__ctx.karte.getSource('qv-route').serialize().data.geometry.coordinates);
    const v = pts[pts.length - 1].d / dauer;
    const t0 = Date.now();
    let i = 0;
    window.__nav.fahrt = { sekunden: 0, laenge: pts[pts.length - 1].d };
    // The camera follows ten seconds in every ten minutes: its animation frames, drawn by software
    // here, are what takes the time.
    window.__ctx.folgt = () => (Date.now() - t0) % 600_000 < 10_000;
    window.__ctx.position = () => {
      const s = Math.floor((Date.now() - t0) / 1000);
      window.__nav.fahrt.sekunden = s;
      const d = Math.min(s * v, pts[pts.length - 1].d);
      while (i < pts.length - 1 && pts[i + 1].d < d) i++;
      const a = pts[i], b = pts[Math.min(i + 1, pts.length - 1)], f = b.d > a.d ? (d - a.d) / (b.d - a.d) : 0;
      return { lat: a.lat + (b.lat - a.lat) * f, lng: a.lng + (b.lng - a.lng) * f };
    };
  }, dauer);
  await tippe(page, 'Los');
  for (let m = 0; m < dauer / 60 + 5 && await page.evaluate(() => QvNav.laeuft()); m++) await page.clock.runFor(60_000);
  return page.evaluate(() => window.__nav.fahrt);
}

test('a two-hour trip leaves no timers, listeners or layers behind, and the heap where it was', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  const meldungen = beobachten(page);
  const cdp = await suite.context.newCDPSession(page);
  await page.evaluate((p) => { window.__nav.pos = p; }, START);

  // A whole first trip to its arrival, so that every step has run often enough to be compiled and
  // optimised before the heap is measured: that code is the engine's, not the trip's.
  await planen(page, 'Emmendingen');
  await fahren(page, 20 * 60);
  assert.equal(await page.evaluate(() => QvNav.laeuft()), false, 'first trip arrived');
  await page.evaluate(() => { window.__ctx.folgt = () => true; });

  const zeile = await planen(page, 'Karlsruhe');
  await page.evaluate(zaehlerEinbauen);
  const vorher = { karte: await karteInhalt(page), zaehler: await page.evaluate(() => window.__zaehler()) };
  const heapVorher = await heap(cdp, page);

  const t0 = Date.now();
  const { sekunden, laenge } = await fahren(page, FAHRT_S);
  assert.equal(await page.evaluate(() => QvNav.laeuft()), false, 'arrived');
  assert.ok(sekunden >= FAHRT_S - 60, `arrived after ${sekunden} s`);
  assert.equal((await page.evaluate(() => window.__nav.gesagt.at(-1).text)), 'Du hast dein Ziel erreicht.');
  await page.clock.runFor(5000);

  const nachher = { karte: await karteInhalt(page), zaehler: await page.evaluate(() => window.__zaehler()) };
  assert.deepEqual(nachher.zaehler, vorher.zaehler);
  assert.deepEqual(nachher.karte.ebenen, vorher.karte.ebenen.filter((id) => !id.startsWith('qv-route')));
  assert.deepEqual(nachher.karte.quellen, vorher.karte.quellen.filter((id) => id !== 'qv-route'));
  const heapNachher = await heap(cdp, page);
  console.log(`two-hour trip (${(laenge / 1000).toFixed(1)} km, ${zeile}): heap ${(heapVorher / 1e6).toFixed(2)} MB before, `
    + `${(heapNachher / 1e6).toFixed(2)} MB after (${((heapNachher / heapVorher - 1) * 100).toFixed(1)} %), ${((Date.now() - t0) / 1000).toFixed(0)} s to run`);
  assert.ok(heapNachher <= heapVorher * 1.1, `heap ${heapVorher} -> ${heapNachher}`);
  assert.deepEqual(fremdeFehler(meldungen), []);
});

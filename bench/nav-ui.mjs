// The navigation screens in Chromium on the frame page of the asset server, with a real MapLibre
// map: one guidance tick on a 100 000-point route (windowed search, manoeuvre lookup, panel update,
// with and without the camera move), and routeRechnen plus drawing the line for a 20 000-point route
// (the route answer handed over in the page, so the figure is the page's own work).
// Run after a build: node bench/nav-ui.mjs [tick points] [route points]
import path from 'node:path';
import { buendelText } from '../tools/bundler/bundle.mjs';
import { startAssetServer, launchBrowser, bibliothekenGeladen, CHROMIUM } from '../tests/e2e/lib/harness.mjs';
import { buildDir, sourceDir } from '../tests/lib/ordner.mjs';
import { windigeRoute } from './route.mjs';

const TICK_PUNKTE = Number(process.argv[2]) || 100000;
const ROUTE_PUNKTE = Number(process.argv[3]) || 20000;

// The navigation screens' modules with their inner operations on window.qvNavInnen.
const innen = await buendelText(path.join(buildDir, 'generated/www/konfig.js'), {
  stdin: {
    contents: `import * as z from './zustand.js'; import * as f from './fahrt.js'; import * as r from './route.js'; import * as l from './linie.js';
window.qvNavInnen = { ...z, ...f, ...r, ...l };`,
    resolveDir: path.join(sourceDir, 'www/nav-ui'),
    sourcefile: 'qv-nav-innen.js',
  },
});

const [server, browser] = await Promise.all([startAssetServer(), launchBrowser([], CHROMIUM)]);
try {
  const page = await browser.newPage({ viewport: { width: 420, height: 800 } });
  await page.addInitScript(() => {
    // Speech, audio and the wake lock stay silent here.
    Object.defineProperty(window, 'speechSynthesis', { configurable: true, value: { speak() {}, cancel() {} } });
    window.AudioContext = undefined;
  });
  await page.goto(server.url('/index.html'));
  await bibliothekenGeladen(page);
  await page.evaluate(innen);
  await page.evaluate(async () => {
    const ansicht = document.getElementById('ansicht');
    ansicht.replaceChildren();
    const box = document.createElement('div');
    box.style.cssText = 'position:absolute;inset:0';
    ansicht.append(box);
    const karte = new maplibregl.Map({ container: box, style: { version: 8, sources: {}, layers: [{ id: 'grund', type: 'background', paint: { 'background-color': '#f2efe9' } }] }, center: [8, 50], zoom: 12, attributionControl: false });
    await new Promise((r) => karte.once('load', r));
    window.qvNavInnen.nav.ctx = { karte, ansicht, api: null, position: () => null, folgt: () => false, pauseFolgen() {} };
  });

  const tick = await page.evaluate(({ roh, n }) => {
    const I = window.qvNavInnen;
    const pts = QvNavKern.punkte(roh);
    const route = I.routeAus(pts);
    // Fixes a few metres beside the route, moving along it as a trip would, about 14 m a tick.
    const fixe = [];
    for (let i = 1; i < pts.length - 10; i += Math.max(1, Math.floor(pts.length / 4000))) fixe.push({ lat: pts[i].lat + 0.00003, lng: pts[i].lng });
    I.nav.st = { route, ziel: pts[pts.length - 1], blatt: null };
    I.fahrtStart();
    const fahrt = I.nav.st;
    clearInterval(fahrt.timer); // the bench calls the tick itself
    let k = 0;
    I.nav.ctx.position = () => fixe[k];
    const messen = (anzahl) => {
      const t0 = performance.now();
      for (let j = 0; j < anzahl; j++) {
        k = j % fixe.length;
        if (k === 0) fahrt.index = 1;
        fahrt.off.seit = 0;
        I.tick();
      }
      return (performance.now() - t0) / anzahl;
    };
    messen(200);
    const ohneKamera = messen(fixe.length);
    I.nav.ctx.folgt = () => true;
    const mitKamera = messen(fixe.length);
    const ganz = (() => { // for comparison: the nearest point over the whole route, no hint
      const t0 = performance.now();
      for (let j = 0; j < 20; j++) QvNavKern.naechster(pts, fixe[j * 50], 0);
      return (performance.now() - t0) / 20;
    })();
    I.fahrtEnde();
    return { ohneKamera, mitKamera, ganz, man: route.man.length, km: route.laenge / 1000, fixe: fixe.length, n };
  }, { roh: windigeRoute(TICK_PUNKTE), n: TICK_PUNKTE });
  const ms = (x) => (x < 1 ? (x * 1000).toFixed(1) + ' µs' : x.toFixed(2) + ' ms');
  console.log(`guidance tick, ${tick.n} points (${tick.km.toFixed(0)} km, ${tick.man} manoeuvres), ${tick.fixe} ticks:`);
  console.log(`  tick without camera move                 ${ms(tick.ohneKamera)} per tick`);
  console.log(`  tick with camera move                    ${ms(tick.mitKamera)} per tick`);
  console.log(`  for comparison: naechster, whole route   ${ms(tick.ganz)} per call`);

  const rechnen = await page.evaluate(async ({ roh }) => {
    const I = window.qvNavInnen;
    const antwort = { points: roh.map(([lng, lat]) => ({ lat, lng })) };
    I.nav.ctx.api = async () => antwort;
    const karte = I.nav.ctx.karte;
    const ergebnisse = [];
    for (let r = 0; r < 6; r++) {
      const t0 = performance.now();
      const route = await I.routeRechnen({ lat: 50, lng: 8 }, { lat: 51, lng: 9 });
      const t1 = performance.now();
      I.linieZeichnen(route.pts);
      I.fit(route.pts);
      const t2 = performance.now();
      await new Promise((fertig) => karte.once('idle', fertig));
      const t3 = performance.now();
      ergebnisse.push({ rechnen: t1 - t0, zeichnen: t2 - t1, bisGezeichnet: t3 - t1 });
      I.linieWeg();
    }
    const rest = ergebnisse.slice(1); // the first run warms up
    const median = (k) => rest.map((e) => e[k]).sort((a, b) => a - b)[Math.floor(rest.length / 2)];
    return { rechnen: median('rechnen'), zeichnen: median('zeichnen'), bisGezeichnet: median('bisGezeichnet') };
  }, { roh: windigeRoute(ROUTE_PUNKTE) });
  console.log(`routeRechnen and the line, ${ROUTE_PUNKTE} points (median of 5 after one warm-up):`);
  console.log(`  routeRechnen (punkte + manoever)         ${ms(rechnen.rechnen)}`);
  console.log(`  linieZeichnen + fit (calls)              ${ms(rechnen.zeichnen)}`);
  console.log(`  until the map is idle with the line      ${ms(rechnen.bisGezeichnet)}`);
} finally {
  await browser.close();
  await server.stop();
}

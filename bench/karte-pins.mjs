// Map tab with pins: the app in Debian's Chromium on the asset server against the demo server, the
// map tab opened on a view of exactly 12 pin tiles, with 4000 stored pins and the 12 tile answers of
// the demo world, until the map is idle with every pin symbol drawn; against the same map with no
// stored pins and empty tile answers. Alternating runs, medians and their ratio.
//
//   node_modules/.bin/node bench/karte-pins.mjs [runs]      (after cmake --build --preset demo)
import { launchBrowser, startAssetServer } from '../tests/e2e/lib/harness.mjs';
import { startDemoServer } from '../tests/lib/demo-server.mjs';
import { angemeldet } from '../tests/e2e/lib/mitglied.mjs';
import { kartenBeobachten, KACHELN } from '../tests/e2e/lib/kartentab.mjs';

const runs = Number(process.argv[2] || 5);
// At map zoom 9.5 a level-8 tile is 1448 px wide: 4000 × 2900 px centred on a column edge and a
// row's middle sees 4 × 3 tiles. Drawn at a quarter of the pixel ratio to keep the canvas small.
const VIEW = { width: 4000, height: 2900 };
const Z = 9.5;
const n = 2 ** 8;
const [spalte, zeile] = [134, 89];
const mitteLat = (Math.atan(Math.sinh(Math.PI * (1 - (2 * (zeile + 0.5)) / n))) * 180) / Math.PI;
const MITTE = [(spalte / n) * 360 - 180, mitteLat];

// 4000 features of level 8 over the view: singles of every type and clusters of every group.
function gespeichert() {
  const arten = ['stellplatz', 'wasser', 'tankstelle', 'workshop', 'trail', 'sehenswert', 'treffpunkt', 'spot', 'castles'];
  const gruppen = ['fahren', 'versorgen', 'schrauben', 'entdecken', 'community', 'sonstiges'];
  const features = [];
  for (let i = 0; i < 4000; i++) {
    const coordinates = [MITTE[0] - 2.6 + ((i * 7919) % 5200) / 1000, MITTE[1] - 1.2 + ((i * 104729) % 2400) / 1000];
    const properties = i % 5 === 0
      ? { n: 2 + (i % 40), z: 8, g: gruppen[i % gruppen.length] }
      : { id: i, n: 1, z: 8, art: arten[i % arten.length], name: `Ort ${i}` };
    features.push({ type: 'Feature', geometry: { type: 'Point', coordinates }, properties });
  }
  return JSON.stringify({ type: 'FeatureCollection', features });
}

// Runs in the page: resolves with ms from the page's start until it is idle with all 12 tile
// answers in and every image its rendered pins name made.
function bisGezeichnet() {
  return new Promise((fertig) => {
    const k = qvKarteTest.karte();
    const pruefen = () => {
      const antworten = performance.getEntriesByType('resource').filter((e) => e.name.includes('pois/kacheln') && e.responseEnd > 0);
      if (antworten.length < 12 || !k.getLayer('punkt')) return false;
      const pins = k.queryRenderedFeatures({ layers: ['punkt', 'buendel'] });
      const namen = new Set(pins.map((f) => (f.properties.n > 1 ? `c-${f.properties.g}-${f.properties.n}` : `p-${f.properties.art ?? 'x'}`)));
      return [...namen].every((id) => k.hasImage(id)) && !k.isMoving() && k.loaded();
    };
    const warten = () => {
      if (pruefen()) fertig({ ms: performance.now(), pins: k.queryRenderedFeatures({ layers: ['punkt', 'buendel'] }).length });
      else k.once('idle', warten);
    };
    warten();
  });
}

async function lauf(browser, server, demo, mitPins) {
  await demo.reset();
  if (!mitPins) await demo.rule({ method: 'GET', path: KACHELN, status: 200, body: {}, times: 12 });
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 0.25 });
  await kartenBeobachten(context);
  // The raster tiles of so large a view would fill the default buffer of 250 timing entries.
  await context.addInitScript(() => performance.setResourceTimingBufferSize(100000));
  const speicher = { ...(await angemeldet(demo, { tab: 'karte' })), qv_kartenlage: JSON.stringify({ c: MITTE, z: Z }) };
  if (mitPins) speicher.qv_pins_cache = gespeichert();
  await context.addInitScript((e) => { for (const [k, v] of Object.entries(e)) localStorage.setItem(k, v); }, speicher);
  const page = await context.newPage();
  await page.goto(server.url('/'));
  await page.waitForFunction(() => window.__karten.length > 0);
  const ergebnis = await page.evaluate(bisGezeichnet);
  const anfragen = (await demo.log()).filter((a) => a.path === KACHELN && a.method === 'GET').length;
  await context.close();
  if (anfragen !== 12) throw new Error(`expected 12 tile requests, the server saw ${anfragen}`);
  return ergebnis;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const [server, browser, demo] = await Promise.all([startAssetServer(), launchBrowser(), startDemoServer()]);
try {
  await lauf(browser, server, demo, true);
  await lauf(browser, server, demo, false);
  const mit = [], ohne = [];
  let gezeichnet = 0;
  for (let i = 0; i < runs; i++) {
    const m = await lauf(browser, server, demo, true);
    mit.push(m.ms);
    gezeichnet = m.pins;
    ohne.push((await lauf(browser, server, demo, false)).ms);
  }
  const [a, b] = [median(mit), median(ohne)];
  console.log(`map idle with every pin drawn (${gezeichnet} symbols in view, 4000 stored + 12 tile answers), median of ${runs}: ` +
    `${a.toFixed(0)} ms; without pins ${b.toFixed(0)} ms; ratio ${(a / b).toFixed(2)}`);
} finally {
  await browser.close();
  await server.stop();
  await demo.stop();
}

// Map tab with pins: the app in Debian's Chromium on the asset server against the demo server, the
// map tab opened on a view of exactly 12 pin tiles, with 4000 stored pins and the 12 tile answers of
// the demo world, until the map is idle with every pin symbol drawn; against the same map with no
// stored pins and empty tile answers. Alternating runs, medians and their ratio.
//
//   node_modules/.bin/node bench/karte-pins.mjs [runs] [screenshot.png]   (after cmake --build --preset demo)
import { launchBrowser, startAssetServer, CHROMIUM } from '../tests/e2e/lib/harness.mjs';
import { startDemoServer } from '../tests/lib/demo-server.mjs';
import { angemeldet } from '../tests/e2e/lib/mitglied.mjs';
import { kartenBeobachten, KACHELN } from '../tests/e2e/lib/kartentab.mjs';

const runs = Number(process.argv[2] || 5);
// Where the last run with pins leaves a screenshot of the page, to compare what is drawn.
const BILD = process.argv[3] || null;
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
// answers in, every image its rendered pins name made, and every pin of the current tile level
// whose place lies in the view drawn (matched by count, kind and place to the source's data).
// Fails after ten minutes, so that a run that never draws them all prints no figure, and at once
// when the map library's feature query throws: once a tile's feature index has gone stale it throws
// on every later check, and the wait would never end.
function bisGezeichnet(abfrageFehler) {
  const k = qvKarteTest.karte();
  const name = (p) => (p.n > 1 ? `c-${p.g}-${p.n}` : `p-${p.art ?? 'x'}`);
  const gezeichnet = () => k.queryRenderedFeatures({ layers: ['punkt', 'buendel'] });
  // The pins the source holds at the shown tile level with their place inside the view.
  const erwartet = () => {
    const z = Math.min(18, Math.max(0, Math.round(k.getZoom()) - 2));
    const b = k.getBounds();
    const daten = k.getSource('pins')?._data;
    return (daten?.features || []).filter((f) => f.properties.z === z && b.contains(f.geometry.coordinates));
  };
  // Whether each expected pin has a drawn one of the same kind within 1e-3 degrees (tile coordinates
  // round the drawn places a little).
  const alleDa = (soll, ist) => {
    const faecher = new Map();
    const fach = (x, y) => `${Math.floor(x * 100)}/${Math.floor(y * 100)}`;
    for (const f of ist) {
      const [x, y] = f.geometry.coordinates;
      const s = fach(x, y);
      if (!faecher.has(s)) faecher.set(s, []);
      faecher.get(s).push(f);
    }
    return soll.every((f) => {
      const [x, y] = f.geometry.coordinates;
      for (const dx of [-0.01, 0, 0.01]) {
        for (const dy of [-0.01, 0, 0.01]) {
          for (const g of faecher.get(fach(x + dx, y + dy)) || []) {
            const [gx, gy] = g.geometry.coordinates;
            if (name(g.properties) === name(f.properties) && Math.abs(gx - x) < 1e-3 && Math.abs(gy - y) < 1e-3) return true;
          }
        }
      }
      return false;
    });
  };
  return new Promise((fertig, fehlschlag) => {
    const frist = setTimeout(() => {
      fehlschlag(new Error(`not every pin drawn within 600 s: ${erwartet().length} expected`));
    }, 600000);
    const pruefen = () => {
      const antworten = performance.getEntriesByType('resource').filter((e) => e.name.includes('pois/kacheln') && e.responseEnd > 0);
      if (antworten.length < 12 || !k.getLayer('punkt') || k.isMoving() || !k.loaded()) return null;
      const pins = gezeichnet();
      if (![...new Set(pins.map((f) => name(f.properties)))].every((id) => k.hasImage(id))) return null;
      const soll = erwartet();
      return alleDa(soll, pins) ? soll.length : null;
    };
    const warten = () => {
      let soll;
      try {
        soll = pruefen();
      } catch (e) {
        clearTimeout(frist);
        fehlschlag(new Error(`${abfrageFehler}: ${e.message}`));
        return;
      }
      if (soll === null) {
        k.once('idle', warten);
        return;
      }
      clearTimeout(frist);
      fertig({ ms: performance.now(), pins: soll });
    };
    warten();
  });
}

async function lauf(browser, server, demo, mitPins, bild) {
  await demo.reset();
  if (!mitPins) await demo.rule({ method: 'GET', path: KACHELN, status: 200, body: {}, times: 12 });
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 0.25 });
  await kartenBeobachten(context);
  // The raster tiles of so large a view would fill the default buffer of 250 timing entries.
  await context.addInitScript(() => performance.setResourceTimingBufferSize(100000));
  const speicher = { ...(await angemeldet(demo, { tab: 'karte' })), qv_kartenlage: JSON.stringify({ c: MITTE, z: Z }) };
  if (mitPins) speicher.qv_pins_cache = gespeichert();
  await context.addInitScript((e) => { for (const [k, v] of Object.entries(e)) localStorage.setItem(k, v); }, speicher);
  try {
    const page = await context.newPage();
    // The time is taken in the page from its start: no wait here limits or adds to it.
    await page.goto(server.url('/'), { waitUntil: 'commit' });
    await page.waitForFunction(() => window.__karten?.length > 0, null, { timeout: 120000 });
    const ergebnis = await page.evaluate(bisGezeichnet, ABFRAGE_FEHLER);
    if (mitPins && bild) await page.screenshot({ path: bild });
    const anfragen = (await demo.log()).filter((a) => a.path === KACHELN && a.method === 'GET').length;
    if (anfragen !== 12) throw new Error(`expected 12 tile requests, the server saw ${anfragen}`);
    return ergebnis;
  } finally {
    await context.close();
  }
}

// A run whose feature query failed measured nothing: it is started again, at most twice, and the
// output says so.
const ABFRAGE_FEHLER = 'the map library\'s feature query failed';
async function gemessen(...wie) {
  for (let versuch = 1; ; versuch++) {
    try {
      return await lauf(...wie);
    } catch (e) {
      if (versuch === 3 || !e.message.includes(ABFRAGE_FEHLER)) throw e;
      console.log(`run started again: ${e.message.slice(e.message.indexOf(ABFRAGE_FEHLER))}`);
    }
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const [server, browser, demo] = await Promise.all([startAssetServer(), launchBrowser([], CHROMIUM), startDemoServer()]);
try {
  await gemessen(browser, server, demo, true);
  await gemessen(browser, server, demo, false);
  const mit = [], ohne = [];
  for (let i = 0; i < runs; i++) {
    mit.push(await gemessen(browser, server, demo, true, i === runs - 1 ? BILD : null));
    ohne.push(await gemessen(browser, server, demo, false));
    console.log(`run ${i + 1}: with pins ${mit[i].ms.toFixed(0)} ms (${mit[i].pins} pins in view), without ${ohne[i].ms.toFixed(0)} ms`);
  }
  // Every run must have drawn the same pins, else the runs measured different work.
  const zahlen = new Set(mit.map((m) => m.pins));
  if (zahlen.size !== 1 || ohne.some((m) => m.pins !== 0)) {
    throw new Error(`runs drew different pins (with pins: ${mit.map((m) => m.pins).join(', ')}; without: ${ohne.map((m) => m.pins).join(', ')}), no ratio`);
  }
  const [a, b] = [median(mit.map((m) => m.ms)), median(ohne.map((m) => m.ms))];
  console.log(`map idle with every pin drawn (${mit[0].pins} symbols in view, 4000 stored + 12 tile answers), median of ${runs}: ` +
    `${a.toFixed(0)} ms; without pins ${b.toFixed(0)} ms; ratio ${(a / b).toFixed(2)}`);
  if (BILD) console.log(`screenshot of the last run with pins: ${BILD}`);
} finally {
  await browser.close();
  await server.stop();
  await demo.stop();
}

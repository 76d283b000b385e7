// Offline map packages in Chromium (Debian's, through the browser tests' harness), against the demo
// server on its fixed loopback port (run it in a network namespace of its own):
//   1. downloading the demo world's "Deutschland" package into the indexed database with
//      QvKarten.laden, next to a plain fetch of the same bytes in the same pieces from the same
//      server: throughput of each and their ratio, alternating, medians of `runs`;
//   2. the page's memory while the package downloads: the JS heap and the array buffers' backing
//      stores, before, at the highest sample and after, next to the package's size;
//   3. getBytes of random tile-sized ranges (seeded) from the stored package: p50 and p99, next to
//      ranged fetches of the same ranges from the server;
//   4. the first view of an unseen area: a new PMTiles reader fetching every tile of a 1280 × 800
//      view at zoom 12 (header, directories, tiles) at seeded places in the package, from the store
//      and from the same archive over HTTP ranges, alternating; medians and their ratio.
//
//   node bench/karten.mjs [runs] [reads]
import { launchBrowser, startAssetServer, bibliothekenGeladen, CHROMIUM } from '../tests/e2e/lib/harness.mjs';
import { startDemoServer } from '../tests/lib/demo-server.mjs';
import { kartenInnen } from '../tests/e2e/lib/innen.mjs';
import { zufall } from '../tools/demo/world/random.mjs';

const runs = Number(process.argv[2] || 5);
const reads = Number(process.argv[3] || 400);
const MB = 1048576;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantil = (xs, q) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))];

const [server, browser, demo] = await Promise.all([startAssetServer(), launchBrowser([], CHROMIUM), startDemoServer()]);
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url('/'));
  await bibliothekenGeladen(page);
  await page.evaluate(await kartenInnen(['quelle.js']));
  const cdp = await context.newCDPSession(page);
  const paket = await page.evaluate(async () => (await QvKarten.katalog()).pakete.find((p) => p.id === 'deutschland'));
  console.log(`package "${paket.name}": ${(paket.bytes / MB).toFixed(1)} MiB, ${Math.ceil(paket.bytes / (8 * MB))} pieces`);

  // ---- 1. throughput -------------------------------------------------------------------------
  const laden = () => page.evaluate(async (p) => {
    await QvKarten.loeschen(p.id);
    const t0 = performance.now();
    await QvKarten.laden(p, () => {}, { stop: false });
    return performance.now() - t0;
  }, paket);
  const holen = () => page.evaluate(async (p) => {
    const t0 = performance.now();
    for (let von = 0; von < p.bytes; von += 8 * 1048576) {
      const bis = Math.min(p.bytes, von + 8 * 1048576) - 1;
      const a = await fetch(p.url, { headers: { Range: `bytes=${von}-${bis}` }, cache: 'no-store' });
      if ((await a.arrayBuffer()).byteLength !== bis - von + 1) throw new Error('short');
    }
    return performance.now() - t0;
  }, paket);
  await laden();
  await holen();
  const inDb = [], bloss = [];
  for (let i = 0; i < runs; i++) {
    inDb.push(await laden());
    bloss.push(await holen());
  }
  const mbs = (ms) => paket.bytes / MB / (ms / 1000);
  console.log('\ndownload (median of %d)', runs);
  console.log(`  into IndexedDB (QvKarten.laden)  ${median(inDb).toFixed(0).padStart(6)} ms  ${mbs(median(inDb)).toFixed(1).padStart(6)} MiB/s`);
  console.log(`  plain fetch, same pieces          ${median(bloss).toFixed(0).padStart(6)} ms  ${mbs(median(bloss)).toFixed(1).padStart(6)} MiB/s`);
  console.log(`  throughput ratio (IndexedDB / plain fetch): ${(median(bloss) / median(inDb)).toFixed(2)}`);

  // ---- 2. memory -----------------------------------------------------------------------------
  await page.evaluate((id) => QvKarten.loeschen(id), paket.id);
  const speicher = async () => {
    const h = await cdp.send('Runtime.getHeapUsage');
    return { js: h.usedSize, puffer: h.backingStorageSize ?? 0 };
  };
  await cdp.send('HeapProfiler.collectGarbage');
  const vorher = await speicher();
  let hoch = { ...vorher };
  let fertig = false;
  const lauf = page.evaluate((p) => QvKarten.laden(p, () => {}, { stop: false }), paket).then(() => { fertig = true; });
  while (!fertig) {
    const s = await speicher();
    hoch = { js: Math.max(hoch.js, s.js), puffer: Math.max(hoch.puffer, s.puffer) };
  }
  await lauf;
  await cdp.send('HeapProfiler.collectGarbage');
  const nachher = await speicher();
  const mib = (b) => `${(b / MB).toFixed(1).padStart(6)} MiB`;
  console.log('\npage memory while "%s" downloads (JS heap / array buffer stores)', paket.name);
  console.log(`  before   ${mib(vorher.js)} / ${mib(vorher.puffer)}`);
  console.log(`  highest  ${mib(hoch.js)} / ${mib(hoch.puffer)}   growth ${mib(hoch.js + hoch.puffer - vorher.js - vorher.puffer)} for a package of ${mib(paket.bytes)}`);
  console.log(`  after GC ${mib(nachher.js)} / ${mib(nachher.puffer)}`);

  // ---- 3. range reads ------------------------------------------------------------------------
  const z = zufall('karten-bench');
  const bereiche = Array.from({ length: reads }, () => {
    const laenge = 1024 + z.ganz(63 * 1024);
    return [z.ganz(paket.bytes - laenge), laenge];
  });
  const zeiten = await page.evaluate(async ({ p, bereiche }) => {
    const q = new qvKartenInnen.IdbQuelle(p.id, p.bytes);
    const idb = [], netz = [];
    for (const [o, l] of bereiche) {
      let t0 = performance.now();
      await q.getBytes(o, l);
      idb.push(performance.now() - t0);
      t0 = performance.now();
      await (await fetch(p.url, { headers: { Range: `bytes=${o}-${o + l - 1}` }, cache: 'no-store' })).arrayBuffer();
      netz.push(performance.now() - t0);
    }
    return { idb, netz };
  }, { p: paket, bereiche });
  console.log('\ngetBytes of %d random ranges of 1 to 64 KiB (ms)', reads);
  console.log(`  IndexedDB (IdbQuelle)      p50 ${quantil(zeiten.idb, 0.5).toFixed(2).padStart(7)}   p99 ${quantil(zeiten.idb, 0.99).toFixed(2).padStart(7)}`);
  console.log(`  ranged fetch, loopback     p50 ${quantil(zeiten.netz, 0.5).toFixed(2).padStart(7)}   p99 ${quantil(zeiten.netz, 0.99).toFixed(2).padStart(7)}`);
  console.log(`  p50 ratio (IndexedDB / fetch): ${(quantil(zeiten.idb, 0.5) / quantil(zeiten.netz, 0.5)).toFixed(2)}`);

  // ---- 4. first view of an unseen area -------------------------------------------------------
  const orte = Array.from({ length: Math.max(runs, 5) * 2 }, () => [z.ganz(1000) / 1000, z.ganz(1000) / 1000]);
  const ansichten = await page.evaluate(async ({ p, orte }) => {
    const ansicht = async (quelle, [fx, fy]) => {
      const t0 = performance.now();
      const archiv = new pmtiles.PMTiles(quelle);
      const kopf = await archiv.getHeader();
      const zoom = Math.min(12, kopf.maxZoom);
      const n = 2 ** zoom;
      const lng = kopf.minLon + fx * (kopf.maxLon - kopf.minLon);
      const lat = kopf.minLat + fy * (kopf.maxLat - kopf.minLat);
      const x = ((lng + 180) / 360) * n;
      const phi = (lat * Math.PI) / 180;
      const y = ((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * n;
      // 1280 × 800 px of 512 px tiles around the place.
      const kacheln = [];
      for (let tx = Math.floor(x - 1.25); tx <= Math.floor(x + 1.25); tx++) {
        for (let ty = Math.floor(y - 0.79); ty <= Math.floor(y + 0.79); ty++) kacheln.push([zoom, tx, ty]);
      }
      const antworten = await Promise.all(kacheln.map(([tz, tx, ty]) => archiv.getZxy(tz, tx, ty)));
      return { ms: performance.now() - t0, kacheln: kacheln.length, bytes: antworten.reduce((a, t) => a + (t?.data.byteLength || 0), 0) };
    };
    const idb = [], netz = [];
    for (let i = 0; i < orte.length; i += 2) {
      // Each reader starts cold, each place is new to both: the store reads one, HTTP the next, then
      // the other way round.
      const [a, b] = i % 4 === 0 ? [orte[i], orte[i + 1]] : [orte[i + 1], orte[i]];
      idb.push(await ansicht(new qvKartenInnen.IdbQuelle(p.id, p.bytes), a));
      netz.push(await ansicht(p.url, b));
    }
    return { idb, netz };
  }, { p: paket, orte });
  const mitte = (xs) => median(xs.map((a) => a.ms));
  console.log('\nfirst view of an unseen area (a new reader, all tiles of 1280 × 800 px at zoom 12), median of %d', ansichten.idb.length);
  console.log(`  from the store (IdbQuelle)   ${mitte(ansichten.idb).toFixed(1).padStart(7)} ms  (${ansichten.idb.map((a) => a.kacheln).join('/')} tiles)`);
  console.log(`  HTTP ranges, loopback        ${mitte(ansichten.netz).toFixed(1).padStart(7)} ms`);
  console.log(`  ratio (store / HTTP): ${(mitte(ansichten.idb) / mitte(ansichten.netz)).toFixed(2)}`);
} finally {
  await browser.close();
  await server.stop();
  await demo.stop();
}

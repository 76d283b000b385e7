// The "Testgebiet" map package, read in byte ranges from the demo server through the PMTiles
// protocol, drawn by MapLibre in Chromium with the basemap layers (flavour "light", German
// labels) and the packed glyphs. The screenshot is kept in the build folder
// (test-screens/karten-paket.png) for a look by eye.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fehlerZeilen } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen, openMapPage } from './lib/karte.mjs';

const VIEW = { width: 960, height: 640 };
const suite = browserSuite({ contextOptions: { viewport: VIEW, deviceScaleFactor: 1 } });
const demo = demoServerSuite();

test('the Testgebiet package draws a map with German labels from byte ranges of the demo server', async () => {
  const page = await suite.context.newPage();
  const errors = beobachten(page);
  await openMapPage(page, suite.server);

  const result = await page.evaluate(async ({ server, view }) => {
    const katalog = await (await fetch(`${server}/karten/index.json`, { cache: 'no-cache' })).json();
    const paket = katalog.pakete.find((p) => p.id === 'testgebiet');
    const protocol = new pmtiles.Protocol();
    maplibregl.addProtocol('pmtiles', protocol.tile);
    protocol.add(new pmtiles.PMTiles(paket.url));

    const layers = basemaps.layers('pm0', basemaps.namedFlavor('light'), { lang: 'de' })
      .filter((l) => l.type !== 'background')
      .map((l) => ({ ...l, id: `pm0:${l.id}` }));
    const { map, errors: mapErrors } = qvKarte.open(view, {
      center: [7.85, 47.99],
      zoom: 11,
      style: {
        version: 8,
        glyphs: `${location.origin}/fonts/{fontstack}/{range}.pbf`,
        sources: { pm0: { type: 'vector', url: `pmtiles://${paket.url}`, attribution: '© OpenStreetMap-Mitwirkende · Protomaps' } },
        layers: [{ id: 'grund', type: 'background', paint: { 'background-color': '#e9e6df' } }, ...layers],
      },
    });
    await qvKarte.drawn(map);

    const labels = map.queryRenderedFeatures({ layers: ['pm0:places_locality'] }).map((f) => f.properties['name:de']);
    const roads = map.queryRenderedFeatures({ layers: layers.filter((l) => l['source-layer'] === 'roads' && l.type === 'line').map((l) => l.id) })
      .map((f) => f.properties.kind);

    // Colours of the drawn map, coarsely binned.
    const { data } = qvKarte.pixels(map);
    const bins = new Map();
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] >> 3) * 1024 + (data[i + 1] >> 3) * 32 + (data[i + 2] >> 3);
      bins.set(key, (bins.get(key) || 0) + 1);
    }
    const pixels = data.length / 4;
    const commonest = Math.max(...bins.values()) / pixels;
    const white = [...bins].filter(([k]) => k === 31 * 1024 + 31 * 32 + 31).reduce((s, [, n]) => s + n, 0) / pixels;
    return { url: paket.url, mapErrors, labels, roads, colours: bins.size, commonest, white };
  }, { server: demo.origin, view: VIEW });

  await keepScreen(page, 'karten-paket');

  assert.equal(result.url, `${demo.origin}/karten/testgebiet.pmtiles`);
  assert.deepEqual(result.mapErrors, []);
  assert.deepEqual(fehlerZeilen(errors).filter((e) => !/Failed to load resource|status of 40[13]/.test(e)), []);
  // German town names: Freiburg under its German name, and the villages around it.
  assert.ok(result.labels.includes('Freiburg im Breisgau'), JSON.stringify(result.labels));
  assert.ok(result.labels.length >= 5, JSON.stringify(result.labels));
  for (const kind of ['highway', 'major_road', 'minor_road']) assert.ok(result.roads.includes(kind), `${kind} drawn`);
  // Not one flat colour: land, roads (white), labels and their halos.
  assert.ok(result.colours > 30, `${result.colours} colours`);
  assert.ok(result.commonest < 0.99, `commonest colour covers ${result.commonest}`);
  assert.ok(result.white > 0.0005, `white road pixels ${result.white}`);

  // The archive was read in byte ranges of the package file.
  const reads = (await demo.log()).filter((e) => e.path === '/karten/testgebiet.pmtiles');
  assert.ok(reads.length >= 2, `${reads.length} reads`);
  assert.ok(reads.every((e) => /^bytes=\d+-\d+$/.test(e.headers.range)), JSON.stringify(reads.map((e) => e.headers.range)));
});

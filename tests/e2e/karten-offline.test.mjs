// The offline style of QvKarten in Chromium: its structure for one and two packages, and the map
// drawn by MapLibre from the "Testgebiet" package stored in the indexed database while every
// request to the servers is cut, with German labels from the packed glyphs. A package replaced by
// another archive under the same id is drawn from the new archive. Screenshots are kept in the
// build folder (test-screens/karten-offline*.png) for a look by eye.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fehlerZeilen, bibliothekenGeladen } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen, openMapPage } from './lib/karte.mjs';
import { kartenWelt } from './lib/kartenwelt.mjs';

const VIEW = { width: 960, height: 640 };
const welt = kartenWelt([{ id: 'testgebiet', name: 'Testgebiet', demo: 'testgebiet' }]);
after(() => welt.entfernen());

const suite = browserSuite({ timeout: 120_000, contextOptions: { viewport: VIEW, deviceScaleFactor: 1 } });
const demo = demoServerSuite({ world: welt.dir });

const OSM = '<a href="https://www.openstreetmap.org/copyright" target="_blank" rel="noopener noreferrer">© OpenStreetMap-Mitwirkende</a>';
const PROTOMAPS = '<a href="https://protomaps.com" target="_blank" rel="noopener noreferrer">Protomaps</a>';

test('the style: version 8, own glyphs, one source per package, the background first and alone, layers package by package', async () => {
  for (const dunkel of [false, true]) {
    await suite.context.close();
    suite.context = await suite.browser.newContext({ colorScheme: dunkel ? 'dark' : 'light' });
    const page = await suite.context.newPage();
    await page.goto(suite.server.url('/'));
    await bibliothekenGeladen(page);
    const r = await page.evaluate(async () => {
      const basis = 'http://quarvel.localhost/';
      const eins = await QvKarten.stil([{ id: 'de', bytes: 100, version: '1' }], basis);
      const zwei = await QvKarten.stil([{ id: 'de', bytes: 100, version: '1' }, { id: 'at', bytes: 100, version: '1' }], basis);
      const generator = basemaps.layers('pm0', basemaps.namedFlavor('light'), { lang: 'de' });
      return { eins, zwei, generator };
    });
    const { eins, zwei, generator } = r;
    assert.deepEqual(Object.keys(eins).sort(), ['glyphs', 'layers', 'sources', 'version']);
    assert.equal(eins.version, 8);
    assert.equal(eins.glyphs, 'http://quarvel.localhost/fonts/{fontstack}/{range}.pbf');
    assert.deepEqual(eins.sources, { pm0: { type: 'vector', url: 'pmtiles://de', attribution: `${OSM} · ${PROTOMAPS}` } });
    assert.deepEqual(eins.layers[0], { id: 'grund', type: 'background', paint: { 'background-color': '#e9e6df' } });
    assert.equal(eins.layers.filter((l) => l.type === 'background').length, 1);
    // The generator's layers in its order, without its background, under new ids.
    const ohneGrund = generator.filter((l) => l.type !== 'background');
    assert.deepEqual(eins.layers.slice(1), ohneGrund.map((l) => ({ ...l, id: `pm0:${l.id}` })));
    assert.ok(eins.layers.some((l) => l.id === 'pm0:water') && eins.layers.some((l) => l.id === 'pm0:places_locality'));

    assert.deepEqual(Object.keys(zwei.sources), ['pm0', 'pm1']);
    assert.equal(zwei.sources.pm1.url, 'pmtiles://at');
    const ids = zwei.layers.map((l) => l.id);
    const letzteVon0 = ids.findLastIndex((id) => id.startsWith('pm0:'));
    const ersteVon1 = ids.findIndex((id) => id.startsWith('pm1:'));
    assert.ok(letzteVon0 < ersteVon1, 'every layer of pm1 above every layer of pm0');
    assert.equal(ids.length, 1 + 2 * ohneGrund.length);
    assert.ok(zwei.layers.slice(1).every((l) => l.source === l.id.slice(0, 3)));
  }
});

// Draws the stored packages with the offline style in a map over the page; what was drawn.
function zeichnen(page, kamera) {
  return page.evaluate(async ({ view, kamera }) => {
    const stil = await QvKarten.stil(await QvKarten.fertige(), new URL('./', location.href).href);
    const { map, errors } = qvKarte.open(view, { ...kamera, style: stil }, 'offline');
    await qvKarte.drawn(map);
    const labels = map.queryRenderedFeatures({ layers: ['pm0:places_locality'] }).map((f) => f.properties['name:de']);
    const roads = map.queryRenderedFeatures({ layers: stil.layers.filter((l) => l['source-layer'] === 'roads' && l.type === 'line').map((l) => l.id) }).length;
    const { data } = qvKarte.pixels(map);
    const farben = new Set();
    for (let i = 0; i < data.length; i += 4) farben.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return { errors, labels, roads, farben: farben.size };
  }, { view: VIEW, kamera });
}

async function laden(page) {
  return page.evaluate(async () => {
    const p = (await QvKarten.katalog()).pakete.find((e) => e.id === 'testgebiet');
    await QvKarten.laden(p, () => {}, { stop: false });
  });
}

test('with the servers cut off, the map is drawn from the stored Testgebiet package with German labels', async () => {
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  await openMapPage(page, suite.server);
  await laden(page);

  // From here on every request to the community server and the tile server fails.
  const abgewiesen = [];
  await suite.context.route(/^http:\/\/127\.0\.0\.1:/, (r) => { abgewiesen.push(r.request().url()); return r.abort('internetdisconnected'); });
  const vorher = (await demo.log()).length;
  const glyphen = [];
  page.on('response', (a) => { if (a.url().includes('/fonts/')) glyphen.push([decodeURIComponent(new URL(a.url()).pathname), a.status()]); });

  const r = await zeichnen(page, { center: [7.85, 47.99], zoom: 11 });
  await keepScreen(page, 'karten-offline');
  assert.deepEqual(r.errors, []);
  assert.ok(r.labels.includes('Freiburg im Breisgau'), JSON.stringify(r.labels));
  assert.ok(r.labels.length >= 5, JSON.stringify(r.labels));
  assert.ok(r.roads > 10, `${r.roads} road features`);
  assert.ok(r.farben > 30, `${r.farben} colours`);
  assert.deepEqual(abgewiesen, []);
  assert.equal((await demo.log()).length, vorher);
  assert.ok(glyphen.some(([p, s]) => p === '/fonts/Noto Sans Regular/0-255.pbf' && s === 200), JSON.stringify(glyphen));
  assert.deepEqual(fehlerZeilen(fehler), []);
});

test('a package stored anew under the same id (another version) is read through a new reader', async () => {
  const page = await suite.context.newPage();
  await openMapPage(page, suite.server);
  await laden(page);
  const freiburg = await zeichnen(page, { center: [7.85, 47.99], zoom: 10 });
  assert.ok(freiburg.labels.includes('Freiburg im Breisgau'), JSON.stringify(freiburg.labels));

  // The same id now holds the Swiss archive: another header, other directories, other tiles.
  try {
    welt.katalog({ testgebiet: { version: '2', demo: 'schweiz' } });
    await laden(page);
    const zuerich = await zeichnen(page, { center: [8.54, 47.37], zoom: 10 });
    await keepScreen(page, 'karten-offline-neu');
    assert.deepEqual(zuerich.errors, []);
    assert.ok(zuerich.labels.includes('Zürich'), JSON.stringify(zuerich.labels));
    assert.ok(!zuerich.labels.includes('Freiburg im Breisgau'));
  } finally {
    welt.katalog({ testgebiet: { version: '1', demo: 'testgebiet' } });
  }
});

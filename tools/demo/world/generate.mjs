// Builds the demo world into one folder (the build's world/ folder): the road network, the
// community's places, the gazetteer, land and borders for raster tiles, and the offline map
// packages with their catalogue. Deterministic: the same inputs give the same bytes.
//
//   node tools/demo/world/generate.mjs --out DIR [--pakete id,id]
//
// --pakete limits the map packages built (the other files are always written); the catalogue
// then lists only those.
import { mkdirSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { landRaster } from './geo.mjs';
import { buildGazetteer, buildPlaces, typeKeys } from './places.mjs';
import { buildFahrt } from './fahrt.mjs';
import { writePmtiles } from './pmtiles-writer.mjs';
import { buildRoads, TESTGEBIET } from './roads.mjs';
import { borders, land, towns, umland } from './sources.mjs';
import { VECTOR_LAYERS, groupKey, layers, tiler, tilesOf } from './tiles.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// The version of every package; raise it when the generated maps change.
export const VERSION = '2026-12-01';
// The largest package goes one zoom level deeper, for more detail when zoomed in.
export const PAKETE = [
  { id: 'deutschland', name: 'Deutschland', bbox: [5.8, 47.2, 15.1, 55.1], maxZoom: 13 },
  { id: 'oesterreich', name: 'Österreich', bbox: [9.5, 46.3, 17.2, 49.1], maxZoom: 12 },
  { id: 'schweiz', name: 'Schweiz', bbox: [5.9, 45.8, 10.5, 47.85], maxZoom: 12 },
  { id: 'testgebiet', name: 'Testgebiet', bbox: TESTGEBIET, maxZoom: 12 },
];
const ATTRIBUTION = 'Natural Earth (gemeinfrei); GeoNames (CC BY 4.0); Straßen: Demo-Netz';

function args(argv) {
  const o = { out: null, pakete: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--out') o.out = argv[++i];
    else if (argv[i] === '--pakete') o.pakete = argv[++i].split(',');
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!o.out) throw new Error('usage: generate.mjs --out DIR [--pakete id,id]');
  return o;
}

// Writes through a temporary file, so that an interrupted build leaves no half file behind.
function write(file, data) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(`${file}.tmp`, data);
  renameSync(`${file}.tmp`, file);
}
const json = (value) => `${JSON.stringify(value)}\n`;

function main() {
  const o = args(process.argv.slice(2));
  const started = Date.now();
  const step = (what) => console.log(`world: ${what} (${((Date.now() - started) / 1000).toFixed(1)} s)`);

  const alle = towns();
  const landPolygone = land();
  const grenzen = borders();
  step(`${alle.length} towns, ${landPolygone.length} land polygons`);

  const strassen = buildRoads(alle, landPolygone);
  write(path.join(o.out, 'strassen.json'), json({ knoten: strassen.knoten, kanten: strassen.kanten }));
  step(`${strassen.knoten.length} junctions, ${strassen.kanten.length} roads`);
  const fahrt = buildFahrt(strassen, strassen.orte);
  write(path.join(o.out, 'fahrt.json'), json(fahrt));
  step(`drive ${fahrt.von} – ${fahrt.nach}: ${(fahrt.laenge_m / 1000).toFixed(1)} km`);

  const onLand = landRaster(landPolygone);
  const orte = buildPlaces(strassen.orte.filter(Boolean), typeKeys(), onLand);
  write(path.join(o.out, 'orte.json'), json(orte));
  write(path.join(o.out, 'gazetteer.json'), json(buildGazetteer(alle)));
  write(path.join(o.out, 'land.geojson'), json({ type: 'FeatureCollection', features: [...landPolygone, ...umland()].map((rings) =>
    ({ type: 'Feature', properties: {}, geometry: { type: 'Polygon', coordinates: rings } })) }));
  write(path.join(o.out, 'grenzen.geojson'), json({ type: 'FeatureCollection', features: grenzen.map((g) =>
    ({ type: 'Feature', properties: { land_a: g.land_a, land_b: g.land_b }, geometry: { type: 'MultiLineString', coordinates: g.lines } })) }));
  step(`${orte.length} places, gazetteer, land and borders`);

  // Every tile any package needs, made once, in the order the tiler works best in.
  const pakete = PAKETE.filter((p) => !o.pakete || o.pakete.includes(p.id));
  const tile = tiler(layers({ land: landPolygone, borders: grenzen, towns: alle, roads: strassen }));
  const needed = new Map();
  for (const p of pakete) for (const t of tilesOf(p.bbox, p.maxZoom)) needed.set(`${t.z}/${t.x}/${t.y}`, t);
  const order = [...needed.values()].map((t) => [groupKey(t), t]).sort(([a], [b]) => {
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return a[i] - b[i];
    return 0;
  });
  const cache = new Map();
  for (const [, t] of order) cache.set(`${t.z}/${t.x}/${t.y}`, tile(t.z, t.x, t.y));
  step(`${cache.size} tiles`);

  const katalog = [];
  for (const p of pakete) {
    const tiles = [];
    for (const { z, x, y } of tilesOf(p.bbox, p.maxZoom)) {
      const data = cache.get(`${z}/${x}/${y}`);
      if (data) tiles.push({ z, x, y, data });
    }
    const center = [(p.bbox[0] + p.bbox[2]) / 2, (p.bbox[1] + p.bbox[3]) / 2, p.id === 'testgebiet' ? 10 : 7];
    const archive = writePmtiles({
      tiles, bounds: p.bbox, center,
      metadata: {
        name: p.name, description: `Quarvel-Kartenpaket ${p.name} (Demo-Welt)`, attribution: ATTRIBUTION,
        version: VERSION, type: 'baselayer', format: 'pbf', vector_layers: VECTOR_LAYERS,
      },
    });
    write(path.join(o.out, 'karten', `${p.id}.pmtiles`), archive);
    katalog.push({ id: p.id, name: p.name, bytes: archive.length, version: VERSION, bbox: p.bbox, url: `/karten/${p.id}.pmtiles` });
    step(`package ${p.id}: ${tiles.length} tiles, ${(archive.length / 1048576).toFixed(1)} MiB`);
  }
  write(path.join(o.out, 'karten', 'index.json'), `${JSON.stringify({ pakete: katalog }, null, 2)}\n`);
  step('done');
}

main();

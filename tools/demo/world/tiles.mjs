// Vector tiles of the demo world in the layer schema the basemap style draws: `earth`, `water`,
// `boundaries`, `places` and `roads`, every named feature with `name` and `name:de`. Geometry is
// sliced with geojson-vt, encoded as MVT with vt-pbf and gzip-compressed.
import { gzipSync } from 'node:zlib';
import geojsonvt from 'geojson-vt';
import vtpbf from 'vt-pbf';
import { clipRing } from './geo.mjs';
import { RAHMEN } from './sources.mjs';
import { GEBIETE, LAENDER, LANDESNAMEN } from './names.mjs';

export const MAX_ZOOM = 13;
const EXTENT = 4096;

// How the demo road classes appear in the schema, and from which zoom level on.
const STRASSEN_ART = {
  autobahn: { kind: 'highway', kind_detail: 'motorway', min_zoom: 4 },
  bundesstrasse: { kind: 'major_road', kind_detail: 'primary', min_zoom: 6 },
  landstrasse: { kind: 'major_road', kind_detail: 'secondary', min_zoom: 8 },
  nebenstrasse: { kind: 'minor_road', kind_detail: 'unclassified', min_zoom: 10 },
  piste: { kind: 'path', kind_detail: 'track', min_zoom: 11 },
};

// Country labels: where, and from which zoom on.
const LAND_LABEL = {
  DE: [10.4, 51.1, 2], AT: [14.1, 47.6, 3], CH: [8.2, 46.8, 3], FR: [6.2, 47.4, 4], IT: [11.2, 45.8, 4],
  PL: [16.4, 52.6, 4], CZ: [15.3, 49.8, 3], NL: [6.2, 52.7, 4], BE: [5.7, 50.4, 5], LU: [6.1, 49.7, 6],
  DK: [9.2, 55.6, 4], SI: [14.8, 46.1, 5], HR: [15.9, 45.6, 5], HU: [17.2, 47.2, 5], SK: [17.3, 48.7, 5],
  LI: [9.55, 47.16, 7],
};
// Short forms of the areas, shown at low zoom.
const GEBIET_KURZ = {
  DE: { '01': 'BW', '02': 'BY', '03': 'HB', '04': 'HH', '05': 'HE', '06': 'NI', '07': 'NW', '08': 'RP', '09': 'SL',
    10: 'SH', 11: 'BB', 12: 'MV', 13: 'SN', 14: 'ST', 15: 'TH', 16: 'BE' },
  AT: { '01': 'Bgld.', '02': 'Ktn.', '03': 'NÖ', '04': 'OÖ', '05': 'Sbg.', '06': 'Stmk.', '07': 'T', '08': 'Vbg.', '09': 'W' },
};
const MEERE = [
  { name: 'Noordzee', de: 'Nordsee', at: [6.6, 54.3], min_zoom: 3 },
  { name: 'Østersøen', de: 'Ostsee', at: [13.0, 54.75], min_zoom: 3 },
  { name: 'Mare Adriatico', de: 'Adria', at: [13.0, 45.3], min_zoom: 4 },
];
const HAUPTSTAEDTE = new Set(['Berlin', 'Wien', 'Bern', 'Vaduz', 'Luxemburg', 'Prag', 'Laibach', 'Bratislava', 'Zagreb']);

function rank(einwohner) {
  const stufen = [[1e6, 14], [5e5, 13], [2e5, 12], [1e5, 11], [5e4, 10], [2e4, 9], [1e4, 8], [5e3, 7], [2e3, 6]];
  for (const [ab, r] of stufen) if (einwohner >= ab) return r;
  return 5;
}
function ortZoom(einwohner) {
  const stufen = [[1e6, 3], [5e5, 4], [2e5, 5], [1e5, 6], [5e4, 7], [2e4, 8], [1e4, 9], [5e3, 10], [2e3, 11]];
  for (const [ab, z] of stufen) if (einwohner >= ab) return z;
  return 12;
}

const feature = (geometry, properties) => ({ type: 'Feature', geometry, properties });
const named = (name, de) => (name || de ? { name: name || de, 'name:de': de || name } : {});

// The five layers as GeoJSON feature collections.
export function layers({ land, borders, towns, roads }) {
  const earth = land.map((rings) => feature({ type: 'Polygon', coordinates: rings }, { kind: 'earth' }));

  // The sea: the box the land was cut to, with the land cut out. The holes are cut a hair
  // (about 100 m) inside the box, so that no hole touches the outline.
  const [a, b, c, d] = RAHMEN;
  const frame = [[a, b], [c, b], [c, d], [a, d], [a, b]];
  const innen = [a + 0.001, b + 0.001, c - 0.001, d - 0.001];
  const holes = land.map((rings) => clipRing(rings[0], innen)).filter(Boolean).map((ring) => ring.slice().reverse());
  const water = [feature({ type: 'Polygon', coordinates: [frame, ...holes] }, { kind: 'ocean' })];
  for (const rings of land) {
    for (const hole of rings.slice(1)) water.push(feature({ type: 'Polygon', coordinates: [hole] }, { kind: 'lake' }));
  }
  for (const m of MEERE) water.push(feature({ type: 'Point', coordinates: m.at }, { kind: 'sea', ...named(m.name, m.de), min_zoom: m.min_zoom }));

  const boundaries = borders.map((g) => feature({ type: 'MultiLineString', coordinates: g.lines },
    { kind: 'country', kind_detail: 2, land_a: g.land_a, land_b: g.land_b }));

  const places = [];
  for (const [land, [lng, lat, z]] of Object.entries(LAND_LABEL)) {
    places.push(feature({ type: 'Point', coordinates: [lng, lat] },
      { kind: 'country', ...named(LANDESNAMEN[land], LAENDER[land].name), 'name:en': LAENDER[land].name, min_zoom: z, population_rank: z <= 3 ? 15 : 11, sort_key: z }));
  }
  // Areas: labelled at the population-weighted middle of their towns.
  const mitte = new Map();
  for (const t of towns) {
    if (!GEBIETE[t.land]?.[t.admin1]) continue;
    const key = `${t.land}:${t.admin1}`;
    const m = mitte.get(key) || { w: 0, x: 0, y: 0 };
    const w = Math.sqrt(t.einwohner);
    m.w += w; m.x += t.lng * w; m.y += t.lat * w;
    mitte.set(key, m);
  }
  for (const key of [...mitte.keys()].sort()) {
    const [land, code] = key.split(':');
    const m = mitte.get(key);
    const name = GEBIETE[land][code];
    const ref = land === 'CH' ? code : GEBIET_KURZ[land][code];
    places.push(feature({ type: 'Point', coordinates: [Math.round(m.x / m.w * 1e6) / 1e6, Math.round(m.y / m.w * 1e6) / 1e6] },
      { kind: 'region', ...named(name, name), ref, min_zoom: 5, sort_key: 5 }));
  }
  for (const t of towns) {
    const props = { kind: 'locality', ...named(t.name, t.deutsch), population: t.einwohner, population_rank: rank(t.einwohner), min_zoom: ortZoom(t.einwohner), sort_key: 20 - rank(t.einwohner) };
    if (HAUPTSTAEDTE.has(t.deutsch) && t.einwohner > 5000) props.capital = 'yes';
    places.push(feature({ type: 'Point', coordinates: [t.lng, t.lat] }, props));
  }

  const roadFeatures = roads.kanten.map((k) => {
    const art = STRASSEN_ART[k.klasse];
    const props = { kind: art.kind, kind_detail: art.kind_detail, min_zoom: art.min_zoom, ...named(k.name, k.name) };
    if (k.ref) {
      props.ref = k.ref;
      props.shield_text = k.ref.replace(' ', '');
      if (!k.name) Object.assign(props, named(k.ref, k.ref));
    }
    return feature({ type: 'LineString', coordinates: k.punkte }, props);
  });

  return { earth, water, boundaries, places, roads: roadFeatures };
}

const GRUPPE_Z = 8;

function bboxOf(geometry) {
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  const walk = (c) => {
    if (typeof c[0] === 'number') {
      b[0] = Math.min(b[0], c[0]); b[1] = Math.min(b[1], c[1]); b[2] = Math.max(b[2], c[0]); b[3] = Math.max(b[3], c[1]);
    } else c.forEach(walk);
  };
  walk(geometry.coordinates);
  return b;
}

// The lng/lat box of tile z/x/y.
export function tileBox(z, x, y) {
  const n = 2 ** z;
  const lat = (yy) => (Math.atan(Math.sinh(Math.PI * (1 - (2 * yy) / n))) * 180) / Math.PI;
  return [(x / n) * 360 - 180, lat(y + 1), ((x + 1) / n) * 360 - 180, lat(y)];
}

// Slices the layers; `tile(z, x, y)` then gives the gzip-compressed MVT of a tile or null when no
// layer has anything there. Features carrying `min_zoom` appear from that zoom on.
// Tiles up to zoom 7 come from one slicer over everything; deeper tiles from a slicer over the
// features of their zoom-8 ancestor, made afresh when the ancestor changes: ask for tiles grouped
// by that ancestor (`groupKey`) to keep memory small. The tiles are the same either way.
export function tiler(collections) {
  const options = { maxZoom: MAX_ZOOM, extent: EXTENT, buffer: 64, tolerance: 3 };
  const withBox = Object.entries(collections).map(([name, features]) => [name, features.map((f) => ({ f, box: bboxOf(f.geometry) }))]);
  const slice = (entries, indexMaxZoom) => entries.map(([name, list]) =>
    [name, geojsonvt({ type: 'FeatureCollection', features: list.map((e) => e.f) }, { ...options, indexMaxZoom })]);
  const top = slice(withBox, GRUPPE_Z - 1);
  let group = { key: null, indexes: null };

  function indexesFor(z, x, y) {
    if (z < GRUPPE_Z) return top;
    const s = 2 ** (z - GRUPPE_Z);
    const [gx, gy] = [Math.floor(x / s), Math.floor(y / s)];
    const key = `${gx}/${gy}`;
    if (group.key !== key) {
      const [a, b, c, d] = tileBox(GRUPPE_Z, gx, gy);
      const m = (c - a) * 0.05;
      const near = withBox.map(([name, list]) => [name, list.filter(({ box }) => box[0] <= c + m && box[2] >= a - m && box[1] <= d + m && box[3] >= b - m)]);
      group = { key, indexes: slice(near, 0) };
    }
    return group.indexes;
  }

  return function tile(z, x, y) {
    const out = {};
    for (const [name, index] of indexesFor(z, x, y)) {
      const t = index.getTile(z, x, y);
      if (!t) continue;
      const features = t.features.filter((f) => !(f.tags.min_zoom > z));
      if (features.length) out[name] = { ...t, features };
    }
    if (!Object.keys(out).length) return null;
    return gzipSync(vtpbf.fromGeojsonVt(out, { version: 2, extent: EXTENT }), { level: 9 });
  };
}

// The order in which to ask a tiler for tiles: by zoom-8 ancestor, then zoom, x, y.
export function groupKey({ z, x, y }) {
  if (z < GRUPPE_Z) return [-1, -1, z, x, y];
  const s = 2 ** (z - GRUPPE_Z);
  return [Math.floor(x / s), Math.floor(y / s), z, x, y];
}

// The tiles z/x/y of zoom levels 0 to maxZoom that touch the box.
export function tilesOf([minLng, minLat, maxLng, maxLat], maxZoom = MAX_ZOOM) {
  const out = [];
  const lat2y = (lat, n) => Math.floor((1 - Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360)) / Math.PI) / 2 * n);
  for (let z = 0; z <= maxZoom; z++) {
    const n = 2 ** z;
    const x0 = Math.max(0, Math.floor(((minLng + 180) / 360) * n));
    const x1 = Math.min(n - 1, Math.floor(((maxLng + 180) / 360) * n));
    const y0 = Math.max(0, lat2y(maxLat, n));
    const y1 = Math.min(n - 1, lat2y(minLat, n));
    for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) out.push({ z, x, y });
  }
  return out;
}

// vector_layers of the archives' metadata.
export const VECTOR_LAYERS = [
  { id: 'earth', fields: { kind: 'String' } },
  { id: 'water', fields: { kind: 'String', name: 'String', 'name:de': 'String', min_zoom: 'Number' } },
  { id: 'boundaries', fields: { kind: 'String', kind_detail: 'Number', land_a: 'String', land_b: 'String' } },
  { id: 'places', fields: { kind: 'String', name: 'String', 'name:de': 'String', 'name:en': 'String', ref: 'String', population: 'Number', population_rank: 'Number', min_zoom: 'Number', sort_key: 'Number', capital: 'String' } },
  { id: 'roads', fields: { kind: 'String', kind_detail: 'String', name: 'String', 'name:de': 'String', ref: 'String', shield_text: 'String', min_zoom: 'Number' } },
].map((l) => ({ ...l, minzoom: 0, maxzoom: MAX_ZOOM }));

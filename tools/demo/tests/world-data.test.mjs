// The demo world's data files as the demo server reads them: a connected, crossing-free road
// network with its classes and numbers, the community's places over the marker catalogue, the
// gazetteer with German display names, land and borders, and the package catalogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { lineMetres, segmentsCross, toKm } from '../world/geo.mjs';
import { typeKeys } from '../world/places.mjs';
import { worldDir } from './lib/welt.mjs';
import { sourceDir } from '../../../tests/lib/ordner.mjs';

const lesen = (name) => JSON.parse(readFileSync(path.join(worldDir, name), 'utf8'));
const REGION = [5.5, 45.5, 17.5, 55.2];
const inRegion = ([lng, lat], m = 0) => lng >= REGION[0] - m && lng <= REGION[2] + m && lat >= REGION[1] - m && lat <= REGION[3] + m;
const sechsStellen = (v) => Math.round(v * 1e6) / 1e6 === v;

test('road network: junctions, classes, numbers and geometry as the contract says', () => {
  const { knoten, kanten } = lesen('strassen.json');
  assert.ok(knoten.length > 2000 && knoten.length < 10000, `${knoten.length} junctions`);
  const klassen = {};
  for (const k of kanten) {
    assert.deepEqual(Object.keys(k), ['a', 'b', 'klasse', 'ref', 'name', 'laenge_m', 'punkte']);
    assert.ok(k.a < k.b && k.b < knoten.length, `${k.a}-${k.b}`);
    assert.deepEqual(k.punkte[0], knoten[k.a]);
    assert.deepEqual(k.punkte.at(-1), knoten[k.b]);
    assert.ok(k.punkte.every((p) => inRegion(p, 0.2) && sechsStellen(p[0]) && sechsStellen(p[1])));
    assert.ok(Math.abs(lineMetres(k.punkte) - k.laenge_m) < 1, `${k.laenge_m}`);
    klassen[k.klasse] = (klassen[k.klasse] || 0) + 1;
    const muster = { autobahn: /^A \d+$/, bundesstrasse: /^B \d+$/, landstrasse: /^L \d+$/, nebenstrasse: /^$/, piste: /^$/ }[k.klasse];
    assert.match(k.ref, muster, `${k.klasse} ${k.ref}`);
  }
  assert.deepEqual(Object.keys(klassen).sort(), ['autobahn', 'bundesstrasse', 'landstrasse', 'nebenstrasse', 'piste']);
  for (const n of Object.values(klassen)) assert.ok(n > 100);
  assert.ok(kanten.some((k) => k.klasse === 'landstrasse' && /er Straße$/.test(k.name)));
  assert.ok(kanten.some((k) => k.klasse === 'piste' && k.name) && kanten.some((k) => k.klasse === 'piste' && !k.name));
});

// Connected over all roads, and also without the unpaved tracks except for the track ends.
test('road network is connected, and every town junction is reachable without tracks', () => {
  const { knoten, kanten } = lesen('strassen.json');
  const reach = (ohnePisten) => {
    const adj = knoten.map(() => []);
    for (const k of kanten) {
      if (ohnePisten && k.klasse === 'piste') continue;
      adj[k.a].push(k.b);
      adj[k.b].push(k.a);
    }
    const seen = new Uint8Array(knoten.length);
    const stack = [0];
    seen[0] = 1;
    while (stack.length) for (const v of adj[stack.pop()]) if (!seen[v]) { seen[v] = 1; stack.push(v); }
    return seen;
  };
  assert.ok(reach(false).every(Boolean), 'every junction reachable');
  const gepflastert = reach(true);
  const nurPiste = new Set(kanten.filter((k) => k.klasse === 'piste').map((k) => k.b));
  for (const k of kanten) if (k.klasse !== 'piste') nurPiste.delete(k.a), nurPiste.delete(k.b);
  knoten.forEach((_, i) => assert.ok(gepflastert[i] || nurPiste.has(i), `junction ${i} only by track`));
});

test('no two roads cross (they meet only at junctions)', () => {
  const { kanten } = lesen('strassen.json');
  const cell = 2;
  const grid = new Map();
  const segs = [];
  kanten.forEach((k, e) => {
    const pts = k.punkte.map(toKm);
    for (let i = 1; i < pts.length; i++) {
      const s = segs.length;
      segs.push([pts[i - 1], pts[i], e]);
      const [a, b] = [pts[i - 1], pts[i]];
      for (let x = Math.floor(Math.min(a[0], b[0]) / cell); x <= Math.floor(Math.max(a[0], b[0]) / cell); x++) {
        for (let y = Math.floor(Math.min(a[1], b[1]) / cell); y <= Math.floor(Math.max(a[1], b[1]) / cell); y++) {
          const key = x * 100003 + y;
          if (!grid.has(key)) grid.set(key, []);
          grid.get(key).push(s);
        }
      }
    }
  });
  let crossings = 0;
  for (const list of grid.values()) {
    for (let i = 0; i < list.length; i++) for (let j = i + 1; j < list.length; j++) {
      const [a, b, e] = segs[list[i]];
      const [c, d, f] = segs[list[j]];
      if (e !== f && segmentsCross(a, b, c, d)) crossings++;
    }
  }
  assert.equal(crossings, 0);
});

test('places: stable sorted ids, catalogue types with a few unknown ones, some without name', () => {
  const orte = lesen('orte.json');
  const typen = new Set(typeKeys());
  assert.equal(typen.size, 39);
  assert.ok(orte.length >= 2000 && orte.length <= 5000, `${orte.length} places`);
  orte.forEach((o, i) => {
    assert.deepEqual(Object.keys(o), ['id', 'typ', 'name', 'lat', 'lng']);
    if (i > 0) assert.ok(o.id > orte[i - 1].id);
    assert.ok(inRegion([o.lng, o.lat], 0.2));
  });
  const benutzt = new Set(orte.map((o) => o.typ));
  for (const t of typen) assert.ok(benutzt.has(t), `type ${t} used`);
  const fremd = orte.filter((o) => !typen.has(o.typ));
  assert.ok(fremd.length > 0 && fremd.length < orte.length / 20, `${fremd.length} unknown types`);
  const ohneName = orte.filter((o) => o.name === '').length;
  assert.ok(ohneName > 0 && ohneName < orte.length / 10, `${ohneName} without name`);
});

test('gazetteer: German names and display names, largest town first', () => {
  const g = lesen('gazetteer.json');
  for (let i = 1; i < g.length; i++) assert.ok(g[i].einwohner <= g[i - 1].einwohner);
  const finde = (name) => g.find((t) => t.name === name);
  assert.deepEqual(finde('Freiburg im Breisgau'), {
    name: 'Freiburg im Breisgau', anzeige: 'Freiburg im Breisgau, Baden-Württemberg, Deutschland',
    lat: 47.9959, lng: 7.85222, einwohner: 215966, land: 'DE',
  });
  const cases = [
    ['München', 'München, Bayern, Deutschland'], ['Wien', 'Wien, Österreich'], ['Berlin', 'Berlin, Deutschland'],
    ['Zürich', 'Zürich, Schweiz'], ['Winterthur', 'Winterthur, Zürich, Schweiz'], ['Genf', 'Genf, Schweiz'], ['Innsbruck', 'Innsbruck, Tirol, Österreich'],
    ['Straßburg', 'Straßburg, Frankreich'], ['Vaduz', 'Vaduz, Liechtenstein'],
  ];
  for (const [name, anzeige] of cases) assert.equal(finde(name)?.anzeige, anzeige, name);
  assert.equal(finde('Munich'), undefined);
  assert.ok(g.every((t) => inRegion([t.lng, t.lat]) && t.anzeige.startsWith(`${t.name}, `)));
});

test('land and borders for the raster tiles', () => {
  const land = lesen('land.geojson');
  assert.equal(land.type, 'FeatureCollection');
  assert.ok(land.features.length > 10 && land.features.every((f) => f.geometry.type === 'Polygon'));
  const grenzen = lesen('grenzen.geojson');
  const paare = grenzen.features.map((f) => `${f.properties.land_a}-${f.properties.land_b}`);
  for (const p of ['AT-CH', 'AT-DE', 'CH-DE', 'DE-FR', 'CH-LI', 'AT-IT']) assert.ok(paare.includes(p), p);
  assert.ok(grenzen.features.every((f) => f.geometry.type === 'MultiLineString' && f.properties.land_a < f.properties.land_b));
});

test('package catalogue: paths, exact sizes, one version, Deutschland above one 8 MiB piece', () => {
  const { pakete } = lesen('karten/index.json');
  assert.deepEqual(pakete.map((p) => p.id), ['deutschland', 'oesterreich', 'schweiz', 'testgebiet']);
  assert.deepEqual(pakete.map((p) => p.name), ['Deutschland', 'Österreich', 'Schweiz', 'Testgebiet']);
  for (const p of pakete) {
    assert.deepEqual(Object.keys(p), ['id', 'name', 'bytes', 'version', 'bbox', 'url']);
    assert.equal(p.url, `/karten/${p.id}.pmtiles`);
    assert.equal(p.bytes, statSync(path.join(worldDir, p.url)).size);
    assert.equal(p.version, pakete[0].version);
    assert.ok(p.bbox[0] < p.bbox[2] && p.bbox[1] < p.bbox[3]);
  }
  const STUECK = 8 * 1024 * 1024;
  assert.ok(pakete[0].bytes > 2 * STUECK, `Deutschland ${pakete[0].bytes} bytes`);
  assert.ok(pakete[3].bytes < STUECK, `Testgebiet ${pakete[3].bytes} bytes`);
});

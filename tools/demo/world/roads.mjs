// The demo road network: a relative neighbourhood graph over real towns (planar, connected),
// its edges drawn as gentle curves that never cross, classes from autobahn down to unpaved
// "piste" tracks, German road numbers and street names. Not a real road map.
import KDBush from 'kdbush';
import { fromKm, landRaster, lineMetres, roundPoint, segmentsCross, toKm } from './geo.mjs';
import { zufall } from './random.mjs';
import { DACH } from './sources.mjs';

// Towns that become junctions: in Germany, Austria and Switzerland from this size, beyond their
// borders only larger towns; in the test area (Freiburg and the Black Forest) villages too.
const MIN_EINWOHNER_DACH = 3000;
const MIN_EINWOHNER_NACHBAR = 25000;
export const TESTGEBIET = [7.5, 47.75, 8.35, 48.2];
const MIN_EINWOHNER_TESTGEBIET = 1000;
const NACHBARN = 24;           // candidate neighbours per town for the neighbourhood graph
const PUNKT_ABSTAND_KM = 0.25; // spacing of the points along a road
const DORF = 8000;             // below this a town counts as a village (tracks begin there)

const inBox = (t, [a, b, c, d]) => t.lng >= a && t.lng <= c && t.lat >= b && t.lat <= d;

function chooseTowns(towns, onLand) {
  const chosen = towns.filter((t) =>
    (DACH.has(t.land) ? t.einwohner >= MIN_EINWOHNER_DACH : t.einwohner >= MIN_EINWOHNER_NACHBAR) ||
    (inBox(t, TESTGEBIET) && t.einwohner >= MIN_EINWOHNER_TESTGEBIET));
  // Largest first, so that of two towns closer than 700 m the larger one stays.
  chosen.sort((a, b) => b.einwohner - a.einwohner || a.id - b.id);
  const kept = [];
  const grid = new Map();
  const cellOf = (p) => `${Math.floor(p[0])},${Math.floor(p[1])}`;
  for (const t of chosen) {
    const p = toKm([t.lng, t.lat]);
    if (!onLand([t.lng, t.lat])) continue;
    let near = false;
    for (let dx = -1; dx <= 1 && !near; dx++) {
      for (let dy = -1; dy <= 1 && !near; dy++) {
        for (const q of grid.get(`${Math.floor(p[0]) + dx},${Math.floor(p[1]) + dy}`) || []) {
          if (Math.hypot(p[0] - q[0], p[1] - q[1]) < 0.7) near = true;
        }
      }
    }
    if (near) continue;
    const c = cellOf(p);
    if (!grid.has(c)) grid.set(c, []);
    grid.get(c).push(p);
    kept.push(t);
  }
  return kept.sort((a, b) => a.id - b.id);
}

const dist = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1]);

// Neighbourhood graph over points in the km plane, planar either way. Gabriel graph: p–q is an
// edge when no third point lies in the circle over p–q; relative neighbourhood graph (sparser):
// when no third point is closer to both. Candidates are each point's nearest neighbours; every
// point that could block p–q is closer to p than q and so among them: each tested pair is decided
// exactly. Returns [[i, j], ...] with i < j, sorted.
export function neighbourhoodGraph(points, { k = NACHBARN, gabriel = false } = {}) {
  const index = new KDBush(points.length);
  for (const [x, y] of points) index.add(x, y);
  index.finish();
  const edges = new Set();
  points.forEach((p, i) => {
    let r = 10;
    let ids = index.within(p[0], p[1], r);
    while (ids.length <= k && ids.length < points.length && r < 400) {
      r *= 1.6;
      ids = index.within(p[0], p[1], r);
    }
    const near = ids.filter((j) => j !== i).map((j) => [j, dist(p, points[j])]).sort((a, b) => a[1] - b[1] || a[0] - b[0]).slice(0, k);
    near.forEach(([j, d], n) => {
      for (let m = 0; m < n; m++) {
        const [r2, dr] = near[m];
        const dq = dist(points[j], points[r2]);
        if (gabriel ? dr * dr + dq * dq < d * d : dr < d && dq < d) return;
      }
      edges.add(i < j ? `${i},${j}` : `${j},${i}`);
    });
  });
  return [...edges].map((e) => e.split(',').map(Number)).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
}

// Union–find over n elements.
function unionFind(n) {
  const parent = Array.from({ length: n }, (_, i) => i);
  const find = (i) => {
    while (parent[i] !== i) i = parent[i] = parent[parent[i]];
    return i;
  };
  return { find, union: (a, b) => { const ra = find(a); const rb = find(b); if (ra === rb) return false; parent[Math.max(ra, rb)] = Math.min(ra, rb); return true; } };
}

// Shortest path from a to b over `adj` ({node: [[edge, other, length]]}): for every node reached,
// the edge it was reached by (-1 for a and for nodes not reached); [] when b cannot be reached.
export function shortestPath(adj, n, a, b) {
  const distTo = new Float64Array(n).fill(Infinity);
  const via = new Int32Array(n).fill(-1);
  distTo[a] = 0;
  const heap = [[0, a]];
  const push = (item) => {
    heap.push(item);
    let i = heap.length - 1;
    while (i > 0) {
      const p = (i - 1) >> 1;
      if (heap[p][0] <= heap[i][0]) break;
      [heap[p], heap[i]] = [heap[i], heap[p]];
      i = p;
    }
  };
  const pop = () => {
    const top = heap[0];
    const last = heap.pop();
    if (heap.length) {
      heap[0] = last;
      let i = 0;
      for (;;) {
        const l = 2 * i + 1, r = l + 1;
        let m = i;
        if (l < heap.length && heap[l][0] < heap[m][0]) m = l;
        if (r < heap.length && heap[r][0] < heap[m][0]) m = r;
        if (m === i) break;
        [heap[m], heap[i]] = [heap[i], heap[m]];
        i = m;
      }
    }
    return top;
  };
  while (heap.length) {
    const [d, u] = pop();
    if (d > distTo[u]) continue;
    if (u === b) break;
    for (const [e, v, len] of adj[u]) {
      if (d + len < distTo[v]) {
        distTo[v] = d + len;
        via[v] = e;
        push([d + len, v]);
      }
    }
  }
  if (!Number.isFinite(distTo[b])) return [];
  return via;
}

// Grid of road segments in the km plane, to keep the drawn network free of crossings.
function segmentGrid(cell = 2) {
  const grid = new Map();
  const lines = new Map(); // edge key → points (km)
  const cells = (a, b) => {
    const out = [];
    for (let i = Math.floor(Math.min(a[0], b[0]) / cell); i <= Math.floor(Math.max(a[0], b[0]) / cell); i++) {
      for (let j = Math.floor(Math.min(a[1], b[1]) / cell); j <= Math.floor(Math.max(a[1], b[1]) / cell); j++) out.push(i * 1000003 + j);
    }
    return out;
  };
  return {
    add(key, pts) {
      lines.set(key, pts);
      for (let s = 1; s < pts.length; s++) {
        for (const c of cells(pts[s - 1], pts[s])) {
          if (!grid.has(c)) grid.set(c, new Set());
          grid.get(c).add(key);
        }
      }
    },
    remove(key) {
      const pts = lines.get(key);
      if (!pts) return;
      for (let s = 1; s < pts.length; s++) for (const c of cells(pts[s - 1], pts[s])) grid.get(c)?.delete(key);
      lines.delete(key);
    },
    crosses(key, pts) {
      for (let s = 1; s < pts.length; s++) {
        const a = pts[s - 1], b = pts[s];
        for (const c of cells(a, b)) {
          for (const other of grid.get(c) || []) {
            if (other === key) continue;
            const o = lines.get(other);
            for (let t = 1; t < o.length; t++) if (segmentsCross(a, b, o[t - 1], o[t])) return true;
          }
        }
      }
      return false;
    },
  };
}

// Points of a gently curved road from p to q (km): a bow of height h1 and an S-wave of h2.
function curve(p, q, h1, h2) {
  const L = dist(p, q);
  const n = Math.max(2, Math.min(120, Math.ceil(L / PUNKT_ABSTAND_KM)));
  const nx = -(q[1] - p[1]) / L, ny = (q[0] - p[0]) / L;
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const t = i / n;
    const off = (h1 * Math.sin(Math.PI * t) + h2 * Math.sin(2 * Math.PI * t)) * L;
    pts.push([p[0] + (q[0] - p[0]) * t + nx * off, p[1] + (q[1] - p[1]) * t + ny * off]);
  }
  return pts;
}

const STRASSEN = ['Mühlenweg', 'Talstraße', 'Waldstraße', 'Am Sonnenhang', 'Kirchweg', 'Bergstraße', 'Lindenweg',
  'Hohlweg', 'Brunnenstraße', 'Wiesenweg', 'Dorfstraße', 'Am Bach', 'Steigstraße', 'Höhenweg', 'Kapellenweg',
  'Eichenweg', 'Am Weiher', 'Hofstraße', 'Schulstraße', 'Feldweg'];
const PISTEN = ['Holzabfuhrweg', 'Alter Postweg', 'Schotterweg', 'Forstweg', 'Hohlgasse', 'Kohlenweg', 'Viehtrieb',
  'Alte Römerstraße', 'Steinbruchweg', 'Grenzweg', 'Köhlerweg', 'Jägerpfad'];
export const FLUREN = ['Kapf', 'Eichberg', 'Hohe Warte', 'Rosskopf', 'Sonnenhalde', 'Lindenbühl', 'Mühlbach', 'Tannenwald',
  'Käppele', 'Hirschgrund', 'Bärental', 'Schlossberg', 'Kreuzbuck', 'Steinriegel', 'Wolfsgrube', 'Fuchsloch',
  'Schwarzenbach', 'Hochfirst', 'Birkenried', 'Moosbühl', 'Ochsenkopf', 'Ziegelhütte', 'Gaisberg', 'Heuberg'];

// "Freiburger" from "Freiburg im Breisgau": the adjective of the first word of a town's name.
export function adjektiv(name) {
  const w = name.split(/[\s(/,-]/)[0];
  if (w.length < 3 || !/^[A-ZÄÖÜ][a-zäöüß]+$/.test(w)) return '';
  return w.endsWith('e') ? `${w}r` : `${w}er`;
}

// Builds the network: {knoten: [[lng, lat]], kanten: [...], orte: [town per town node, null for
// track ends]}. `land` is the list of land polygons (for keeping roads off the sea).
export function buildRoads(towns, land) {
  const onLand = landRaster(land);
  const rnd = zufall('strassen');

  let nodes = chooseTowns(towns, onLand);
  let pts = nodes.map((t) => toKm([t.lng, t.lat]));
  // Edges over the sea are dropped (sampled every kilometre); islands left alone fall away.
  let edges = neighbourhoodGraph(pts, { gabriel: true }).filter(([i, j]) => {
    const L = dist(pts[i], pts[j]);
    for (let s = 1; s < L; s++) {
      const t = s / L;
      if (!onLand(fromKm([pts[i][0] + (pts[j][0] - pts[i][0]) * t, pts[i][1] + (pts[j][1] - pts[i][1]) * t]))) return false;
    }
    return true;
  });
  const uf = unionFind(nodes.length);
  for (const [i, j] of edges) uf.union(i, j);
  const size = new Map();
  nodes.forEach((_, i) => size.set(uf.find(i), (size.get(uf.find(i)) || 0) + 1));
  const main = [...size].sort((a, b) => b[1] - a[1] || a[0] - b[0])[0][0];
  const keep = nodes.map((_, i) => uf.find(i) === main);
  const newId = [];
  let n = 0;
  keep.forEach((k, i) => { newId[i] = k ? n++ : -1; });
  nodes = nodes.filter((_, i) => keep[i]);
  pts = pts.filter((_, i) => keep[i]);
  edges = edges.filter(([i]) => keep[i]).map(([i, j]) => [newId[i], newId[j]]);

  const kanten = edges.map(([a, b]) => ({ a, b, klasse: '', ref: '', name: '', len: dist(pts[a], pts[b]) }));
  const adj = nodes.map(() => []);
  kanten.forEach((k, e) => { adj[k.a].push([e, k.b, k.len]); adj[k.b].push([e, k.a, k.len]); });

  // The minimum spanning tree carries paved roads only, so that no town depends on a track.
  const tree = new Set();
  const ufTree = unionFind(nodes.length);
  [...kanten.keys()].sort((x, y) => kanten[x].len - kanten[y].len || x - y).forEach((e) => {
    if (ufTree.union(kanten[e].a, kanten[e].b)) tree.add(e);
  });

  // Autobahns join large cities, Bundesstraßen the towns between: shortest paths over the graph
  // between neighbours of a coarser neighbourhood graph, numbered in order of importance.
  const markPaths = (minEinwohner, maxKm, klasse, prefix) => {
    const big = nodes.map((t, i) => [t, i]).filter(([t]) => t.einwohner >= minEinwohner).map(([, i]) => i);
    const links = neighbourhoodGraph(big.map((i) => pts[i]), { k: 16 })
      .map(([x, y]) => [big[x], big[y]])
      .filter(([a, b]) => dist(pts[a], pts[b]) <= maxKm)
      .sort((x, y) => (nodes[y[0]].einwohner + nodes[y[1]].einwohner) - (nodes[x[0]].einwohner + nodes[x[1]].einwohner) || x[0] - y[0] || x[1] - y[1]);
    let nummer = 0;
    for (const [a, b] of links) {
      const via = shortestPath(adj, nodes.length, a, b);
      const path = [];
      for (let v = b; v !== a && via[v] >= 0;) {
        const e = via[v];
        path.push(e);
        v = kanten[e].a === v ? kanten[e].b : kanten[e].a;
      }
      const fresh = path.filter((e) => !kanten[e].klasse);
      if (!fresh.length) continue;
      nummer++;
      for (const e of fresh) Object.assign(kanten[e], { klasse, ref: `${prefix} ${nummer}` });
    }
  };
  markPaths(150000, 220, 'autobahn', 'A');
  markPaths(30000, 70, 'bundesstrasse', 'B');

  let landesNummer = 100;
  kanten.forEach((k, e) => {
    if (k.klasse) return;
    const [ta, tb] = [nodes[k.a], nodes[k.b]];
    const kleiner = Math.min(ta.einwohner, tb.einwohner);
    if (kleiner >= 6000 || (tree.has(e) && kleiner >= 4000 && k.len > 8)) {
      landesNummer += 1 + rnd.ganz(7);
      const ziel = ta.einwohner >= tb.einwohner ? ta : tb;
      const adj = adjektiv(ziel.deutsch);
      Object.assign(k, { klasse: 'landstrasse', ref: `L ${landesNummer}`, name: adj ? `${adj} Straße` : '' });
    } else if (!tree.has(e) && kleiner < DORF && k.len < 8 && rnd.next() < 0.5) {
      Object.assign(k, { klasse: 'piste', name: rnd.next() < 0.7 ? `${rnd.wahl(PISTEN)} ${rnd.wahl(FLUREN)}` : '' });
    } else {
      Object.assign(k, { klasse: 'nebenstrasse', name: rnd.next() < 0.8 ? rnd.wahl(STRASSEN) : '' });
    }
  });

  // Draw every edge as a gentle curve where that crosses nothing; straight edges of the graph
  // never cross, so the drawing stays planar at every step.
  const grid = segmentGrid();
  const lines = kanten.map((k) => [pts[k.a], pts[k.b]]);
  lines.forEach((l, e) => grid.add(e, l));
  kanten.forEach((k, e) => {
    const r = zufall(`kante:${nodes[k.a].id}:${nodes[k.b].id}`);
    const bow = (k.klasse === 'autobahn' ? 0.04 : 0.09) * r.zwischen(0.3, 1) * (r.next() < 0.5 ? -1 : 1);
    const wave = (k.klasse === 'autobahn' ? 0.01 : 0.035) * r.zwischen(-1, 1);
    for (const [h1, h2] of [[bow, wave], [bow / 2, 0], [-bow / 2, 0]]) {
      const c = curve(pts[k.a], pts[k.b], h1, h2);
      grid.remove(e);
      if (!grid.crosses(e, c)) {
        lines[e] = c;
        grid.add(e, c);
        return;
      }
      grid.add(e, lines[e]);
    }
    // Keep it straight but with the usual point spacing.
    grid.remove(e);
    lines[e] = curve(pts[k.a], pts[k.b], 0, 0);
    grid.add(e, lines[e]);
  });

  // Dead-end tracks from villages into the country around them, each ending at a junction of its own.
  const knoten = pts.map((p) => p);
  const orte = nodes.slice();
  nodes.forEach((t, i) => {
    if (t.einwohner >= DORF) return;
    const r = zufall(`piste:${t.id}`);
    if (r.next() > 0.5) return;
    for (let versuch = 0; versuch < 4; versuch++) {
      const w = r.zwischen(0, 2 * Math.PI);
      const L = r.zwischen(1.5, 5);
      const end = [pts[i][0] + Math.cos(w) * L, pts[i][1] + Math.sin(w) * L];
      if (!onLand(fromKm(end))) continue;
      const c = curve(pts[i], end, r.zwischen(-0.12, 0.12), r.zwischen(-0.04, 0.04));
      const e = kanten.length;
      if (grid.crosses(e, c)) continue;
      knoten.push(end);
      orte.push(null);
      kanten.push({ a: i, b: knoten.length - 1, klasse: 'piste', ref: '', name: r.next() < 0.8 ? `${r.wahl(PISTEN)} ${r.wahl(FLUREN)}` : '', len: L });
      lines.push(c);
      grid.add(e, c);
      break;
    }
  });

  const kantenOut = kanten.map((k, e) => {
    const punkte = lines[e].map((p) => roundPoint(fromKm(p)));
    punkte[0] = roundPoint(fromKm(knoten[k.a]));
    punkte[punkte.length - 1] = roundPoint(fromKm(knoten[k.b]));
    return { a: k.a, b: k.b, klasse: k.klasse, ref: k.ref, name: k.name, laenge_m: Math.round(lineMetres(punkte) * 10) / 10, punkte };
  });
  // Town nodes keep the town's own coordinates.
  const knotenOut = knoten.map((p, i) => (orte[i] ? [orte[i].lng, orte[i].lat] : roundPoint(fromKm(p))));
  for (const k of kantenOut) {
    k.punkte[0] = knotenOut[k.a];
    k.punkte[k.punkte.length - 1] = knotenOut[k.b];
  }
  return { knoten: knotenOut, kanten: kantenOut, orte };
}

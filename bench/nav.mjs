// Navigation core on a long route: nearest point with and without an index hint, the
// next-manoeuvre lookup of the guidance tick, and the manoeuvre list of the whole route.
// Run: node bench/nav.mjs [points]   (default 100000)
import { performance } from 'node:perf_hooks';
import { QvNavKern as N } from '../www/nav/kern.js';
import { windigeRoute as route } from './route.mjs';

const ANZAHL = Number(process.argv[2]) || 100000;

function messen(name, n, f) {
  for (let i = 0; i < Math.min(n, 50); i++) f(i); // warm-up
  const t0 = performance.now();
  for (let i = 0; i < n; i++) f(i);
  const ms = (performance.now() - t0) / n;
  console.log(`${name.padEnd(46)} ${ms < 1 ? (ms * 1000).toFixed(2) + ' µs' : ms.toFixed(2) + ' ms'} per call`);
  return ms;
}

const roh = route(ANZAHL);
let t0 = performance.now();
const pts = N.punkte(roh);
console.log(`punkte over ${ANZAHL} points`.padEnd(46), `${(performance.now() - t0).toFixed(1)} ms, route ${(pts[pts.length - 1].d / 1000).toFixed(1)} km`);

t0 = performance.now();
const man = N.manoever(pts);
const manMs = performance.now() - t0;
console.log(`manoever over the whole route`.padEnd(46), `${manMs.toFixed(1)} ms, ${man.length} manoeuvres`);

// Positions a few metres beside the route, moving along it as a trip would.
const positionen = Array.from({ length: 1000 }, (_, k) => {
  const p = pts[Math.floor((k + 0.5) * (ANZAHL - 1) / 1000)];
  return { lat: p.lat + 0.00003, lng: p.lng };
});
const hinweise = positionen.map((_, k) => Math.max(1, Math.floor((k + 0.5) * (ANZAHL - 1) / 1000) - 3));

const mitHinweis = messen('naechster with index hint', 20000, (i) => N.naechster(pts, positionen[i % 1000], hinweise[i % 1000]));
const ohne = messen('naechster without hint (whole route)', 200, (i) => N.naechster(pts, positionen[i % 1000], 0));
console.log(`ratio whole route / with hint`.padEnd(46), `${(ohne / mitHinweis).toFixed(0)}×`);

const fortschritte = positionen.map((p, k) => N.naechster(pts, p, hinweise[k]).progress);
messen('next manoeuvre: first with d ≥ progress − 15', 20000, (i) => {
  const pr = fortschritte[i % 1000];
  return man.find((m) => m.d >= pr - 15) || man[man.length - 1];
});
messen('one guidance tick (naechster + lookup)', 20000, (i) => {
  const n = N.naechster(pts, positionen[i % 1000], hinweise[i % 1000]);
  return man.find((m) => m.d >= n.progress - 15) || man[man.length - 1];
});

// Marker icon generator: markup produced per second for single-place markers (plain, with
// badge and rings), stage and calendar markers, and clusters, next to a bare string join of
// the same length as the floor of what concatenation can do.
// Run: node bench/karte-icons.mjs
import { performance } from 'node:perf_hooks';
import { KarteIcons as K } from '../www/karte-icons/icons.js';

// The generator reads the page language from this very global, as in a page (a separate vm
// context would slow every global lookup).
globalThis.document = { documentElement: { lang: 'de' } };
const arten = Object.keys(K.arten);
const gruppen = Object.keys(K.gruppen);

function messen(name, f, dauerMs = 1000) {
  for (let i = 0; i < 2000; i++) f(i); // warm-up
  let n = 0;
  let laenge = 0;
  const t0 = performance.now();
  let t = t0;
  while (t - t0 < dauerMs) {
    for (let k = 0; k < 500; k++, n++) laenge += f(n).length;
    t = performance.now();
  }
  const proSek = n / ((t - t0) / 1000);
  console.log(`${name.padEnd(40)} ${Math.round(proSek).toLocaleString('en').padStart(10)} /s  (${Math.round(laenge / n)} chars each)`);
  return proSek;
}

const marker = messen('marker(type)', (i) => K.marker(arten[i % 39]));
messen('marker(type, {nummer, ring})', (i) => K.marker(arten[i % 39], { nummer: i % 120, ring: ['wasser', 'strom', 'x'] }));
messen('etappe(n)', (i) => K.etappe(i % 120));
messen('kalender(date text)', (i) => K.kalender(`2025-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}`));
const cluster = messen('cluster(group, count)', (i) => K.cluster(gruppen[i % 6], (i * 37) % 20000));
const teile = K.marker('trail').match(/<[^>]*>/g);
const basis = messen('baseline: join of a marker\'s tags', () => teile.join(''));
console.log(`${'ratio baseline / marker'.padEnd(40)} ${(basis / marker).toFixed(1)}×`);
console.log(`${'ratio baseline / cluster'.padEnd(40)} ${(basis / cluster).toFixed(1)}×`);

// The demo drive: the shortest way over the paved demo roads from one town to another, with a
// speed for every piece, for the shell's simulated position source. It is the way the demo
// server's router takes too (shortest by length, no tracks), so a route to the end town from any
// point of the drive runs along the drive.
import { lineMetres, metres } from './geo.mjs';
import { shortestPath } from './roads.mjs';

// Two towns of the test area, about 25 km apart as the crow flies: Rhine plain, then up into the
// Black Forest.
export const VON = 'Freiburg im Breisgau';
export const NACH = 'Titisee-Neustadt';

// Usual speeds by road class (km/h); through towns and in curves it is slower.
const TEMPO = { autobahn: 120, bundesstrasse: 90, landstrasse: 80, nebenstrasse: 60 };
const ORTSDURCHFAHRT = { kmh: 50, metres: 600 };
const QUERBESCHLEUNIGUNG = 2.5; // m/s² a driver accepts in a curve
const MIN_KMH = 20;

const RAD = Math.PI / 180;
function bearing([lng1, lat1], [lng2, lat2]) {
  const y = Math.sin((lng2 - lng1) * RAD) * Math.cos(lat2 * RAD);
  const x = Math.cos(lat1 * RAD) * Math.sin(lat2 * RAD) - Math.sin(lat1 * RAD) * Math.cos(lat2 * RAD) * Math.cos((lng2 - lng1) * RAD);
  return Math.atan2(y, x);
}

// Speed a driver takes through the bend at point i of `punkte` (km/h): the bend's radius is
// about the neighbouring pieces' length over the turn angle.
function kurvenTempo(punkte, i) {
  if (i <= 0 || i >= punkte.length - 1) return Infinity;
  let turn = Math.abs(bearing(punkte[i], punkte[i + 1]) - bearing(punkte[i - 1], punkte[i]));
  if (turn > Math.PI) turn = 2 * Math.PI - turn;
  if (turn < 1e-6) return Infinity;
  const radius = (metres(punkte[i - 1], punkte[i]) + metres(punkte[i], punkte[i + 1])) / 2 / turn;
  return Math.sqrt(QUERBESCHLEUNIGUNG * radius) * 3.6;
}

// towns: the town of every junction (null for the ends of tracks), as buildRoads returns them.
// Returns {von, nach, laenge_m, punkte: [[lng, lat], ...], kmh: [speed of piece i→i+1, ...]}.
export function buildFahrt({ knoten, kanten }, towns, von = VON, nach = NACH) {
  const node = (name) => {
    const i = towns.findIndex((t) => t && t.deutsch === name);
    if (i < 0) throw new Error(`drive: no junction for ${name}`);
    return i;
  };
  const a = node(von), b = node(nach);
  const adj = knoten.map(() => []);
  kanten.forEach((k, e) => {
    if (k.klasse === 'piste') return;
    const len = lineMetres(k.punkte);
    adj[k.a].push([e, k.b, len]);
    adj[k.b].push([e, k.a, len]);
  });
  const via = shortestPath(adj, knoten.length, a, b);
  if (!via.length) throw new Error(`drive: no road from ${von} to ${nach}`);

  const wege = [];
  for (let v = b; v !== a;) {
    const e = via[v];
    wege.unshift(e);
    v = kanten[e].a === v ? kanten[e].b : kanten[e].a;
  }
  const punkte = [knoten[a]];
  const klasse = [];
  let at = a;
  for (const e of wege) {
    const k = kanten[e];
    const line = k.a === at ? k.punkte : [...k.punkte].reverse();
    for (const p of line.slice(1)) {
      punkte.push(p);
      klasse.push(k.klasse);
    }
    at = k.a === at ? k.b : k.a;
  }

  // The towns the drive passes through, its two ends included.
  const durchOrte = [knoten[a]];
  at = a;
  for (const e of wege) {
    at = kanten[e].a === at ? kanten[e].b : kanten[e].a;
    if (towns[at]) durchOrte.push(knoten[at]);
  }
  const imOrt = (p) => durchOrte.some((t) => metres(p, t) < ORTSDURCHFAHRT.metres);

  const kmh = klasse.map((c, i) => {
    let v = Math.min(TEMPO[c], kurvenTempo(punkte, i), kurvenTempo(punkte, i + 1));
    if (imOrt(punkte[i]) || imOrt(punkte[i + 1])) v = Math.min(v, ORTSDURCHFAHRT.kmh);
    return Math.round(Math.max(MIN_KMH, v));
  });
  return { von, nach, laenge_m: Math.round(lineMetres(punkte) * 10) / 10, punkte, kmh };
}

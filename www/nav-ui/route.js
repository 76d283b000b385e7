// The community server's navigation requests and the route record built from a list of points.
import { BASE } from '../app/bausteine.js';
import { K, nav } from './zustand.js';
import { L } from './texte.js';

export const TC = BASE + 'tarnholm-community/v1/';

// The route record {pts, laenge, man} of route points (at least one), titled in the current language.
export function routeAus(pts) {
  return { pts, laenge: pts[pts.length - 1].d, man: K.manoever(pts) };
}

export async function routeRechnen(von, nach) {
  const antwort = await nav.ctx.api(TC + 'route-calculate', {
    method: 'POST',
    body: { points: [{ lat: von.lat, lng: von.lng }, { lat: nach.lat, lng: nach.lng }], vehicle: 'tarnholm', difficulty: 3 },
  });
  const roh = antwort && Array.isArray(antwort.points) ? antwort.points : [];
  const pts = K.punkte(roh);
  if (pts.length < 2) throw new Error(L('Es gibt gerade keine Route dorthin.'));
  return routeAus(pts);
}

// A coordinate of a server answer: a number, or a text holding one; anything else is no number.
export function zahl(x) {
  if (typeof x === 'number') return x;
  if (typeof x === 'string' && x.trim() !== '') return Number(x);
  return NaN;
}

// A position with finite coordinates inside the valid ranges, or null.
export function position(lat, lng) {
  const p = { lat: zahl(lat), lng: zahl(lng) };
  const gilt = Number.isFinite(p.lat) && Number.isFinite(p.lng) && Math.abs(p.lat) <= 90 && Math.abs(p.lng) <= 180;
  return gilt ? p : null;
}

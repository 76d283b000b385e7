// The saved trip under "qv_navroute" (JSON {t, ziel: {lat, lng}, pts: [[lng, lat], ...]}), written
// while a trip runs so that it can be resumed after a restart within 6 hours.
import { K } from './zustand.js';
import { position } from './route.js';

const SCHLUESSEL = 'qv_navroute';
const GUELTIG_MS = 6 * 3600 * 1000;

const sechs = (x) => Math.round(x * 1000000) / 1000000;

// Failing writes are ignored: the trip runs on, it just cannot be resumed.
export function merken(ziel, pts) {
  try {
    localStorage.setItem(SCHLUESSEL, JSON.stringify({
      t: Date.now(),
      ziel: { lat: ziel.lat, lng: ziel.lng },
      pts: pts.map((p) => [sechs(p.lng), sechs(p.lat)]),
    }));
  } catch {
    // storage full or refused
  }
}

export function vergessen() {
  try {
    localStorage.removeItem(SCHLUESSEL);
  } catch {
    // nothing to do
  }
}

// The saved trip as {ziel, pts} with its route points, or null when it is absent, unreadable, saved
// 6 hours ago or more (or at a time still to come), or holds fewer than 2 usable points.
export function gespeicherteFahrt() {
  try {
    const g = JSON.parse(localStorage.getItem(SCHLUESSEL));
    if (!g || typeof g.t !== 'number' || !Array.isArray(g.pts)) return null;
    const alter = Date.now() - g.t;
    if (!(alter >= 0 && alter < GUELTIG_MS)) return null;
    const ziel = g.ziel && position(g.ziel.lat, g.ziel.lng);
    const pts = K.punkte(g.pts.filter(Array.isArray));
    return ziel && pts.length >= 2 ? { ziel, pts } : null;
  } catch {
    return null;
  }
}

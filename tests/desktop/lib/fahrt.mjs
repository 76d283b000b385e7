// The demo build's simulated drive (<build>/world/fahrt.json) seen from outside the window: the
// map asks the demo server for the pin tiles of what it shows, so a close-up along the drive shows
// up as pin tiles of level 9 and deeper that hold a point of the drive.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir } from './desktop.mjs';
import { anfragen } from '../../e2e/lib/sitzung.mjs';

export const fahrt = JSON.parse(readFileSync(path.join(buildDir, 'world', 'fahrt.json'), 'utf8'));

// The Web Mercator tile at level z that holds a point.
function kachel([lng, lat], z) {
  const n = 2 ** z;
  const phi = (lat * Math.PI) / 180;
  return `${z}/${Math.floor(((lng + 180) / 360) * n)}/${Math.floor(((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * n)}`;
}

// The pin tiles the demo server was asked for, as "z/x/y".
export async function pinKacheln(demo) {
  return (await anfragen(demo))
    .filter((a) => a.path === '/wp-json/qvp-poi/v1/pois/kacheln')
    .map((a) => {
      const q = new URLSearchParams(a.query);
      return `${q.get('z')}/${q.get('x')}/${q.get('y')}`;
    });
}

// Tiles of level 9 and deeper (a map zoomed in to 10.5 or more) that hold a point of the drive.
export function anDerFahrt(kacheln) {
  return kacheln.filter((k) => {
    const z = Number(k.split('/')[0]);
    return z >= 9 && fahrt.punkte.some((p) => kachel(p, z) === k);
  });
}

// ---- A trip in the window ---------------------------------------------------------------------
// In the 1280 × 800 window: the map button "Route" (right edge, 196 px above the tab bar), the
// destination field of the planner sheet at the bottom of the map as the sheet is laid out before
// a search (no saved trip), and "Los" under the info line once a route is found.
export const ROUTE_KNOPF = [1244, 529];
export const ZIELFELD = [640, 568];
export const LOS = [640, 628];
// The end town of the simulated drive (tools/world/README.md).
export const ZIEL = 'Titisee-Neustadt';

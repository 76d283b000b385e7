// The demo build's simulated drive (<build>/world/fahrt.json) seen from outside the window: the
// map asks the demo server for the pin tiles of what it shows, so a close-up along the drive shows
// up as pin tiles of level 9 and deeper that hold a point of the drive. And a trip along it, planned
// and started with the map tab's buttons, its guidance panel seen on the screen.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { click, flaechenFarben, screenshot, x } from './desktop.mjs';
import { buildDir } from '../../lib/ordner.mjs';
import { waitFor } from '../../lib/warten.mjs';
import { anfragen, TC } from '../../lib/sitzung.mjs';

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

// ---- A trip in the 1280 × 800 window ----------------------------------------------------------

// The end town of the simulated drive (tools/demo/world/README.md).
export const ZIEL = 'Titisee-Neustadt';
// The map button "Route" (right edge, 196 px above the tab bar), the destination field of the
// planner sheet at the bottom left of the map (456 px wide) as it is laid out before a search (no
// saved trip), and "Los" under the info line once a route is found.
export const ROUTE_KNOPF = [1244, 529];
export const ZIELFELD = [240, 568];
export const LOS = [240, 628];
// The mode button "Online"/"Offl." (76 px above the tab bar) and the three tabs.
export const MODUS_KNOPF = [1244, 649];
export const TAB = { karte: [213, 780], handbuch: [640, 780], konto: [1067, 780] };
// The top left of the map, where the guidance panel lies during a trip, and the middle of the planner sheet.
export const OBEN = [[12, 10, 456, 90], [16, 6]];
export const BLATT = [[12, 440, 456, 160], [16, 4]];
// The panel's text: distance, manoeuvre and the rest of the way.
const PANEL_TEXT = [100, 18, 360, 84];

const kanaele = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
// The share of samples that are nearly white, as the panels are; the map is darker.
export const hell = (f) => {
  const alle = [...f.values()].reduce((s, n) => s + n, 0);
  return [...f.entries()].filter(([c]) => kanaele(c).every((k) => k >= 0xf6)).reduce((s, [, n]) => s + n, 0) / alle;
};
// Whether any sample is dark, as text on a white field is.
export const dunkel = (f) => [...f.keys()].some((c) => kanaele(c).every((k) => k < 0x80));
// The route line's core colour (#ff7a00), give or take the edges' blending.
export const orange = (f) => [...f.keys()].filter((c) => {
  const [r, g, b] = kanaele(c);
  return r > 0xe0 && g > 0x60 && g < 0xa0 && b < 0x40;
}).length;

// The guidance panel is over the top of the map, and the planner sheet gone.
export async function panelDa(display) {
  return hell(await flaechenFarben(display, ...OBEN)) > 0.6 && hell(await flaechenFarben(display, ...BLATT)) < 0.5;
}

// What the panel's text shows, as a signature of its dark and light pixels: the map shining through
// the panel's translucent background does not change it, a changed distance does.
export async function panelText(display) {
  const [px, py, w, h] = PANEL_TEXT;
  return (await x('convert', ['x:root', '-crop', `${w}x${h}+${px}+${py}`, '+repage', '-colorspace', 'gray', '-threshold', '50%',
    '-format', '%#', 'info:'], display)).trim();
}

// Starts a trip to the drive's end town in a window just signed in: once the map tab asks for its
// pin tiles "Route" (following starts), once the camera is at the car the end town, the route, and
// "Los". `vorLos()` runs while the route line and "Los" are shown. With `panel` the guidance panel
// is part of it: none over the map before "Los", and it resolves once the panel shows; without, it
// resolves once "Los" is pressed. A failed step leaves the screen in `fehlerBild`, if given.
export async function fahrtStarten(display, id, demo, { vorLos = async () => {}, panel = true, fehlerBild } = {}) {
  try {
    await waitFor(() => pinKacheln(demo), 'the map tab');
    await click(display, id, ...ROUTE_KNOPF);
    // The planner needs a position: the camera at the car shows that the first fixes have come.
    await waitFor(async () => anDerFahrt(await pinKacheln(demo)), 'pin tiles of a close-up along the drive', 90000);
    await click(display, id, ...ZIELFELD);
    await x('xdotool', ['type', '--delay', '20', ZIEL], display);
    await x('xdotool', ['key', 'Return'], display);
    await waitFor(async () => (await anfragen(demo)).some((a) => a.method === 'POST' && a.path === TC + 'route-calculate'), 'the route request');
    // The line drawn means the search is through and "Los" is shown.
    await waitFor(async () => orange(await flaechenFarben(display, [0, 0, 1280, 740], [160, 92])) > 0, 'the route line');
    await vorLos();
    if (panel) assert.ok(hell(await flaechenFarben(display, ...OBEN)) < 0.6, 'no panel over the map before "Los"');
    await click(display, id, ...LOS);
    if (panel) await waitFor(() => panelDa(display), 'the guidance panel');
  } catch (e) {
    if (fehlerBild) await screenshot(display, fehlerBild);
    throw e;
  }
}

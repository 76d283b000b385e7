// The map tab in the real window with the demo build's simulated position source: "◎" follows the
// car on the built-in drive (<build>/world/fahrt.json), and the camera goes there and zooms in.
// Seen from outside through the pin tiles the demo server is asked for (the map asks for the
// tiles of what it shows) and the raster tiles its tile server draws.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import {
  buildDir, fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, click, waitFor, screenshot,
  UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { DEMO_KONTO, anfragen } from '../e2e/lib/sitzung.mjs';

const { xvfb, demo } = fensterMitDemoServer();
const fahrt = JSON.parse(readFileSync(path.join(buildDir, 'world', 'fahrt.json'), 'utf8'));

// "◎": the lowest of the round buttons, 12 px from the right and 16 px from the bottom of the view
// above the tab bar (50 px and its 1 px border), 48 px across.
const FOLGEN = [1280 - 12 - 24, 800 - 51 - 16 - 24];

// The Web Mercator tile at level z that holds a point.
function kachel([lng, lat], z) {
  const n = 2 ** z;
  const phi = (lat * Math.PI) / 180;
  return `${z}/${Math.floor(((lng + 180) / 360) * n)}/${Math.floor(((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * n)}`;
}

// The pin tiles the demo server was asked for, as "z/x/y".
async function pinKacheln() {
  return (await anfragen(demo))
    .filter((a) => a.path === '/wp-json/qvp-poi/v1/pois/kacheln')
    .map((a) => {
      const q = new URLSearchParams(a.query);
      return `${q.get('z')}/${q.get('x')}/${q.get('y')}`;
    });
}

// Tiles of level 9 and deeper (a map zoomed in to 10.5 or more) that hold a point of the drive.
function anDerFahrt(kacheln) {
  return kacheln.filter((k) => {
    const z = Number(k.split('/')[0]);
    return z >= 9 && fahrt.punkte.some((p) => kachel(p, z) === k);
  });
}

test('"◎" on the map tab follows the simulated drive: the camera goes to the car and zooms in', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    // The map of a first start, far from the drive and zoomed out, has asked for its pins.
    const vorher = await waitFor(() => pinKacheln(), 'the pin tiles of the first camera');
    assert.deepEqual(anDerFahrt(vorher), [], `no close-up of the drive before "◎": ${vorher}`);

    await click(xvfb.display, id, ...FOLGEN);
    const nah = await waitFor(async () => anDerFahrt(await pinKacheln()), 'pin tiles of a close-up along the drive', 90000);
    assert.ok(nah.length > 0);
    // The close-up is drawn from raster tiles of its own.
    const gezeigt = async () => {
      const k = await demo.kacheln();
      return k.gezeichnet + k.aus_cache;
    };
    const bisher = await gezeigt();
    await waitFor(async () => (await gezeigt()) >= bisher + 4, 'raster tiles of the close-up');

    const dir = path.join(buildDir, 'test-screens');
    mkdirSync(dir, { recursive: true });
    await screenshot(xvfb.display, path.join(dir, 'desktop-karte-folgen.png'));

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

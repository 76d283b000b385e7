// The map tab in the real window with the demo build's simulated position source: "◎" follows the
// car on the built-in drive (<build>/world/fahrt.json), and the camera goes there and zooms in.
// Seen from outside through the pin tiles the demo server is asked for (the map asks for the
// tiles of what it shows) and the raster tiles its tile server draws.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, click, screenshot,
  UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO } from '../lib/sitzung.mjs';
import { pinKacheln, anDerFahrt } from './lib/fahrt.mjs';

const { xvfb, demo } = fensterMitDemoServer();

// "◎": the lowest of the round buttons, 12 px from the right and 16 px from the bottom of the view
// above the tab bar (50 px and its 1 px border), 48 px across.
const FOLGEN = [1280 - 12 - 24, 800 - 51 - 16 - 24];

test('"◎" on the map tab follows the simulated drive: the camera goes to the car and zooms in', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    // The map of a first start, far from the drive and zoomed out, has asked for its pins.
    const vorher = await waitFor(() => pinKacheln(demo), 'the pin tiles of the first camera');
    assert.deepEqual(anDerFahrt(vorher), [], `no close-up of the drive before "◎": ${vorher}`);

    await click(xvfb.display, id, ...FOLGEN);
    await waitFor(async () => anDerFahrt(await pinKacheln(demo)), 'pin tiles of a close-up along the drive', 90000);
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

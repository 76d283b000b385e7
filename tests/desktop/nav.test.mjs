// Route planning and guidance in the real window: signed in, "Route" starts following the demo
// build's simulated drive; once the camera is at the car, the drive's end town typed in, the route line drawn, "Los", and the
// guidance panel shows the next manoeuvre. The screenshots are kept in test-screens/ for a look by eye.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, flaechenFarben, screenshot,
  UNTEN, quarvelFenster, anmelden, click, x,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { DEMO_KONTO, anfragen } from '../lib/sitzung.mjs';
import { pinKacheln, anDerFahrt, ZIEL, ROUTE_KNOPF, ZIELFELD, LOS, OBEN, BLATT, hell, orange } from './lib/fahrt.mjs';
import { waitFor } from '../lib/warten.mjs';

const { xvfb, demo } = fensterMitDemoServer();

const TC = '/wp-json/tarnholm-community/v1/';

test('plan a route to the end town of the simulated drive, press "Los", and the guidance panel shows a manoeuvre', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  const dir = path.join(buildDir, 'test-screens');
  mkdirSync(dir, { recursive: true });
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    await waitFor(async () => (await anfragen(demo)).some((a) => a.path === '/wp-json/qvp-poi/v1/pois/kacheln'), 'the map tab');

    await click(xvfb.display, id, ...ROUTE_KNOPF);
    // The planner needs a position: the camera at the car shows that the first fixes have come.
    await waitFor(async () => anDerFahrt(await pinKacheln(demo)), 'pin tiles of a close-up along the drive', 90000);
    await click(xvfb.display, id, ...ZIELFELD);
    await x('xdotool', ['type', '--delay', '20', ZIEL], xvfb.display);
    await x('xdotool', ['key', 'Return'], xvfb.display);
    await waitFor(async () => (await anfragen(demo)).some((a) => a.method === 'POST' && a.path === TC + 'route-calculate'), 'the route request');
    // The line drawn means the search is through and "Los" is shown.
    await waitFor(async () => orange(await flaechenFarben(xvfb.display, [0, 0, 1280, 740], [160, 92])) > 0, 'the route line');
    await screenshot(xvfb.display, path.join(dir, 'desktop-nav-planer.png'));
    const route = (await anfragen(demo)).find((a) => a.path === TC + 'route-calculate' && a.method === 'POST');
    assert.equal(JSON.parse(route.body).points.length, 2);

    assert.ok(hell(await flaechenFarben(xvfb.display, ...OBEN)) < 0.6, 'no panel over the map before "Los"');
    await click(xvfb.display, id, ...LOS);
    // The guidance panel over the top of the map, and the planner sheet gone.
    await waitFor(async () => hell(await flaechenFarben(xvfb.display, ...OBEN)) > 0.6
      && hell(await flaechenFarben(xvfb.display, ...BLATT)) < 0.5, 'the guidance panel').catch(async (e) => {
      await screenshot(xvfb.display, path.join(dir, 'desktop-nav-fehler.png'));
      throw e;
    });
    await screenshot(xvfb.display, path.join(dir, 'desktop-nav-fahrt.png'));

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

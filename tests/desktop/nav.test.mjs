// Route planning and guidance in the real window: signed in, "Route" starts following the demo
// build's simulated drive; once the camera is at the car, the drive's end town typed in, the route line drawn, "Los", and the
// guidance panel shows the next manoeuvre. The screenshots are kept in test-screens/ for a look by eye.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, screenshot, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { DEMO_KONTO, anfragen, TC } from '../lib/sitzung.mjs';
import { fahrtStarten } from './lib/fahrt.mjs';

const { xvfb, demo } = fensterMitDemoServer();

test('plan a route to the end town of the simulated drive, press "Los", and the guidance panel shows a manoeuvre', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  const dir = path.join(buildDir, 'test-screens');
  mkdirSync(dir, { recursive: true });
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    // The guidance panel over the top of the map once "Los" is pressed, and the planner sheet gone.
    await fahrtStarten(xvfb.display, id, demo, {
      vorLos: async () => {
        await screenshot(xvfb.display, path.join(dir, 'desktop-nav-planer.png'));
        const route = (await anfragen(demo)).find((a) => a.path === TC + 'route-calculate' && a.method === 'POST');
        assert.equal(JSON.parse(route.body).points.length, 2);
      },
      fehlerBild: path.join(dir, 'desktop-nav-fehler.png'),
    });
    await screenshot(xvfb.display, path.join(dir, 'desktop-nav-fahrt.png'));

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

// The map tab in the real window: after signing in, the first tab is the map, drawn by MapLibre in
// WebKitGTK from the demo server's raster tiles, with the pins of the demo world asked for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, flaechenFarben, screenshot,
  UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO, anfragen } from '../lib/sitzung.mjs';

const { xvfb, demo } = fensterMitDemoServer();

// The map area (the window above the tab bar, left of the round buttons), sampled on a 40 × 24 grid.
const KARTENFLAECHE = [[0, 60, 1200, 700], [40, 24]];

test('Karte im Fenster: nach der Anmeldung zeigt die Karte die Rasterkacheln und fragt die Pins ab', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    // The map of a first start: raster tiles drawn by the tile server, pin tiles asked for.
    await waitFor(async () => {
      const k = await demo.kacheln();
      return k.gezeichnet + k.aus_cache >= 4;
    }, 'raster tiles served');
    await waitFor(async () => (await anfragen(demo)).some((a) => a.path === '/wp-json/qvp-poi/v1/pois/kacheln'), 'a pin tile request');
    // Drawn: many colours, none of them covering most of the map area.
    await waitFor(async () => {
      const f = await flaechenFarben(xvfb.display, ...KARTENFLAECHE);
      return f.size >= 12 && Math.max(...f.values()) < 0.8 * 40 * 24 ? f : null;
    }, 'the drawn map');
    const dir = path.join(buildDir, 'test-screens');
    mkdirSync(dir, { recursive: true });
    await screenshot(xvfb.display, path.join(dir, 'desktop-karte.png'));

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

// Offline maps in the real window: the member downloads "Deutschland" on Konto › Offline-Karten,
// closes Quarvel and starts it again, and the map switched to "Offl." is the vector map with its
// labels, drawn from the package in the web view's indexed database. The screenshots are kept in
// the build folder (test-screens/desktop-karten-*.png) for a look by eye.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, flaechenFarben, screenshot,
  pixel, click, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';

// Points of the 1280 × 800 window: the tabs, the account screen's "Offline-Karten" button, the
// first entry of the manager's list ("Deutschland", first in the catalogue) and the map's mode
// button ("Online" / "Offl.", right, 76 px above the tab bar).
const KARTE_TAB = [213, 780];
const KONTO_TAB = [1067, 780];
const OFFLINE_KARTEN = [640, 566];
// A point of the beta card's sign-up button (primary colour) above it, once the card is complete.
// The account screen and the manager stand in a centred column from x = 320.
const BETA_KNOPF = [420, 442];
const ERSTES_PAKET = [640, 174];
const MODUS = [1244, 644];
// The map area left of the round buttons, sampled on a 40 × 24 grid.
const KARTENFLAECHE = [[0, 60, 1200, 620], [40, 24]];
// The offline style's land ("light" flavour) and background; the raster map's land.
const VEKTOR_LAND = ['#e2dfda', '#e9e6df'];
const RASTER_LAND = '#f2efe9';

const { xvfb, demo } = fensterMitDemoServer();
const dir = path.join(buildDir, 'test-screens');

const paketAnfragen = async () => (await anfragen(demo)).filter((a) => a.path === '/karten/deutschland.pmtiles');
const pinAnfragen = async () => (await anfragen(demo)).filter((a) => a.path === '/wp-json/qvp-poi/v1/pois/kacheln');
const katalogAnfragen = async () => (await anfragen(demo)).filter((a) => a.path === '/karten/index.json');

test('Offline-Karten im Fenster: Deutschland laden, neu starten, "Offl." zeigt die Vektorkarte aus dem Paket', async () => {
  mkdirSync(dir, { recursive: true });
  const home = makeHome();
  let shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    let id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    await click(xvfb.display, id, ...KONTO_TAB);
    await waitFor(async () => (await anfragen(demo)).some((a) => a.path === P + 'me/tester'), 'the account screen');
    // The beta card grows once the tester status is in; then the buttons below it stand still.
    await waitFor(async () => (await pixel(xvfb.display, ...BETA_KNOPF)) === '#1f5b47', 'the beta card')
      .catch(async (e) => { await screenshot(xvfb.display, path.join(dir, 'desktop-karten-konto.png')); throw e; });
    await click(xvfb.display, id, ...OFFLINE_KARTEN);
    await waitFor(async () => (await katalogAnfragen()).length >= 1, 'the catalogue request');
    // The list is drawn: the first entry's card.
    await waitFor(async () => (await pixel(xvfb.display, ERSTES_PAKET[0], ERSTES_PAKET[1] - 20)) === '#ffffff', 'the package list');
    await screenshot(xvfb.display, path.join(dir, 'desktop-karten-liste.png'));

    await click(xvfb.display, id, ...ERSTES_PAKET);
    // Three pieces in ranges, then the list drawn again after the download completed.
    await waitFor(async () => (await paketAnfragen()).length === 3 && (await katalogAnfragen()).length >= 2, 'the completed download', 180000);
    assert.deepEqual((await paketAnfragen()).map((a) => a.headers.range), ['bytes=0-8388607', 'bytes=8388608-16777215', 'bytes=16777216-19428649']);
    await screenshot(xvfb.display, path.join(dir, 'desktop-karten-geladen.png'));
    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);

    // Started again: still signed in, on the account tab it was left on.
    const pinsVorher = (await pinAnfragen()).length;
    shell = startShell('quarvel', shellEnv(xvfb.display, home));
    id = await quarvelFenster(xvfb.display, UNTEN.leiste, 'the signed-in window');
    // The online map (its raster tiles may come from the web view's cache): its load asks for pins.
    await click(xvfb.display, id, ...KARTE_TAB);
    await waitFor(async () => (await pinAnfragen()).length > pinsVorher, 'the online map');
    await click(xvfb.display, id, ...MODUS);
    const farben = await waitFor(async () => {
      const f = await flaechenFarben(xvfb.display, ...KARTENFLAECHE);
      const land = VEKTOR_LAND.reduce((s, c) => s + (f.get(c) || 0), 0);
      if (!(f.size >= 12 && land > 0.3 * 40 * 24 && (f.get(RASTER_LAND) || 0) < 0.05 * 40 * 24)) return null;
      await screenshot(xvfb.display, path.join(dir, 'desktop-karten-offline.png'));
      return f;
    }, 'the vector map');
    console.log('colours of the map area:', JSON.stringify([...farben].sort((a, b) => b[1] - a[1]).slice(0, 8)));
    // Drawn from the store: no package bytes asked for since the download.
    assert.equal((await paketAnfragen()).length, 3);

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

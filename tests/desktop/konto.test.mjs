// The account screen's legal link in the real window: "Datenschutzerklärung" reaches the system's
// handler for web addresses (a fake one here) with the address of the app configuration, and the
// window stays on the app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, windowsNamed, closeWindow, pixel, x, click,
  UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';

// The middle of the third tab, "Konto", in the 1280 × 800 window; with the account screen (a
// centred column from x = 320) scrolled to its end, a point of the danger button "Konto löschen"
// (left of its centred text) and one on the link "Datenschutzerklärung".
const KONTO_TAB = [1067, 780];
const GEFAHR = '#a33b2a';
const LOESCHEN_KNOPF = [340, 694];
const DATENSCHUTZ_LINK = [403, 606];

const { xvfb, demo } = fensterMitDemoServer();

const unten = () => pixel(xvfb.display, ...UNTEN.at);

test('Datenschutzerklärung im Fenster: an das System übergeben, das Fenster bleibt bei der App', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    // The account tab: its requests show that the screen is up.
    await click(xvfb.display, id, ...KONTO_TAB);
    await waitFor(async () => (await anfragen(demo)).some((a) => a.path === P + 'me/tester'), 'the account screen');
    // Scrolled to its end, the screen's last lines stand where they always stand.
    await waitFor(async () => {
      await x('xdotool', ['mousemove', '--window', id, '600', '400', 'click', '--repeat', '15', '5'], xvfb.display);
      return (await pixel(xvfb.display, ...LOESCHEN_KNOPF)) === GEFAHR;
    }, 'the end of the account screen');
    await click(xvfb.display, id, ...DATENSCHUTZ_LINK);
    const uebergeben = await waitFor(() => home.handedOver(), 'the address at the system handler');
    assert.deepEqual(uebergeben, [demo.origin + '/datenschutz/']);
    assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'app/config').length, 1);

    // Still one window, still the app with its tab bar.
    assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1);
    assert.equal(await unten(), UNTEN.leiste);
    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

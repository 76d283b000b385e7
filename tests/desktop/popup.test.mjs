// A server pop-up in the real window: the seeded tester signs in, and at the next start the task
// card covers the window about eight seconds after it opened; accepting it is sent to the server
// and goes to the fault finder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, click, screenshot,
  UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { TESTER_KONTO, anfragen, P } from '../lib/sitzung.mjs';

const { xvfb, demo } = fensterMitDemoServer();

// The tab bar under the card's backdrop (rgba(0,0,0,.35) over the bar, so every channel well
// below the bar's own), and a point of the card's main button "Los geht's" at the left of its button
// row, in the 1280 × 800 window.
const abgedunkelt = (farbe) => [1, 3, 5].every((i) => parseInt(farbe.slice(i, i + 2), 16) < 0xc0);
const LOS = [450, 700];
const GRUEN = '#1f5b47';

async function beenden(display, id, shell) {
  await closeWindow(display, id);
  assert.equal((await shell.exited).code, 0);
}

test('the seeded tester gets the task card about 8 s after start and accepts it', async () => {
  await demo.tagsueber();
  const home = makeHome();
  let shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    let id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, TESTER_KONTO);
    await beenden(xvfb.display, id, shell);
    // The first start may have shown the task already if signing in took less than 8 s; the
    // same task under a new id is due at the next start in any case.
    const [aufgabe] = (await demo.popups()).popups;
    const AUFGABE_ID = aufgabe.popup.id + '-2';
    await demo.popups({ popups: [{ popup: { ...aufgabe.popup, id: AUFGABE_ID } }] });
    const vorher = (await anfragen(demo)).filter((a) => a.path === P + 'popup').length;

    // Signed in from the start: the first poll comes 8 s after the page loaded.
    const gestartet = Date.now();
    shell = startShell('quarvel', shellEnv(xvfb.display, home));
    id = await quarvelFenster(xvfb.display, UNTEN.leiste, 'the tab bar at the start');
    // A loaded machine can take long to start the window; the limit only keeps a broken start from hanging.
    await demo.waitForLog((log) => log.filter((a) => a.method === 'GET' && a.path === P + 'popup').length > vorher, 'the poll', 180_000);
    // The page starts its 8 s after the process did, so the poll cannot come sooner.
    const nach = (Date.now() - gestartet) / 1000;
    assert.ok(nach >= 8, `poll ${nach} s after the start`);
    try {
      await waitFor(async () => abgedunkelt(await pixel(xvfb.display, ...UNTEN.at)), 'the backdrop over the tab bar');
      await waitFor(async () => (await pixel(xvfb.display, ...LOS)) === GRUEN, 'the main button of the card');
    } finally {
      await screenshot(xvfb.display, path.join(buildDir, 'desktop-popup-aufgabe.png'));
    }
    console.log(`poll ${nach.toFixed(1)} s after the start of the process`);
    assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'popup').length, vorher + 1);

    await click(xvfb.display, id, ...LOS);
    await demo.waitForLog((log) => log.some((a) => a.method === 'POST' && a.path === P + 'popup/antwort'), 'the answer');
    const [antwort] = (await anfragen(demo)).filter((a) => a.path === P + 'popup/antwort');
    assert.deepEqual(JSON.parse(antwort.body), { id: AUFGABE_ID, art: 'aufgabe', aktion: 'los' });
    // The card is gone and the fault finder asks for its packages.
    await waitFor(async () => (await pixel(xvfb.display, ...UNTEN.at)) === UNTEN.leiste, 'the tab bar without backdrop');
    await demo.waitForLog((log) => log.some((a) => a.path === P + 'pakete/ketten_index'), 'the fault finder');
    await screenshot(xvfb.display, path.join(buildDir, 'desktop-popup-danach.png'));
    await beenden(xvfb.display, id, shell);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

// A member's journeys with a trip in the real window, driven by the demo build's simulated drive:
// the guidance panel keeps updating after "Handbuch" and back, after "Offl."/"Online" and after
// "Karte" again; and a refused session during a trip shows the sign-in screen once, keeps what is
// typed there, and after signing in again no trip is left over the map. Screenshots in test-screens/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, flaechenFarben, screenshot,
  UNTEN, EMAIL_FELD, EMAIL_TEXT, quarvelFenster, anmelden, click, pixel, x,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO } from '../lib/sitzung.mjs';
import { fahrtStarten, panelDa, panelText, hell, dunkel, OBEN, TAB, MODUS_KNOPF } from './lib/fahrt.mjs';

const { xvfb, demo } = fensterMitDemoServer();
const dir = path.join(buildDir, 'test-screens');

// The window signed in at the demo server with a trip under way; `weiter` gets the window's id.
async function mitFahrt(weiter) {
  // The server's log starts empty: the waits below read it.
  await demo.reset();
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  mkdirSync(dir, { recursive: true });
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    await fahrtStarten(xvfb.display, id, demo, { fehlerBild: path.join(dir, 'desktop-nav-wege-fehler.png') });
    await weiter(id);
    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
}

// Resolves once the panel's text differs from `vorher`; with the new text.
async function panelNeu(vorher, was) {
  let jetzt;
  await waitFor(async () => (jetzt = await panelText(xvfb.display)) !== vorher, was, 30000);
  return jetzt;
}

test('a trip goes on across "Handbuch", "Offl."/"Online" and "Karte" again: the panel comes back and keeps changing', async () => {
  await mitFahrt(async (id) => {
    let text = await panelNeu(await panelText(xvfb.display), 'the panel updating as the car drives');
    const wege = [
      ['"Handbuch" and back', async () => {
        await click(xvfb.display, id, ...TAB.handbuch);
        // The fault finder's screen, no panel over it.
        await waitFor(async () => hell(await flaechenFarben(xvfb.display, ...OBEN)) < 0.3, 'the fault finder without the panel');
        await screenshot(xvfb.display, path.join(dir, 'desktop-nav-wege-handbuch.png'));
        // Several fixes come while the fault finder is shown: the drive's position source sends one a second.
        await click(xvfb.display, id, ...TAB.karte);
      }],
      ['"Offl." and "Online"', async () => {
        await click(xvfb.display, id, ...MODUS_KNOPF);
        await waitFor(() => panelDa(xvfb.display), 'the panel over the map built for the offline wish');
        await click(xvfb.display, id, ...MODUS_KNOPF);
      }],
      ['"Karte" again', () => click(xvfb.display, id, ...TAB.karte)],
    ];
    for (const [name, weg] of wege) {
      await weg();
      await waitFor(() => panelDa(xvfb.display), `the panel back after ${name}`);
      text = await panelNeu(text, `a distance that has changed after ${name}`);
      if (name.includes('Handbuch')) await screenshot(xvfb.display, path.join(dir, 'desktop-nav-wege-zurueck.png'));
      text = await panelNeu(text, `a distance that keeps changing after ${name}`);
    }
  });
});

test('a refused session during a trip: sign-in once, the typed text stays, and no trip is left after signing in again', async () => {
  await mitFahrt(async (id) => {
    // The server forgets every session: the next request is refused, and so is its renewal. "Karte"
    // again asks for the pin tiles of the new map.
    await demo.reset();
    await click(xvfb.display, id, ...TAB.karte);
    await waitFor(async () => (await pixel(xvfb.display, ...UNTEN.at)) === UNTEN.seite, 'the sign-in screen');
    assert.ok(hell(await flaechenFarben(xvfb.display, ...OBEN)) < 0.3, 'no guidance panel over the sign-in screen');

    // The e-mail typed in and the focus on "Anmelden" (no blinking caret); the drive's fixes go on
    // arriving, and the sign-in screen stays as it is.
    await click(xvfb.display, id, ...EMAIL_FELD);
    await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.email], xvfb.display);
    await x('xdotool', ['key', 'Tab', 'Tab'], xvfb.display);
    const bild = async () => (await x('convert', ['x:root', '-crop', '1280x740+0+0', '+repage', '-format', '%#', 'info:'], xvfb.display)).trim();
    // The window draws the typed keys a little later: first the e-mail shows in its field (dark text
    // on white), and the screen comes to rest.
    await waitFor(async () => dunkel(await flaechenFarben(xvfb.display, EMAIL_TEXT, EMAIL_TEXT.slice(2))),
      'the typed e-mail drawn in its field');
    let getippt = await bild();
    await waitFor(async () => getippt === (getippt = await bild()), 'the sign-in screen at rest');
    for (let i = 0; i < 8; i++) assert.equal(await bild(), getippt, 'the sign-in screen with the typed e-mail stays');
    await screenshot(xvfb.display, path.join(dir, 'desktop-nav-wege-anmeldung.png'));

    // Signing in again with the e-mail typed before (only the password is typed now): the map, and
    // no panel of the ended trip over it.
    await x('xdotool', ['key', 'shift+Tab'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.passwort], xvfb.display);
    await x('xdotool', ['key', 'Tab', 'space'], xvfb.display);
    await waitFor(async () => (await pixel(xvfb.display, ...UNTEN.at)) === UNTEN.leiste, 'the tab bar after signing in');
    assert.ok(hell(await flaechenFarben(xvfb.display, ...OBEN)) < 0.6, 'no guidance panel after signing in again');
  });
});

// Signing in from the real window: the page on the shell's own scheme reaches the demo community
// server across origins, the stored tokens survive a restart of the shell, and a sign-in the
// server holds (or drops) ends in the German text, not in the engine's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, LOGO, UNTEN, quarvelFenster, anmelden,
  x, click, SPALTE_X, EMAIL_FELD,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';
import { GERAET } from '../lib/konfig.mjs';

const { xvfb, demo } = fensterMitDemoServer();

test('Anmeldung im Fenster mit dem Demo-Konto, nach dem Neustart ohne Anmeldung weiter', async () => {
  const home = makeHome();
  const shells = [];
  try {
    const erster = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(erster);
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    const login = (await anfragen(demo)).filter((a) => a.path === P + 'auth/login');
    assert.equal(login.length, 1);
    assert.equal(login[0].headers.origin, 'quarvel://localhost');
    assert.deepEqual(JSON.parse(login[0].body), { email: DEMO_KONTO.email, password: '***', geraet: GERAET });
    await closeWindow(xvfb.display, id);
    assert.equal((await erster.exited).code, 0);

    // The stored refresh token counts as signed in: the tab bar comes up at once.
    const zweiter = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(zweiter);
    const id2 = await quarvelFenster(xvfb.display, UNTEN.leiste, 'the tab bar after the restart');
    await closeWindow(xvfb.display, id2);
    assert.equal((await zweiter.exited).code, 0);
    assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/login').length, 1);
  } finally {
    for (const s of shells) if (s.child.exitCode === null && s.child.signalCode === null) s.child.kill();
    home.remove();
  }
});

// The sign-in screen's error line in the 1280 × 800 window (below "Anmelden"), and how far the
// text in the warning colour reaches in it: "Keine Verbindung. Bitte Netz prüfen." is about four
// times as wide as the engine's own "Load failed".
const FEHLERZEILE = [SPALTE_X, 395, 640, 60];
async function warnBreite(display) {
  const [px, py, w, h] = FEHLERZEILE;
  const out = await x('convert', ['x:root', '-crop', `${w}x${h}+${px}+${py}`, '+repage', '-depth', '8', 'txt:-'], display);
  let links = Infinity, rechts = -Infinity;
  for (const [, sx, r, g, b] of out.matchAll(/^(\d+),\d+: \((\d+),(\d+),(\d+)/gm)) {
    // The warning colour #a33b2a and its anti-aliased edges on the light page.
    if (Number(r) > 130 && Number(r) - Number(g) > 60 && Number(r) - Number(b) > 60) {
      links = Math.min(links, Number(sx));
      rechts = Math.max(rechts, Number(sx));
    }
  }
  return rechts >= links ? rechts - links : 0;
}

test('Anmeldung, die der Server hält oder abbricht: der deutsche Text, nicht der der Engine', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the sign-in screen to be drawn');
    for (const regel of [{ hang: true }, { drop: true }]) {
      await demo.reset();
      await demo.rule({ method: 'POST', path: P + 'auth/login', ...regel });
      await click(xvfb.display, id, ...EMAIL_FELD);
      await x('xdotool', ['key', 'ctrl+a'], xvfb.display);
      await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.email], xvfb.display);
      await x('xdotool', ['key', 'Tab'], xvfb.display);
      await x('xdotool', ['key', 'ctrl+a'], xvfb.display);
      await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.passwort], xvfb.display);
      // Enter in the password field sends the form.
      await x('xdotool', ['key', 'Return'], xvfb.display);
      await waitFor(async () => (await anfragen(demo)).some((a) => a.path === P + 'auth/login'), 'the sign-in request');
      // A held request runs out of time after 20 s; a dropped one fails at once.
      const breite = await waitFor(async () => {
        const b = await warnBreite(xvfb.display);
        return b > 0 && b;
      }, 'the error line', 60_000);
      assert.ok(breite > 200, `the German sentence, not the engine's words (${breite} px)`);
    }
    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

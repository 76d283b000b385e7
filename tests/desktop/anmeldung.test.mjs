// Signing in from the real window: the page on the shell's own scheme reaches the demo community
// server across origins, and the stored tokens survive a restart of the shell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startXvfb, makeHome, shellEnv, startShell, windowsNamed, closeWindow, pixel, x, waitFor, LOGO,
} from './lib/desktop.mjs';
import { startDemoServer } from '../e2e/lib/demo-server.mjs';
import { DEMO_KONTO, anfragen, P } from '../e2e/lib/sitzung.mjs';

// The page background, and the tab bar drawn over it, at a point near the bottom-left corner.
const SEITE = '#f2efe9';
const LEISTE = '#fefefe';
const UNTEN = [10, 790];

let xvfb;
let demo;
before(async () => {
  [xvfb, demo] = await Promise.all([startXvfb(), startDemoServer()]);
});
after(async () => {
  xvfb?.stop();
  await demo?.stop();
});

const unten = () => pixel(xvfb.display, ...UNTEN);

async function fensterMitFarbeUnten(farbe, was) {
  const [id] = await waitFor(() => windowsNamed(xvfb.display, 'Quarvel'), 'the Quarvel window');
  await waitFor(async () => (await unten()) === farbe, was);
  return id;
}

test('Anmeldung im Fenster mit dem Demo-Konto, nach dem Neustart ohne Anmeldung weiter', async () => {
  const home = makeHome();
  const shells = [];
  try {
    const erster = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(erster);
    const id = await fensterMitFarbeUnten(SEITE, 'the sign-in screen');
    await waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the sign-in screen to be drawn');
    // Focus the window, then go through the fields with the keyboard: e-mail, password, button.
    await x('xdotool', ['mousemove', '--window', id, '600', '700', 'click', '1'], xvfb.display);
    await x('xdotool', ['key', '--window', id, 'Tab'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.email], xvfb.display);
    await x('xdotool', ['key', 'Tab'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', DEMO_KONTO.passwort], xvfb.display);
    await x('xdotool', ['key', 'Tab', 'space'], xvfb.display);
    await waitFor(async () => (await unten()) === LEISTE, 'the tab bar after signing in');

    const login = (await anfragen(demo)).filter((a) => a.path === P + 'auth/login');
    assert.equal(login.length, 1);
    assert.equal(login[0].headers.origin, 'quarvel://localhost');
    assert.deepEqual(JSON.parse(login[0].body), { email: DEMO_KONTO.email, password: '***', geraet: 'iPhone (App)' });
    await closeWindow(xvfb.display, id);
    assert.equal((await erster.exited).code, 0);

    // The stored refresh token counts as signed in: the tab bar comes up at once.
    const zweiter = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(zweiter);
    const id2 = await fensterMitFarbeUnten(LEISTE, 'the tab bar after the restart');
    await closeWindow(xvfb.display, id2);
    assert.equal((await zweiter.exited).code, 0);
    assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/login').length, 1);
  } finally {
    for (const s of shells) if (s.child.exitCode === null && s.child.signalCode === null) s.child.kill();
    home.remove();
  }
});

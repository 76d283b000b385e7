// Signing in from the real window: the page on the shell's own scheme reaches the demo community
// server across origins, and the stored tokens survive a restart of the shell.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, LOGO, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';

const { xvfb, demo } = fensterMitDemoServer();

test('Anmeldung im Fenster mit dem Demo-Konto, nach dem Neustart ohne Anmeldung weiter', async () => {
  const home = makeHome();
  const shells = [];
  try {
    const erster = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(erster);
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the sign-in screen to be drawn');
    await anmelden(xvfb.display, id, DEMO_KONTO);

    const login = (await anfragen(demo)).filter((a) => a.path === P + 'auth/login');
    assert.equal(login.length, 1);
    assert.equal(login[0].headers.origin, 'quarvel://localhost');
    assert.deepEqual(JSON.parse(login[0].body), { email: DEMO_KONTO.email, password: '***', geraet: 'iPhone (App)' });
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

// A token renewal in the real window, cut short: the whole process tree is killed right after the
// renewal request reached the server, before the web engine has written the new pair to disk, and
// the next start still finds the member signed in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, UNTEN, quarvelFenster, shellFenster,
  anmelden, nachkommen, screenshot,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';
import path from 'node:path';
import { buildDir } from '../lib/ordner.mjs';
import { DEMO_KONTO, P, anfragen } from '../lib/sitzung.mjs';

const { xvfb, demo } = fensterMitDemoServer();

const REFRESH = P + 'auth/refresh';
const gesendetesR = (eintrag) => JSON.parse(eintrag.body).refresh_token;
// The requests that carry a token, other than the renewals themselves.
const mitToken = (log) => log.filter((a) => a.headers.authorization && a.path !== REFRESH);

test('SIGKILL right after a renewal: after the restart the member is still signed in', async () => {
  // Access tokens of 60 s count as expired at once in the app: every request with a token renews first.
  await demo.config({ access_ttl_s: 60 });
  const home = makeHome();
  const shells = [];
  const starten = () => {
    const s = startShell('quarvel', shellEnv(xvfb.display, home));
    shells.push(s);
    return s;
  };
  try {
    // Signed in and closed as usual, so that the stored tokens are on disk.
    const erster = starten();
    await anmelden(xvfb.display, await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen'), DEMO_KONTO);
    await demo.waitForLog((log) => log.some((a) => a.path === REFRESH), 'the renewal after signing in');
    const id1 = await quarvelFenster(xvfb.display, UNTEN.leiste, 'the tab bar');
    await closeWindow(xvfb.display, id1);
    assert.equal((await erster.exited).code, 0);

    // The second start renews at its first request; the moment the server has the renewal, the
    // shell and every process of its web engine are killed at once.
    const vorher = (await anfragen(demo)).length;
    const zweiter = starten();
    const log = await demo.waitForLog((l) => l.slice(vorher).some((a) => a.path === REFRESH), 'the renewal of the second start', 180_000);
    for (const pid of [zweiter.child.pid, ...nachkommen(zweiter.child.pid)]) {
      try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    }
    assert.equal((await zweiter.exited).signal, 'SIGKILL');
    const gekillt = log.slice(vorher).find((a) => a.path === REFRESH);

    // The third start comes back with the refresh token the killed renewal spent. Signed in, it
    // sends a request with the renewed token and keeps the tab bar; signed out, it shows sign-in.
    const bisher = (await anfragen(demo)).length;
    const dritter = starten();
    const id3 = await shellFenster(xvfb.display, dritter);
    const ausgang = await waitFor(async () => {
      const danach = (await anfragen(demo)).slice(bisher);
      const i = danach.findIndex((a) => a.path === REFRESH);
      if (i < 0) return null;
      const unten = await pixel(xvfb.display, ...UNTEN.at);
      if (unten === UNTEN.seite) return { angemeldet: false, erneuerung: danach[i] };
      return unten === UNTEN.leiste && mitToken(danach.slice(i + 1)).length > 0 && { angemeldet: true, erneuerung: danach[i] };
    }, 'the outcome of the renewal after the restart', 180_000);
    assert.equal(gesendetesR(ausgang.erneuerung), gesendetesR(gekillt), 'the restart sends the refresh token the killed renewal spent');
    if (!ausgang.angemeldet) {
      const bild = await screenshot(xvfb.display, path.join(buildDir, `erneuerung-${Date.now()}.png`));
      assert.fail(`signed out after the restart (the window: ${bild})`);
    }
    await closeWindow(xvfb.display, id3);
    assert.equal((await dritter.exited).code, 0);
  } finally {
    for (const s of shells) if (s.child.exitCode === null && s.child.signalCode === null) s.child.kill('SIGKILL');
    home.remove();
  }
});

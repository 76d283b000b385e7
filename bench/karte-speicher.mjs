// Memory of the whole process tree with the map tab idle: Quarvel (the shell and its web view's
// processes) signed in on the map tab of the demo server, against Debian's Chromium in app mode
// showing the same page from the shell's asset server, in the same 1280 × 800 window under one Xvfb.
// Proportional set size (PSS), summed over each program's process tree, each process of it by name,
// alternating runs, medians and their ratio.
//
//   node_modules/.bin/node bench/karte-speicher.mjs [runs]      (after cmake --build --preset demo)
import { spawn } from 'node:child_process';
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, quarvelFenster, anmelden, flaechenFarben, windowsNamed, UNTEN,
  screenshot, nachkommen,
} from '../tests/desktop/lib/desktop.mjs';
import { buildDir } from '../tests/lib/ordner.mjs';
import { waitFor } from '../tests/lib/warten.mjs';
import { startAssetServer, CHROMIUM } from '../tests/e2e/lib/harness.mjs';
import { startDemoServer } from '../tests/lib/demo-server.mjs';
import { DEMO_KONTO } from '../tests/lib/sitzung.mjs';

// PSS in KiB of pid and all its descendants, how many processes they are, and each of them as
// "name PSS".
function baumSpeicher(pid) {
  const alle = [pid, ...nachkommen(pid)];
  let kib = 0;
  const teile = [];
  for (const p of alle) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'));
      if (!m) continue;
      kib += Number(m[1]);
      teile.push(`${readFileSync(`/proc/${p}/comm`, 'utf8').trim()} ${(Number(m[1]) / 1024).toFixed(0)}`);
    } catch {
      // A process that ended counts nothing.
    }
  }
  return { kib, prozesse: alle.length, teile };
}

// Waits until the map is drawn and the tile server has been quiet for two seconds in a row.
async function kartenRuhe(display, demo) {
  await waitFor(async () => (await flaechenFarben(display, [0, 60, 1200, 700], [40, 24])).size >= 12, 'the drawn map')
    .catch(async (e) => {
      const bild = await screenshot(display, path.join(buildDir, `karte-speicher-${Date.now()}.png`));
      throw new Error(`${e.message} (the screen as it was: ${bild})`);
    });
  let vorher = -1;
  await waitFor(async () => {
    const k = await demo.kacheln();
    const jetzt = k.gezeichnet + k.aus_cache;
    const ruhig = jetzt === vorher;
    vorher = jetzt;
    await new Promise((r) => setTimeout(r, 2000));
    return ruhig;
  }, 'a quiet map', 120000);
}

const runs = Number(process.argv[2] || 3);
const mib = (k) => (k / 1024).toFixed(0);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function quarvelLauf(xvfb, demo) {
  await demo.reset();
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    await kartenRuhe(xvfb.display, demo);
    return baumSpeicher(shell.child.pid);
  } finally {
    shell.child.kill();
    await shell.exited;
    home.remove();
  }
}

async function chromiumLauf(xvfb, demo, assets) {
  await demo.reset();
  const profil = mkdtempSync(path.join(os.tmpdir(), 'qv-bench-chromium-'));
  const chromium = spawn(CHROMIUM, [
    `--app=${assets.url('/')}`, `--user-data-dir=${profil}`, '--window-position=0,0', '--window-size=1280,800',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--password-store=basic',
    // The benchmark may run as root (in its own network namespace), where Chromium needs this; the
    // test type keeps the bar that warns of it out of the window, where it would push the page down.
    ...(process.getuid() === 0 ? ['--no-sandbox', '--test-type'] : []),
  ], { env: { ...process.env, DISPLAY: xvfb.display, HOME: profil }, stdio: 'ignore' });
  const beendet = new Promise((r) => chromium.once('exit', r));
  try {
    await waitFor(() => windowsNamed(xvfb.display, 'Quarvel'), 'the Chromium window', 300000);
    const cid = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen in Chromium', null);
    await anmelden(xvfb.display, cid, DEMO_KONTO);
    await kartenRuhe(xvfb.display, demo);
    return baumSpeicher(chromium.pid);
  } finally {
    // The profile is removed once Chromium and its helpers have ended and stopped writing into it.
    chromium.kill();
    await beendet;
    try {
      rmSync(profil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`Chromium's profile ${profil} not removed: ${e.message}`);
    }
  }
}

const xvfb = await startXvfb();
const demo = await startDemoServer();
const assets = await startAssetServer();
try {
  const quarvel = [], chrom = [];
  for (let i = 0; i < runs; i++) {
    const q = await quarvelLauf(xvfb, demo);
    quarvel.push(q.kib);
    console.log(`run ${i + 1}: Quarvel, map tab idle: ${mib(q.kib)} MiB PSS in ${q.prozesse} processes (${q.teile.join(', ')})`);
    const c = await chromiumLauf(xvfb, demo, assets);
    chrom.push(c.kib);
    console.log(`run ${i + 1}: Chromium app mode: ${mib(c.kib)} MiB PSS in ${c.prozesse} processes (${c.teile.join(', ')})`);
  }
  const [q, c] = [median(quarvel), median(chrom)];
  console.log(`map tab idle, PSS of the process tree, median of ${runs}: Quarvel ${mib(q)} MiB, Chromium app mode ${mib(c)} MiB, ratio ${(q / c).toFixed(2)}`);
} finally {
  await assets.stop();
  await demo.stop();
  xvfb.stop();
}

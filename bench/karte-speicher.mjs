// Memory of the whole process tree with the map tab idle: Quarvel (the shell and its web view's
// processes) signed in on the map tab of the demo server, against Debian's Chromium in app mode
// showing the same page from the shell's asset server, in the same 1280 × 800 window under one Xvfb.
// Proportional set size (PSS), summed over each program's process tree, and the ratio.
//
//   node_modules/.bin/node bench/karte-speicher.mjs      (after cmake --build --preset demo)
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, quarvelFenster, anmelden, flaechenFarben, windowsNamed, UNTEN,
} from '../tests/desktop/lib/desktop.mjs';
import { waitFor } from '../tests/lib/warten.mjs';
import { startAssetServer } from '../tests/e2e/lib/harness.mjs';
import { startDemoServer } from '../tests/lib/demo-server.mjs';
import { DEMO_KONTO } from '../tests/lib/sitzung.mjs';

const CHROMIUM = '/usr/lib/chromium/chromium';

function kinder() {
  const eltern = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!eltern.has(ppid)) eltern.set(ppid, []);
      eltern.get(ppid).push(Number(d));
    } catch {
      // The process ended meanwhile.
    }
  }
  return eltern;
}

// PSS in KiB of pid and all its descendants, and how many processes they are.
function baumSpeicher(pid) {
  const eltern = kinder();
  const alle = [];
  const offen = [pid];
  while (offen.length) {
    const p = offen.pop();
    alle.push(p);
    offen.push(...(eltern.get(p) || []));
  }
  let kib = 0;
  for (const p of alle) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'));
      if (m) kib += Number(m[1]);
    } catch {
      // A process that ended counts nothing.
    }
  }
  return { kib, prozesse: alle.length };
}

// Waits until the map is drawn and the tile server has been quiet for two seconds in a row.
async function kartenRuhe(display, demo) {
  await waitFor(async () => (await flaechenFarben(display, [0, 60, 1200, 700], [40, 24])).size >= 12, 'the drawn map');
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

const xvfb = await startXvfb();
const demo = await startDemoServer();
const assets = await startAssetServer();
try {
  // Quarvel.
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  await waitFor(() => windowsNamed(xvfb.display, 'Quarvel'), 'the Quarvel window', 300000);
  const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
  await anmelden(xvfb.display, id, DEMO_KONTO);
  await kartenRuhe(xvfb.display, demo);
  const quarvel = baumSpeicher(shell.child.pid);
  console.log(`Quarvel, map tab idle: ${(quarvel.kib / 1024).toFixed(0)} MiB PSS in ${quarvel.prozesse} processes`);
  shell.child.kill();
  await shell.exited;
  home.remove();

  // Chromium in app mode on the same page.
  await demo.reset();
  const profil = mkdtempSync(path.join(os.tmpdir(), 'qv-bench-chromium-'));
  const chromium = spawn(CHROMIUM, [
    `--app=${assets.url('/')}`, `--user-data-dir=${profil}`, '--window-position=0,0', '--window-size=1280,800',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--password-store=basic',
    // The benchmark may run as root (in its own network namespace), where Chromium needs this.
    ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
  ], { env: { ...process.env, DISPLAY: xvfb.display, HOME: profil }, stdio: 'ignore' });
  try {
    await waitFor(() => windowsNamed(xvfb.display, 'Quarvel'), 'the Chromium window', 300000);
    const cid = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen in Chromium');
    await anmelden(xvfb.display, cid, DEMO_KONTO);
    await kartenRuhe(xvfb.display, demo);
    const chrom = baumSpeicher(chromium.pid);
    const mib = (k) => (k / 1024).toFixed(0);
    console.log(`map tab idle, PSS of the process tree: Quarvel ${mib(quarvel.kib)} MiB (${quarvel.prozesse} processes), ` +
      `Chromium app mode ${mib(chrom.kib)} MiB (${chrom.prozesse} processes), ratio ${(quarvel.kib / chrom.kib).toFixed(2)}`);
  } finally {
    chromium.kill();
    rmSync(profil, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
} finally {
  await assets.stop();
  await demo.stop();
  xvfb.stop();
}

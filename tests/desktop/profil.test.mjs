// The profile in the data folder is the member's alone, and one window runs on it: another user
// of the computer can neither list nor read what the shell and its web engine keep there, even
// with a home folder others may enter; and a second start that cannot have the folder's lock, or
// cannot reach the window that has it, opens no window and says why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, windowsNamed, quarvelFenster, anmelden, x,
  eigeneAusgabe, UNTEN, LOGO, pixel,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';
import { DEMO_KONTO } from '../lib/sitzung.mjs';
import { alsZweiterNutzer, ohneZweitenNutzer } from '../lib/zweiter-nutzer.mjs';

const run = promisify(execFile);
const { xvfb } = fensterMitDemoServer();

// A home as many systems make it: others may enter it and its data folder (0755).
function offenesHeim() {
  const home = makeHome();
  chmodSync(home.root, 0o755);
  chmodSync(home.data, 0o755);
  return home;
}

// What another local user (nobody) gets from `befehl`: its error text, or null when it succeeded.
async function alsAndererNutzer(befehl, ...argumente) {
  try {
    await run(...alsZweiterNutzer([befehl, ...argumente]));
    return null;
  } catch (e) {
    return e.stderr || e.message;
  }
}

// Every file and folder below `ordner`, as paths.
function alleDarunter(ordner) {
  return readdirSync(ordner, { recursive: true }).map((n) => path.join(ordner, n));
}

const beenden = (shells) => {
  for (const s of shells) if (s && s.child.exitCode === null && s.child.signalCode === null) s.child.kill();
};

test('signed in, the tokens and the rest of the profile are shut to other users', { skip: ohneZweitenNutzer }, async () => {
  const home = offenesHeim();
  const shells = [];
  try {
    shells.push(startShell('quarvel', shellEnv(xvfb.display, home)));
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    // The refresh token is in the key-value store's files once they are written.
    const speicher = await waitFor(() => alleDarunter(home.dataFolder).filter((d) => /localstorage\.sqlite3/.test(d)),
      'the key-value store on disk');

    assert.match(await alsAndererNutzer('ls', home.dataFolder) ?? 'listed', /Permission denied/);
    for (const datei of speicher) {
      assert.match(await alsAndererNutzer('cat', datei) ?? `read ${datei}`, /Permission denied/);
    }
    assert.equal(statSync(home.dataFolder).mode & 0o777, 0o700);
    // Nothing the shell or its web engine wrote is open to others, even below the shut folder.
    const offen = alleDarunter(home.dataFolder).filter((d) => {
      try { return (statSync(d).mode & 0o077) !== 0; } catch { return false; }  // gone meanwhile
    });
    assert.deepEqual(offen, []);

    await closeWindow(xvfb.display, id);
    assert.equal((await shells[0].exited).code, 0);
  } finally {
    beenden(shells);
    home.remove();
  }
});

test('a data folder an older version left open to others is shut at the start', { skip: ohneZweitenNutzer }, async () => {
  const home = offenesHeim();
  const shells = [];
  try {
    mkdirSync(path.join(home.dataFolder, 'LocalStorage'), { recursive: true });
    writeFileSync(path.join(home.dataFolder, 'LocalStorage', 'alt.txt'), 'from before');
    for (const d of [home.dataFolder, path.join(home.dataFolder, 'LocalStorage')]) chmodSync(d, 0o755);
    assert.equal(await alsAndererNutzer('cat', path.join(home.dataFolder, 'LocalStorage', 'alt.txt')), null,
      'readable by others before the start');

    shells.push(startShell('quarvel', shellEnv(xvfb.display, home)));
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    assert.match(await alsAndererNutzer('cat', path.join(home.dataFolder, 'LocalStorage', 'alt.txt')) ?? 'read',
      /Permission denied/);
    assert.equal(statSync(home.dataFolder).mode & 0o777, 0o700);
    await closeWindow(xvfb.display, id);
    assert.equal((await shells[0].exited).code, 0);
  } finally {
    beenden(shells);
    home.remove();
  }
});

// The top-level windows from the top down, as xwininfo lists them (decimal ids, as xdotool gives them).
async function stapel(display) {
  const out = await x('xwininfo', ['-root', '-children'], display);
  return [...out.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => String(parseInt(m[1], 16)));
}

async function neuesFenster(bekannt) {
  const [id] = await waitFor(async () => (await windowsNamed(xvfb.display, 'Quarvel')).filter((w) => !bekannt.includes(w)),
    'a new Quarvel window');
  return id;
}

// A second start on a data folder whose window runs, after `vorher` did something to the folder.
const zweiteStarts = [
  {
    fall: 'the lock can be had by the running window only: the first is raised, exit 0',
    vorher: () => {},
    status: 0,
    meldung: /^$/,
    erhoben: true,
  },
  {
    fall: 'the lock file cannot be opened: exit 101 and why',
    vorher: (ordner) => {
      rmSync(path.join(ordner, 'instance.lock'));
      mkdirSync(path.join(ordner, 'instance.lock'));
    },
    status: 101,
    meldung: /^Failed to setup app: cannot lock the data folder: cannot open .*\/instance\.lock: Is a directory\n$/,
    erhoben: false,
  },
  {
    fall: 'the lock is held but the running window cannot be reached: exit 101 and why',
    vorher: (ordner) => rmSync(path.join(ordner, 'instance.sock')),
    status: 101,
    meldung: /^Failed to setup app: another process owns the data folder .* but cannot be reached at .*\/instance\.sock: No such file or directory\n$/,
    erhoben: false,
  },
];

for (const { fall, vorher, status, meldung, erhoben } of zweiteStarts) {
  test(`second start on the same profile: ${fall}; never a second window`, async () => {
    const erste = makeHome(), andere = makeHome();
    const shells = [];
    try {
      shells.push(startShell('quarvel', shellEnv(xvfb.display, erste)));
      const idA = await neuesFenster([]);
      await waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the logo');
      // Another user's Quarvel (its own data folder) opens over it.
      shells.push(startShell('quarvel', shellEnv(xvfb.display, andere)));
      const idB = await neuesFenster([idA]);
      await waitFor(async () => {
        const s = await stapel(xvfb.display);
        return s.includes(idA) && s.indexOf(idB) < s.indexOf(idA);
      }, 'the other window on top');

      vorher(erste.dataFolder);
      const zweiter = startShell('quarvel', shellEnv(xvfb.display, erste));
      shells.push(zweiter);
      // It ends, and no window of its own shows meanwhile.
      await waitFor(async () => {
        const neu = (await windowsNamed(xvfb.display, 'Quarvel')).filter((w) => ![idA, idB].includes(w));
        if (neu.length) throw new Error(`a second window opened on the same profile: ${neu}`);
        return zweiter.child.exitCode !== null || zweiter.child.signalCode !== null;
      }, 'the second start to end');
      const { code, stderr } = await zweiter.exited;
      assert.equal(code, status, stderr);
      assert.match(eigeneAusgabe(stderr), meldung);
      if (erhoben) {
        await waitFor(async () => {
          const s = await stapel(xvfb.display);
          return s.includes(idB) && s.indexOf(idA) < s.indexOf(idB);
        }, 'the first window brought to the front');
      }
      assert.deepEqual((await windowsNamed(xvfb.display, 'Quarvel')).sort(), [idA, idB].sort(), 'no third window');

      for (const [id, shell] of [[idA, shells[0]], [idB, shells[1]]]) {
        await closeWindow(xvfb.display, id);
        assert.equal((await shell.exited).code, 0);
      }
    } finally {
      beenden(shells);
      erste.remove();
      andere.remove();
    }
  });
}

// Screenshots in the real window: the seeded tester presses Ctrl+Shift+S, a PNG of the window's
// size lands in the pictures folder, the report card appears and its report reaches the demo
// server; Print takes another picture next to it. In a pictures folder that others can write,
// links planted there never carry a picture anywhere else nor over an existing file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  chmodSync, chownSync, existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync,
} from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, click, x, screenshot, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { TESTER_KONTO, anfragen, P } from '../lib/sitzung.mjs';
import { ZWEITER_NUTZER, alsZweiterNutzer, ohneZweitenNutzer } from '../lib/zweiter-nutzer.mjs';

const { xvfb, demo } = fensterMitDemoServer();

// In the 1280 × 800 window: a point of the report card's text area and of its button "Problem
// melden" (the card stands 76 px above the bottom edge, over the tab bar).
const TEXTFELD = [640, 566];
const MELDEN = [100, 632];
const GRUEN = '#1f5b47';

// Width and height from a PNG file's header.
function pngGroesse(datei) {
  const b = readFileSync(datei);
  assert.equal(b.subarray(1, 4).toString(), 'PNG');
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

test('Ctrl+Shift+S: a picture of the window in the pictures folder, the tester\'s card, the report at the server', async () => {
  await demo.popups({ popups: [] });  // no pop-up may cover the card
  const home = makeHome();
  const bilder = path.join(home.root, 'Bilder');
  const ordner = path.join(bilder, 'Quarvel');
  writeFileSync(path.join(home.config, 'user-dirs.dirs'), `XDG_PICTURES_DIR="${bilder}"\n`);
  const fotos = () => (existsSync(ordner) ? readdirSync(ordner).sort() : []);
  const shell = startShell('quarvel', shellEnv(xvfb.display, home, { XDG_PICTURES_DIR: bilder }));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, TESTER_KONTO);
    const vorher = (await anfragen(demo)).filter((a) => a.path === P + 'me/tester').length;

    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+shift+s'], xvfb.display);
    const [foto] = await waitFor(fotos, 'the picture in the pictures folder');
    assert.match(foto, /^Quarvel \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png$/);
    assert.deepEqual(pngGroesse(path.join(ordner, foto)), [1280, 800]);

    // The page heard of it: the tester check, then the card.
    await waitFor(async () => (await anfragen(demo)).filter((a) => a.path === P + 'me/tester').length > vorher, 'the tester check');
    await waitFor(async () => (await pixel(xvfb.display, ...MELDEN)) === GRUEN, 'the report card')
      .finally(() => screenshot(xvfb.display, path.join(buildDir, 'desktop-bildschirmfoto.png')));
    await click(xvfb.display, id, ...TEXTFELD);
    await x('xdotool', ['type', '--delay', '20', 'Karte ruckelt'], xvfb.display);
    // "Problem melden" by the keyboard: keys reach the page in order, where a click may overtake
    // the typed text on its way through the input method.
    await x('xdotool', ['key', 'Tab', 'space'], xvfb.display);
    const [bericht] = await waitFor(() => demo.problemberichte(), 'the report at the server');
    assert.equal(bericht.email, TESTER_KONTO.email);
    assert.deepEqual(bericht.felder.find((f) => f.name === 'text'), { name: 'text', wert: 'Karte ruckelt' });

    // Print takes a second picture; it keeps the first.
    await x('xdotool', ['key', 'Print'], xvfb.display);
    const beide = await waitFor(async () => fotos().length === 2 && fotos(), 'the second picture');
    assert.ok(beide.includes(foto));

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

// The second user plants links where the member's pictures go.
const alsFremder = (args) => x(...alsZweiterNutzer(args));

// "Quarvel 2026-12-13 14-03-07.png" for the shell's time zone (UTC, set below).
const fotoName = (ms) => `Quarvel ${new Date(ms).toISOString().slice(0, 19).replace('T', ' ').replaceAll(':', '-')}.png`;

// The plain files in `ordner`, links left out.
const dateienIn = (ordner) => readdirSync(ordner, { withFileTypes: true }).filter((d) => d.isFile()).map((d) => d.name);

// A member whose pictures folder everybody may write into, with the shell's window up; `pruefe`
// gets the folders and the running shell.
async function imOffenenBilderordner(pruefe) {
  const home = makeHome();
  chmodSync(home.root, 0o755);  // the other user reaches the pictures folder
  const bilder = path.join(home.root, 'Bilder');
  mkdirSync(bilder);
  chmodSync(bilder, 0o777);
  const ordner = path.join(bilder, 'Quarvel');
  writeFileSync(path.join(home.config, 'user-dirs.dirs'), `XDG_PICTURES_DIR="${bilder}"\n`);
  const shell = startShell('quarvel', shellEnv(xvfb.display, home, { XDG_PICTURES_DIR: bilder, TZ: 'UTC' }));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await pruefe({ home, bilder, ordner, shell });
    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
}

test('a Quarvel link planted by another user: the picture is refused, not carried into their folder', { skip: ohneZweitenNutzer }, async () => {
  await imOffenenBilderordner(async ({ home, bilder, ordner, shell }) => {
    const fremd = path.join(home.root, 'fremd');
    mkdirSync(fremd);
    chownSync(fremd, ZWEITER_NUTZER, ZWEITER_NUTZER);
    await alsFremder(['ln', '-s', fremd, ordner]);

    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+shift+s'], xvfb.display);
    await waitFor(() => shell.stderr().includes('Bildschirmfoto: ') || readdirSync(fremd).length, 'the refused picture');
    assert.deepEqual(readdirSync(fremd), []);
    assert.ok(lstatSync(ordner).isSymbolicLink(), 'the link stays as it was');
    assert.deepEqual(readdirSync(bilder), ['Quarvel']);
    assert.match(shell.stderr(), /Bildschirmfoto: .*Quarvel/);
  });
});

test('dangling links named like the next pictures: each picture is a new file in the member\'s folder', async () => {
  await imOffenenBilderordner(async ({ home, ordner }) => {
    mkdirSync(ordner, { mode: 0o755 });
    const autostart = path.join(home.config, 'autostart');
    mkdirSync(autostart);
    // One link for every second of the next minute, each to a start entry that does not exist yet.
    const jetzt = Date.now();
    const links = [];
    for (let i = -2; i < 60; ++i) {
      const link = path.join(ordner, fotoName(jetzt + i * 1000));
      symlinkSync(path.join(autostart, `planted-${i + 2}.desktop`), link);
      links.push(link);
    }

    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+shift+s'], xvfb.display);
    await waitFor(() => dateienIn(ordner).length || readdirSync(autostart).length, 'the picture');
    assert.deepEqual(readdirSync(autostart), []);
    const [foto] = dateienIn(ordner);
    assert.match(foto, /^Quarvel \d{4}-\d\d-\d\d \d\d-\d\d-\d\d \(2\)\.png$/);
    assert.deepEqual(pngGroesse(path.join(ordner, foto)), [1280, 800]);
    for (const link of links) assert.ok(lstatSync(link).isSymbolicLink() && !existsSync(link), link);
  });
});

// Swaps links to `ziel` in and out under the names the next pictures would take, as fast as it can.
const RENNER = `
const fs = require('node:fs'), path = require('node:path');
const [ordner, ziel] = process.argv.slice(1);
const name = (ms, n) => 'Quarvel ' + new Date(ms).toISOString().slice(0, 19).replace('T', ' ').replaceAll(':', '-') +
  (n > 1 ? ' (' + n + ')' : '') + '.png';
for (;;) {
  const jetzt = Date.now(), namen = [];
  for (const ms of [jetzt, jetzt + 1000]) for (let n = 1; n <= 6; ++n) namen.push(path.join(ordner, name(ms, n)));
  for (let runde = 0; runde < 200; ++runde) {
    const gesetzt = namen.filter((n) => { try { fs.symlinkSync(ziel, n); return true; } catch { return false; } });
    for (const n of gesetzt) fs.unlinkSync(n);
  }
}
`;

test('a racer swapping links under the next names: no existing file is ever written', async () => {
  await imOffenenBilderordner(async ({ home, ordner }) => {
    mkdirSync(ordner, { mode: 0o755 });
    const geheim = path.join(home.root, 'geheim.txt');
    writeFileSync(geheim, 'unverändert\n');
    const renner = spawn(process.execPath, ['-e', RENNER, ordner, geheim], { stdio: 'ignore' });
    try {
      for (let i = 1; i <= 30; ++i) {
        await x('xdotool', ['key', 'Print'], xvfb.display);
        await waitFor(() => dateienIn(ordner).length >= i || readFileSync(geheim, 'utf8') !== 'unverändert\n', `picture ${i}`);
        assert.ok(readFileSync(geheim, 'utf8') === 'unverändert\n', `the existing file was written after picture ${i}`);
      }
    } finally {
      renner.kill();
    }
    for (const foto of dateienIn(ordner)) assert.deepEqual(pngGroesse(path.join(ordner, foto)), [1280, 800], foto);
  });
});

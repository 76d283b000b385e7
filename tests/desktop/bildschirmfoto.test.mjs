// Screenshots in the real window: the seeded tester presses Ctrl+Shift+S, a PNG of the window's
// size lands in the pictures folder, the report card appears and its report reaches the demo
// server; Print takes another picture next to it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, pixel, click, x, screenshot, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';
import { TESTER_KONTO, anfragen, P } from '../lib/sitzung.mjs';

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

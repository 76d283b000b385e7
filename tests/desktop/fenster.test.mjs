// One window per data folder, and page zoom, in the real window: a second start brings the running
// window to the front and ends with status 0; Ctrl with plus, minus, 0 and the wheel zooms the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, closeWindow, pixel, screenshot, x, LOGO,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';

let xvfb;
before(async () => { xvfb = await startXvfb(); });
after(() => xvfb.stop());

// The top-level windows from the top down, as xwininfo lists them (decimal ids, as xdotool gives them).
async function stapel(display) {
  const out = await x('xwininfo', ['-root', '-children'], display);
  return [...out.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => String(parseInt(m[1], 16)));
}

async function neuesFenster(display, bekannt) {
  const [id] = await waitFor(async () => (await windowsNamed(display, 'Quarvel')).filter((w) => !bekannt.includes(w)),
    'a new Quarvel window');
  return id;
}

const logo = () => waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the logo');

test('a second start on the same data folder brings the first window to the front and ends with 0', async () => {
  const erste = makeHome(), andere = makeHome();
  const a = startShell('quarvel', shellEnv(xvfb.display, erste));
  let b;
  try {
    const idA = await neuesFenster(xvfb.display, []);
    await logo();
    // Another user's Quarvel (its own data folder) opens over it.
    b = startShell('quarvel', shellEnv(xvfb.display, andere));
    const idB = await neuesFenster(xvfb.display, [idA]);
    await waitFor(async () => {
      const s = await stapel(xvfb.display);
      return s.includes(idA) && s.indexOf(idB) < s.indexOf(idA);
    }, 'the other window on top');

    const zweiter = await startShell('quarvel', shellEnv(xvfb.display, erste)).exited;
    assert.equal(zweiter.code, 0, zweiter.stderr);
    await waitFor(async () => {
      const s = await stapel(xvfb.display);
      return s.includes(idB) && s.indexOf(idA) < s.indexOf(idB);
    }, 'the first window brought to the front');
    assert.deepEqual((await windowsNamed(xvfb.display, 'Quarvel')).sort(), [idA, idB].sort(), 'no third window');

    // The first window goes on as before and ends normally; a start after it opens a window again.
    await closeWindow(xvfb.display, idA);
    assert.equal((await a.exited).code, 0);
    const c = startShell('quarvel', shellEnv(xvfb.display, erste));
    const idC = await neuesFenster(xvfb.display, [idB]);
    await closeWindow(xvfb.display, idC);
    assert.equal((await c.exited).code, 0);
    await closeWindow(xvfb.display, idB);
    assert.equal((await b.exited).code, 0);
  } finally {
    for (const s of [a, b]) if (s && s.child.exitCode === null && s.child.signalCode === null) s.child.kill();
    erste.remove();
    andere.remove();
  }
});

test('Ctrl with plus, minus, 0 and the wheel zooms the page between 50 % and 200 %', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await shellFenster(xvfb.display);
    await logo();
    // The width of the logo's green at the top of the sign-in screen grows with the zoom (across
    // the whole width: on a wide page the screen is a centred column).
    const breite = async (hoehe = 250) => Number(await x('convert', ['x:root', '-crop', `1280x${hoehe}+0+0`, '+repage',
      '-fill', 'black', '+opaque', LOGO.colour, '-fill', 'white', '-opaque', LOGO.colour, '-trim', '-format', '%w', 'info:'], xvfb.display));
    const normal = await breite();
    // At 50 % the green button comes into the area: there only the logo's rows count.
    let zuletzt;
    const bei = (zoom, was, hoehe) => waitFor(async () => {
      zuletzt = (await breite(hoehe)) / normal;
      return Math.abs(zuletzt - zoom) < 0.04;
    }, was).catch(async (e) => {
      await screenshot(xvfb.display, path.join(buildDir, 'desktop-zoom-fehler.png'));
      throw new Error(`${e.message}: the logo is ${zuletzt?.toFixed(2)} of its width at 100 %, not ${zoom}`);
    });
    const taste = (t) => x('xdotool', ['key', '--clearmodifiers', t], xvfb.display);
    // Keys go to the window under the pointer (no window manager gives focus).
    await x('xdotool', ['mousemove', '--window', id, '1250', '790'], xvfb.display);

    await taste('ctrl+plus');
    await bei(1.1, '110 %');
    await taste('ctrl+0');
    await bei(1, '100 % after Ctrl+0');
    await taste('ctrl+minus');
    await bei(0.9, '90 %');
    await taste('ctrl+0');
    await bei(1, '100 % again');

    // The wheel turned away from the user with Ctrl held zooms in one step, towards the user out.
    await x('xdotool', ['keydown', 'ctrl', 'click', '4', 'keyup', 'ctrl'], xvfb.display);
    await bei(1.1, '110 % by the wheel');
    await x('xdotool', ['keydown', 'ctrl', 'click', '5', 'click', '5', 'keyup', 'ctrl'], xvfb.display);
    await bei(0.9, '90 % by the wheel');

    // Beyond the ends the level stays at 200 % or 50 %.
    await taste('ctrl+0');
    for (let i = 0; i < 8; i += 1) await taste('ctrl+plus');
    await bei(2, '200 %');
    await taste('ctrl+0');
    for (let i = 0; i < 8; i += 1) await taste('ctrl+minus');
    await bei(0.5, '50 %', 120);

    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    home.remove();
  }
});

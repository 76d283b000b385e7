// The real shell in a real window under Xvfb, checked from outside.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, closeWindow, screenshot,
  pixel, click, x, startReportServer, LOGO, fromBuild, nachkommen, umgebung,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';

const USER_AGENT = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  `Chrome/130.0.0.0 Safari/537.36 Edg/130.0.0.0 QuarvelApp/${fromBuild('QV_VERSION')} (Windows)`;

let xvfb;
before(async () => { xvfb = await startXvfb(); });
after(() => xvfb.stop());

const theWindow = () => shellFenster(xvfb.display);

async function closeAndWait(shell, id) {
  await closeWindow(xvfb.display, id);
  return shell.exited;
}

test('the main window: identity, size, icon, frame page, data folder, exit status 0', async () => {
  const home = makeHome();
  const shell = startShell('quarvel', shellEnv(xvfb.display, home));
  try {
    const id = await theWindow();
    const info = await x('xwininfo', ['-id', id], xvfb.display);
    assert.match(info, /Width: 1280\n/);
    assert.match(info, /Height: 800\n/);
    const hints = await x('xprop', ['-id', id, 'WM_NORMAL_HINTS', '_NET_WM_ICON', 'WM_NAME'], xvfb.display);
    assert.match(hints, /program specified minimum size: 900 by 600/);
    assert.doesNotMatch(hints, /position/i, 'the system places the window');
    assert.match(hints, /_NET_WM_ICON\(CARDINAL\) = +\t?Icon \(\d+ x \d+\)|_NET_WM_ICON\(CARDINAL\) = \d/);
    assert.match(hints, /WM_NAME\(\w+\) = "Quarvel"/);
    assert.ok(existsSync(home.dataFolder), 'data folder created');

    // The stand-in sign-in screen: page background and the green logo hexagon.
    await waitFor(async () => (await pixel(xvfb.display, ...LOGO.at)) === LOGO.colour, 'the logo to be drawn');
    assert.equal(await pixel(xvfb.display, 600, 500), '#f2efe9');
    await screenshot(xvfb.display, path.join(buildDir, 'desktop-main-window.png'));
    assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1);

    // Where no graphics processor can draw, the page's process paints in software as the window does.
    const grafik = existsSync('/dev/dri') && readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));
    const seite = nachkommen(shell.child.pid, 'WebKitWebProces');
    assert.ok(seite.length > 0, 'the page runs in a process of its own');
    for (const p of seite) {
      const { GSK_RENDERER, WEBKIT_SKIA_ENABLE_CPU_RENDERING } = umgebung(p);
      assert.deepEqual({ GSK_RENDERER, WEBKIT_SKIA_ENABLE_CPU_RENDERING }, grafik
        ? { GSK_RENDERER: undefined, WEBKIT_SKIA_ENABLE_CPU_RENDERING: undefined }
        : { GSK_RENDERER: 'cairo', WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' });
    }

    const { code, stderr } = await closeAndWait(shell, id);
    assert.equal(code, 0, stderr);
    assert.deepEqual(await windowsNamed(xvfb.display, 'Quarvel'), []);
  } finally {
    shell.child.kill('SIGKILL');
    home.remove();
  }
});

test('a data folder that cannot be created ends with 101 and leaves no window', async () => {
  const home = makeHome();
  const blocked = path.join(home.root, 'not-a-folder');
  writeFileSync(blocked, 'a file in the way');
  const shell = startShell('quarvel', shellEnv(xvfb.display, home, { XDG_DATA_HOME: blocked }));
  const { code, stderr } = await shell.exited;
  assert.equal(code, 101);
  assert.match(stderr, /^Failed to setup app: cannot create the data folder /m);
  assert.deepEqual(await windowsNamed(xvfb.display, 'Quarvel'), []);
  home.remove();
});

test('without a display the start fails with 101', async () => {
  const home = makeHome();
  const env = shellEnv(xvfb.display, home);
  delete env.DISPLAY;
  const { code, stderr } = await startShell('quarvel', env).exited;
  assert.equal(code, 101);
  assert.match(stderr, /^Quarvel konnte nicht starten: cannot open the display$/m);
  home.remove();
});

// The same shell serving a test page that reports to a loopback server on the community origin.
test('in the real web view: policy, user agent, storage across restarts, navigation rules', async () => {
  const home = makeHome();
  const server = await startReportServer();
  let shell;
  try {
    shell = startShell('quarvel-fixture', shellEnv(xvfb.display, home));
    const id = await theWindow();
    const [first] = await waitFor(() => server.reports('loaded'), 'the test page to report');
    assert.equal(first.page, 'quarvel://localhost/index.html');
    assert.equal(first.inline, 'blocked', 'inline scripts do not run');
    assert.equal(first.styleWorks, true, 'style attributes set by scripts work');
    assert.equal(first.blockedFetch, 'refused');
    assert.equal(server.requests.filter((r) => r.url === '/csp-probe').length, 0, 'unlisted host never reached');
    assert.equal(first.ua, USER_AGENT);
    assert.equal(first.storageApi, true);
    assert.equal(first.starts, 1);
    assert.match(await x('xprop', ['-id', id, 'WM_NAME'], xvfb.display), /"Quarvel"/, 'page title ignored');

    const handed = async (n) => waitFor(() => home.handedOver().length >= n && home.handedOver(), `${n} hand-overs`);
    await click(xvfb.display, id, 100, 65);    // https link, target _blank: link-click rule
    assert.deepEqual(await handed(1), ['https://example.com/extern?a=1']);
    await click(xvfb.display, id, 100, 145);   // mailto link without target: navigation rule
    assert.deepEqual((await handed(2)).slice(1), ['mailto:info@example.com']);
    await click(xvfb.display, id, 100, 225);   // geo link, target _blank: new-window rule
    assert.deepEqual((await handed(3)).slice(2), ['geo:52.5,13.4']);
    await click(xvfb.display, id, 100, 305);   // window.open: refused, handed over
    assert.deepEqual((await handed(4)).slice(3), ['https://example.com/popup']);
    const [opened] = await waitFor(() => server.reports('opened'), 'the window.open report');
    assert.equal(opened.gotWindow, false);

    // Cancelled, nothing handed over, the page stays as it was: a link clicked after them is
    // still there, and its hand-over is the next one.
    await click(xvfb.display, id, 100, 385);   // file:
    await click(xvfb.display, id, 100, 465);   // about:blank#x
    await click(xvfb.display, id, 100, 145);   // mailto again
    assert.deepEqual((await handed(5)).slice(4), ['mailto:info@example.com']);
    assert.equal(server.reports('loaded').length, 1, 'no reload');
    assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1, 'never a second window');

    await click(xvfb.display, id, 100, 545);   // internal link: stays in the window
    const loads = await waitFor(() => server.reports('loaded').length >= 2 && server.reports('loaded'), 'the second page');
    assert.equal(loads[1].page, 'quarvel://localhost/zweite.html');
    assert.equal(home.handedOver().length, 5, home.handedOver().join('\n'));

    let { code, stderr } = await closeAndWait(shell, id);
    assert.equal(code, 0, stderr);

    // Stored values survive a restart.
    shell = startShell('quarvel-fixture', shellEnv(xvfb.display, home));
    const id2 = await theWindow();
    const again = await waitFor(() => server.reports('loaded').length >= 3 && server.reports('loaded'), 'the restart');
    assert.equal(again[2].starts, 3);
    ({ code } = await closeAndWait(shell, id2));
    assert.equal(code, 0);
  } finally {
    shell?.child.kill('SIGKILL');
    await server.stop();
    home.remove();
  }
});

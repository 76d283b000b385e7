// The real window under its own Xvfb, watched from outside: X11 tools for title, size and
// clicks, a fake system URL handler registered through XDG_DATA_HOME/mimeapps.list, and a
// loopback server standing in for the community server.
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, chmodSync, rmSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { before, after } from 'node:test';
import { startDemoServer } from '../../lib/demo-server.mjs';
import { buildDir } from '../../lib/ordner.mjs';
import { waitFor, withinLimit } from '../../lib/warten.mjs';

const run = promisify(execFile);
// A value of the build under test that ctest hands over (QV_VERSION, QV_ARCH, ...; see
// tests/CMakeLists.txt).
export function fromBuild(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the desktop tests through ctest`);
  return value;
}
export const APP_ID = 'app.quarvel.desktop';

export async function startXvfb() {
  // -noreset: by default the server resets when its last client leaves, and a shell that starts
  // during the reset cannot open the display; the tests' X tools come and go all the time.
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await withinLimit(new Promise((resolve, reject) => {
    let out = '';
    child.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(':' + out.trim());
    });
    child.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  }), 60000, 'Xvfb to start');
  return { display, stop: () => child.kill() };
}

// The hooks of a window test file that talks to the demo server: one Xvfb and one demo server
// (on its fixed port) for the file. The returned { xvfb, demo } are filled in once started.
export function fensterMitDemoServer() {
  const xvfb = {};
  const demo = {};
  before(async () => {
    const [x, d] = await Promise.all([startXvfb(), startDemoServer()]);
    Object.assign(xvfb, x);
    Object.assign(demo, d);
  });
  after(async () => {
    xvfb.stop?.();
    await demo.stop?.();
  });
  return { xvfb, demo };
}

// A private home for one test: data folder, config folder and the fake URL handler.
export function makeHome() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'qv-desktop-'));
  const data = path.join(root, 'data'), config = path.join(root, 'config');
  const handed = path.join(root, 'handed-over.txt');
  const handler = path.join(root, 'handler.sh');
  mkdirSync(path.join(data, 'applications'), { recursive: true });
  mkdirSync(config, { recursive: true });
  writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${handed}'\n`);
  chmodSync(handler, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel', 'geo', 'maps', 'file'];
  writeFileSync(path.join(data, 'applications', 'qv-fake-handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake handler\nExec=${handler} %u\nNoDisplay=true\n` +
    `MimeType=${schemes.map((s) => `x-scheme-handler/${s}`).join(';')};\n`);
  writeFileSync(path.join(config, 'mimeapps.list'),
    '[Default Applications]\n' + schemes.map((s) => `x-scheme-handler/${s}=qv-fake-handler.desktop`).join('\n') + '\n');
  return {
    root, data, config,
    dataFolder: path.join(data, APP_ID),
    handedOver: () => (existsSync(handed) ? readFileSync(handed, 'utf8').split('\n').filter(Boolean) : []),
    // The web view's helper processes may still write caches for a moment after the shell exits;
    // a folder left behind in /tmp is no test failure.
    remove: () => {
      try { rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }); } catch {}
    },
  };
}

export function shellEnv(display, home, extra = {}) {
  return {
    PATH: process.env.PATH,
    HOME: home.root,
    DISPLAY: display,
    XDG_DATA_HOME: home.data,
    XDG_CONFIG_HOME: home.config,
    XDG_CACHE_HOME: path.join(home.root, 'cache'),
    XDG_RUNTIME_DIR: home.root,
    // No session bus: otherwise portal calls wait for answers that never come.
    DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent',
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...extra,
  };
}

// What a shell that seems stuck is doing, for the failure message: each thread's name, state and
// kernel wait channel, then the threads' stacks where gdb is installed.
export async function shellZustand(shell) {
  const pid = shell.child.pid;
  const zeilen = [];
  try {
    for (const t of readdirSync(`/proc/${pid}/task`)) {
      const stat = readFileSync(`/proc/${pid}/task/${t}/stat`, 'utf8');
      const wchan = readFileSync(`/proc/${pid}/task/${t}/wchan`, 'utf8');
      zeilen.push(`${t} ${stat.slice(stat.indexOf('(')).split(' ').slice(0, 2).join(' ')} ${wchan}`);
    }
  } catch {
    return 'the shell has ended';
  }
  try {
    const { stdout } = await run('gdb', ['-p', String(pid), '-batch', '-ex', 'thread apply all bt 12'], { timeout: 60000, maxBuffer: 8 << 20 });
    zeilen.push(stdout.split('\n').filter((z) => /^(Thread|#)/.test(z)).join('\n'));
  } catch {
    // no gdb here: the thread states must do
  }
  return zeilen.join('\n');
}

// The pids of every descendant of `pid` (the web view's processes of a shell, say), from /proc;
// with `name`, only those whose command name begins with it. One snapshot: a process that ends
// while it is read is left out, not an error.
export function nachkommen(pid, name = '') {
  const kinder = new Map();
  const namen = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      namen.set(Number(d), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
      if (!kinder.has(ppid)) kinder.set(ppid, []);
      kinder.get(ppid).push(Number(d));
    } catch {
      // The process ended meanwhile.
    }
  }
  const alle = [];
  const offen = [...(kinder.get(pid) || [])];
  while (offen.length) {
    const p = offen.pop();
    alle.push(p);
    offen.push(...(kinder.get(p) || []));
  }
  return alle.filter((p) => namen.get(p).startsWith(name));
}

// The environment a process was started with, as an object.
export function umgebung(pid) {
  return Object.fromEntries(readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean)
    .map((z) => [z.slice(0, z.indexOf('=')), z.slice(z.indexOf('=') + 1)]));
}

// The shell's own words on its error stream. The web engine's sandbox starts a D-Bus proxy that
// shares the stream and, with no session bus in the tests, may complain about it before the
// shell ends; that line is the test machine's, not the shell's.
export const eigeneAusgabe = (stderr) =>
  stderr.replace(/^\n?\*\* \(process:\d+\): WARNING \*\*: [\d:.]+: Failed to connect to bus: .*\n/gm, '');

// The shell started last: a wait for its window gives up as soon as it has ended, and says why.
let letzteShell = null;

// Starts a shell binary; resolves once it has exited with { code, stderr }.
export function startShell(binary, env) {
  const child = spawn(path.join(buildDir, binary), [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal, stderr })));
  letzteShell = { child, exited, stderr: () => stderr };
  return letzteShell;
}

// Runs an X11 tool; one that does not end within 30 s is killed and fails.
export async function x(cmd, args, display) {
  // Pixel dumps of a screen area run to a few MB.
  const { stdout } = await run(cmd, args, { env: { ...process.env, DISPLAY: display }, timeout: 30000, maxBuffer: 64 << 20 });
  return stdout;
}

// Ids of the mapped top-level windows with the given title.
export async function windowsNamed(display, title) {
  try {
    const out = await x('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], display);
    return out.split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

export async function closeWindow(display, id) {
  await x(path.join(buildDir, 'x11-close-window'), [id], display);
}

export async function screenshot(display, file) {
  await x('import', ['-window', 'root', file], display);
  return file;
}

// The first thing the front end draws, the green logo hexagon of the sign-in screen: a point of
// it and its colour. Tests wait for it before they look at or type into the page. The 1280 px
// window shows the screen in a centred column of 640 px, from x = 320 on.
export const SPALTE_X = 320;
export const LOGO = { at: [SPALTE_X + 14, 56], colour: '#1f5b47' };

// Colour of one screen pixel as "#rrggbb".
export async function pixel(display, px, py) {
  const out = await x('import', ['-window', 'root', '-crop', `1x1+${px}+${py}`, '-depth', '8', 'txt:-'], display);
  return out.match(/#[0-9A-F]{6}/i)[0].toLowerCase();
}

// The colours of a screen area (w × h at x, y), shrunk to a grid of gw × gh samples: colour → count.
export async function flaechenFarben(display, [px, py, w, h], [gw, gh]) {
  const out = await x('convert', ['x:root', '-crop', `${w}x${h}+${px}+${py}`, '+repage', '-scale', `${gw}x${gh}!`,
    '-depth', '8', 'txt:-'], display);
  const zaehler = new Map();
  for (const [farbe] of out.matchAll(/#[0-9A-F]{6}/gi)) zaehler.set(farbe.toLowerCase(), (zaehler.get(farbe.toLowerCase()) || 0) + 1);
  return zaehler;
}

export async function click(display, id, px, py) {
  await x('xdotool', ['mousemove', '--window', id, String(px), String(py), 'click', '1'], display);
}

// A point near the bottom-left corner of the 1280 × 800 window and its colour on the page
// background (the sign-in screen) and under the tab bar drawn over it (signed in).
export const UNTEN = { at: [10, 790], seite: '#f2efe9', leiste: '#fefefe' };

// The id of the window of `shell` (by default the one started last), once it is mapped. Several
// test files may start their windows at once: a slow start is no failure, but a shell that ends
// first is, at once. With no shell (another program's window), only the wait remains.
export async function shellFenster(display, shell = letzteShell) {
  const [id] = await waitFor(() => {
    const { exitCode, signalCode } = shell?.child ?? {};
    if (exitCode != null || signalCode != null) {
      throw new Error(`the shell ended (${exitCode ?? signalCode}) before its window appeared`);
    }
    return windowsNamed(display, 'Quarvel');
  }, 'the Quarvel window', 180000).catch(async (e) => {
    if (shell) e.message += `\nthe shell's error stream so far:\n${shell.stderr().slice(-4000)}\n${await shellZustand(shell)}`;
    throw e;
  });
  return id;
}

// The id of the Quarvel window, once the point near its bottom-left corner shows `farbe`.
export async function quarvelFenster(display, farbe, was, shell = letzteShell) {
  const id = await shellFenster(display, shell);
  await waitFor(async () => (await pixel(display, ...UNTEN.at)) === farbe, was);
  return id;
}

// The middle of the sign-in screen's e-mail field, and the left part of its text line (x, y, w, h),
// where typed text begins.
export const EMAIL_FELD = [640, 223];
export const EMAIL_TEXT = [330, 208, 200, 30];

// Signs in with konto ({ email, passwort }) on the sign-in screen of window `id`: once the screen is
// drawn, a click into the e-mail field, then on with the keyboard (e-mail, password, button).
// Resolves once the tab bar is drawn. The page's background shows before the app has built the
// form; keys typed then would reach no field, so the wait is for the logo, drawn with the form. The
// click, not a Tab from the page, puts the focus in the field: after another screen, Tab goes on
// from where that screen's focus was.
export async function anmelden(display, id, konto) {
  await waitFor(async () => (await pixel(display, ...LOGO.at)) === LOGO.colour, 'the sign-in screen to be drawn');
  await click(display, id, ...EMAIL_FELD);
  await x('xdotool', ['type', '--delay', '20', konto.email], display);
  await x('xdotool', ['key', 'Tab'], display);
  await x('xdotool', ['type', '--delay', '20', konto.passwort], display);
  await x('xdotool', ['key', 'Tab', 'space'], display);
  await waitFor(async () => (await pixel(display, ...UNTEN.at)) === UNTEN.leiste, 'the tab bar after signing in').catch(async (e) => {
    // What the sign-in screen shows instead (an error line, a half-typed field) is in the picture.
    const bild = await screenshot(display, path.join(buildDir, `anmeldung-fehler-${Date.now()}.png`));
    throw new Error(`${e.message} (the window as it was: ${bild})`);
  });
}

// Loopback server on the community-server origin of the demo build: records every request.
export async function startReportServer(port = 8787) {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      res.writeHead(204, { 'Access-Control-Allow-Origin': '*' });
      res.end();
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', (e) => reject(new Error(`port ${port} is busy (is the demo server running?): ${e.message}`)));
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    requests,
    reports: (what) => requests.filter((r) => r.url === `/report/${what}`).map((r) => ({ ...JSON.parse(r.body), ua: r.headers['user-agent'] })),
    stop: () => new Promise((r) => server.close(r)),
  };
}

// ---- Releases for the update check ----------------------------------------------------------
// The demo and test builds trust a self-signed loopback certificate and a minisign key pair
// made in the build folder (src/update/trust.cmake); release builds trust neither.
export const trustDir = path.join(buildDir, 'update-trust');
export function haveTestReleases() {
  const cache = path.join(buildDir, 'CMakeCache.txt');
  if (!existsSync(cache)) return false;
  const text = readFileSync(cache, 'utf8');
  // The build's own key is built in only when no release key was given.
  return /^QV_UPDATE_LOCAL_RELEASES:BOOL=ON$/m.test(text) && /^QV_UPDATE_PUBKEY:STRING=$/m.test(text);
}

// Signs `file` with the build's release key; the Base64 text of the signature file.
export async function signRelease(file, trustedComment) {
  const sig = `${file}.minisig`;
  await run('minisign', ['-S', '-s', path.join(trustDir, 'release.key'), '-m', file, '-x', sig, '-t', trustedComment]);
  return readFileSync(sig).toString('base64');
}

// HTTPS on 127.0.0.1 (the update endpoint of the demo build). `routes` maps a path to a
// function (req, res); every request is logged before it is answered.
export async function startReleaseServer(routes, port = 8788) {
  const requests = [];
  const server = https.createServer({
    cert: readFileSync(path.join(trustDir, 'loopback-cert.pem')),
    key: readFileSync(path.join(trustDir, 'loopback-key.pem')),
  }, (req, res) => {
    requests.push({ url: req.url, headers: req.headers });
    const route = routes[req.url];
    if (route) route(req, res);
    else { res.writeHead(404); res.end(); }
  });
  await new Promise((resolve, reject) => {
    server.once('error', (e) => reject(new Error(`port ${port} is busy: ${e.message}`)));
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    requests,
    url: (p) => `https://127.0.0.1:${port}${p}`,
    stop: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}

// The update check of the real binary under Xvfb: a signed release on the loopback release
// server is downloaded, verified and started, and Quarvel ends with status 0; closing the
// window during a slow download ends the process and installs nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, closeWindow,
  haveTestReleases, signRelease, startReleaseServer, fromBuild, shellZustand, eigeneAusgabe,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor, withinLimit } from '../lib/warten.mjs';

const run = promisify(execFile);
const MANIFEST = '/downloads/desktop/latest.json';
// The build's version and the platform key its update check looks for first; the release on
// offer is the next patch version.
const VERSION = fromBuild('QV_VERSION');
const PLATFORM_KEY = ['QV_UPDATE_TARGET', 'QV_ARCH', 'QV_INSTALLER_KIND'].map(fromBuild).join('-');
const [major, minor, patch] = VERSION.split('.').map(Number);
const NEWER = `${major}.${minor}.${patch + 1}`;
const skip = haveTestReleases() ? false : 'this build has no test release key (QV_UPDATE_LOCAL_RELEASES is off)';

let xvfb;
before(async () => { if (!skip) xvfb = await startXvfb(); });
after(() => xvfb?.stop());

// A zip archive holding the recording test installer under a release name, signed with the
// build's release key.
async function release(home, version) {
  const dir = path.join(home.root, `release-${version}`);
  mkdirSync(dir);
  copyFileSync(path.join(buildDir, 'qv-test-installer'), path.join(dir, `quarvel-${version}.run`));
  await run('zip', ['-q', '-X', 'release.zip', `quarvel-${version}.run`], { cwd: dir });
  const zip = path.join(dir, 'release.zip');
  return { bytes: readFileSync(zip), signature: await signRelease(zip, `version:${version}\tfile:release.zip`) };
}

function manifest(server, version, signature) {
  return JSON.stringify({
    version,
    notes: 'Testversion',
    pub_date: '2024-05-01T10:00:00Z',
    platforms: { [PLATFORM_KEY]: { url: server.url('/files/release.zip'), signature } },
  });
}

// The process's end, or a failure after a generous limit (a process that does not end at all
// must not hang the suite).
const exitOf = (shell, limitMs = 120000) => withinLimit(shell.exited, limitMs, 'Quarvel to end').catch(async (e) => {
  e.message += `\nthe shell's error stream so far:\n${shell.stderr().slice(-4000)}\n${await shellZustand(shell)}`;
  throw e;
});

const updateFolders = (tmp) => readdirSync(tmp).filter((name) => name.startsWith('quarvel-update-'));

// TMPDIR of the shell: the only place the installer may be written.
function privateTemp(home) {
  const tmp = path.join(home.root, 'tmp');
  mkdirSync(tmp, { recursive: true });
  return tmp;
}

for (const version of [NEWER, `${NEWER}-beta.1`]) {
  test(`a signed ${version} is downloaded, started with the update switches, and Quarvel ends with 0`, { skip }, async () => {
    const home = makeHome();
    const { bytes, signature } = await release(home, version);
    const routes = {};
    const server = await startReleaseServer(routes);
    routes[MANIFEST] = (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(manifest(server, version, signature));
    };
    routes['/files/release.zip'] = (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': bytes.length });
      res.end(bytes);
    };
    const tmp = privateTemp(home);
    const record = path.join(home.root, 'installer-started.txt');
    const shell = startShell('quarvel', shellEnv(xvfb.display, home, { TMPDIR: tmp, QV_TEST_INSTALLER_RECORD: record }));
    try {
      const { code, signal, stderr } = await exitOf(shell);
      assert.equal(signal, null);
      assert.equal(code, 0);
      assert.equal(eigeneAusgabe(stderr), '', 'the update is silent');

      const [program, ...args] = (await waitFor(() => existsSync(record) && readFileSync(record, 'utf8'), 'the installer'))
        .split('\n').filter(Boolean);
      assert.deepEqual(args, ['--passive', '--update']);
      // Our own folder and name, never the name inside the archive.
      assert.equal(path.dirname(path.dirname(program)), tmp);
      assert.match(path.basename(path.dirname(program)), /^quarvel-update-[0-9a-f]{16}$/);
      assert.equal(path.basename(program), 'quarvel-setup.run');
      assert.deepEqual(updateFolders(tmp), [path.basename(path.dirname(program))]);

      const [check, download] = server.requests;
      assert.equal(check.url, MANIFEST);
      assert.equal(check.headers.accept, 'application/json');
      assert.equal(check.headers['user-agent'], `quarvel-updater/${VERSION}`);
      assert.equal(download.url, '/files/release.zip');
      assert.equal(download.headers.accept, 'application/octet-stream');
      assert.equal(server.requests.length, 2);
      assert.deepEqual(await windowsNamed(xvfb.display, 'Quarvel'), []);
    } finally {
      shell.child.kill('SIGKILL');
      await server.stop();
      home.remove();
    }
  });
}

test('closing the window during a slow download ends Quarvel with 0 and installs nothing', { skip }, async () => {
  const home = makeHome();
  const { bytes, signature } = await release(home, NEWER);
  const routes = {};
  const server = await startReleaseServer(routes);
  let sentPart = false;
  routes[MANIFEST] = (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(manifest(server, NEWER, signature));
  };
  // Half of the file, then nothing more: the download stays under way.
  routes['/files/release.zip'] = (req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': bytes.length });
    res.write(bytes.subarray(0, bytes.length >> 1), () => { sentPart = true; });
  };
  const tmp = privateTemp(home);
  const record = path.join(home.root, 'installer-started.txt');
  const shell = startShell('quarvel', shellEnv(xvfb.display, home, { TMPDIR: tmp, QV_TEST_INSTALLER_RECORD: record }));
  try {
    const id = await shellFenster(xvfb.display);
    await waitFor(() => sentPart, 'the download to be under way');
    await closeWindow(xvfb.display, id);
    const { code, signal, stderr } = await exitOf(shell);
    assert.equal(signal, null);
    assert.equal(code, 0);
    assert.equal(eigeneAusgabe(stderr), '');
    assert.deepEqual(updateFolders(tmp), [], 'nothing written');
    assert.equal(existsSync(record), false, 'no installer started');
    assert.deepEqual(server.requests.map((r) => r.url), [MANIFEST, '/files/release.zip']);
  } finally {
    shell.child.kill('SIGKILL');
    await server.stop();
    home.remove();
  }
});

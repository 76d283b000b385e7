// Shared pieces of the browser tests: the asset server of the shell, Debian's Chromium,
// and a fresh context per test. Tests find the build through QV_BUILD_DIR (set by ctest).
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after, beforeEach, afterEach } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../../..');
export const buildDir = process.env.QV_BUILD_DIR || path.join(sourceDir, 'build/demo');

// Starts build/<preset>/quarvel-assets on a free loopback port.
// Resolves to { origin, url(p), stop() }; origin is http://quarvel.localhost:PORT.
export function startAssetServer() {
  const bin = path.join(buildDir, 'quarvel-assets');
  if (!existsSync(bin)) throw new Error(`${bin} is missing: build the project first`);
  const child = spawn(bin, ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`quarvel-assets exited with ${code}`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/quarvel\.localhost:\d+)/);
      if (!m) return;
      child.removeAllListeners('exit');
      let stopping = false;
      // A server that dies under a test would otherwise only show as refused connections.
      child.once('exit', (code, signal) => {
        if (!stopping) console.error(`quarvel-assets ended early (code ${code}, signal ${signal})`);
      });
      const origin = m[1];
      resolve({
        origin,
        url: (p = '/') => origin + p,
        stop: () => new Promise((done) => {
          stopping = true;
          if (child.exitCode !== null || child.signalCode !== null) return done();
          child.once('exit', () => done());
          child.kill('SIGTERM');
        }),
      });
    });
  });
}

const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((p) => existsSync(p));

export function launchBrowser(extraArgs = []) {
  if (!CHROMIUM) throw new Error('Debian chromium is not installed');
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-dev-shm-usage', ...extraArgs,
    ],
  });
}

// Collects uncaught page errors and console errors so a test can assert there were none.
// A screen is shown: a page of the frame, or the map tab's map area.
export const ANSICHT = '#ansicht > .seite, #ansicht > #kartenflaeche';

// Without a community or tile server, the screens' requests fail; Chromium notes each with a line of
// its own, which is no error of the page.
export const ohneNetzzeilen = (fehler) => fehler.filter((f) => !f.startsWith('console: Failed to load resource: '));

export function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  return errors;
}

// The usual hooks of a browser test file: one asset server and one browser for the file, a
// fresh context per test. The returned object's server, browser and context are filled in by them.
export function browserSuite({ timeout = 60_000, contextOptions = {} } = {}) {
  const suite = {};
  before(async () => {
    [suite.server, suite.browser] = await Promise.all([startAssetServer(), launchBrowser()]);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.stop();
  });
  beforeEach(async () => {
    suite.context = await suite.browser.newContext(contextOptions);
    suite.context.setDefaultTimeout(timeout);
  });
  afterEach(async () => {
    await suite.context?.close();
  });
  return suite;
}

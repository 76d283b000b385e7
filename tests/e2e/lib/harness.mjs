// Shared pieces of the browser tests: the asset server of the shell, Debian's Chromium,
// and a fresh context per test.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { before, after, beforeEach, afterEach } from 'node:test';
import { chromium } from 'playwright-core';
import { waitFor } from '../../lib/warten.mjs';
import { buildDir } from '../../lib/ordner.mjs';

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

// Debian's Chromium, and its headless shell: the same engine without the browser around it, which
// draws pages at a fraction of the full browser's cost. Tests run in the shell; the benches compare
// with the full browser.
export const CHROMIUM = '/usr/lib/chromium/chromium';
export const CHROMIUM_SHELL = '/usr/lib/chromium/chromium-headless-shell';

export function launchBrowser(extraArgs = [], executablePath = CHROMIUM_SHELL) {
  if (!existsSync(executablePath)) throw new Error(`${executablePath} is missing: run tools/install-deps`);
  return chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-dev-shm-usage', ...extraArgs,
    ],
  });
}

// The app loads the map and guidance scripts after its first screen has been drawn (on the map tab
// at once), so the page's load does not wait for them. Resolves once the page has `global`, by
// default that of the last script.
export function bibliothekenGeladen(page, global = 'QvNav') {
  return waitFor(() => page.evaluate((g) => typeof window[g] !== 'undefined', global), `the map scripts (${global})`);
}

// A screen is shown: a page of the frame, or the map tab's map area.
export const ANSICHT = '#ansicht > .seite, #ansicht > #kartenflaeche';

// Every console message of the page and every uncaught error, in order of arrival.
export function beobachten(page) {
  const meldungen = [];
  page.on('console', (m) => meldungen.push({ art: m.type(), text: m.text() }));
  page.on('pageerror', (e) => meldungen.push({ art: 'pageerror', text: `${e.message}\n${e.stack ?? ''}` }));
  return meldungen;
}

// The uncaught errors and console errors among them, as lines "art: text".
export function fehlerZeilen(meldungen) {
  return meldungen.filter((m) => m.art === 'pageerror' || m.art === 'error').map((m) => `${m.art}: ${m.text}`);
}

// The same without Chromium's own line for each answer it counts as failed ("Failed to load
// resource: the server responded with a status of 502", "... net::ERR_EMPTY_RESPONSE"): without a
// community or tile server the screens' requests fail, which is no error of the page.
export function fremdeFehler(meldungen) {
  return fehlerZeilen(meldungen).filter((z) => !z.startsWith('error: Failed to load resource: '));
}

// No token text in any console message or uncaught error.
export function ohneTokens(meldungen, tokens) {
  for (const t of tokens.filter(Boolean)) {
    const treffer = meldungen.filter((m) => m.text.includes(t));
    assert.deepEqual(treffer, [], 'token text in the console');
  }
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

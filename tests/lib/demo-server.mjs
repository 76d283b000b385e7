// The demo community server (build/<preset>/quarvel-demo-server) as a test peer, with its control
// API: answers planted for the next requests, the request log, the codes that would be e-mailed,
// lifetimes and the server's clock. Browser and desktop tests use the demo build's fixed port 8787
// (each file in a network namespace of its own, or taking turns: tests/CMakeLists.txt); other
// tests pass port 0 for a free one.
import { spawn } from 'node:child_process';
import { before, after, beforeEach } from 'node:test';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { waitFor } from './warten.mjs';
import { buildDir } from './ordner.mjs';

// Resolves when the server prints its listening lines, to
// { origin, port, tileOrigin, reset(), rule(obj | [obj]), rules(), log(), waitForLog(check, what),
//   code(email), config(obj), advance(s), beta(obj), bedingungen(obj), tester(email, status),
//   meldungen(), kacheln(), stop() }.
// The raster tiles go to the demo build's tile port 8789 with the fixed port, else to a free one
// (the server's own default); `world` is the demo world folder (default: the build's).
export function startDemoServer({ port = 8787, data, world, tilePort } = {}) {
  const bin = path.join(buildDir, 'quarvel-demo-server');
  if (!existsSync(bin)) throw new Error(`${bin} is missing: build the project first`);
  const args = ['--port', String(port), ...(tilePort === undefined ? [] : ['--tile-port', String(tilePort)]), '--quiet',
                ...(data ? ['--data', data] : []), ...(world ? ['--world', world] : [])];
  const child = spawn(bin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.once('error', reject);
    child.once('exit', (code, signal) => reject(new Error(`quarvel-demo-server exited early (code ${code}, signal ${signal})`)));
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      if (out === null) return; // keep draining: a full pipe would stall the server
      out += chunk;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:(\d+))\n(?:.*\n)*?tiles on (http:\/\/127\.0\.0\.1:\d+)/);
      if (!m) return;
      out = null;
      child.removeAllListeners('exit');
      let stopping = false;
      child.once('exit', (code, signal) => {
        if (!stopping) console.error(`quarvel-demo-server ended early (code ${code}, signal ${signal})`);
      });
      resolve(control(m[1], Number(m[2]), m[3], () => new Promise((done) => {
        stopping = true;
        if (child.exitCode !== null || child.signalCode !== null) return done();
        child.once('exit', () => done());
        child.kill('SIGTERM');
      })));
    });
  });
}

function control(origin, port, tileOrigin, stop) {
  // The control API takes JSON only (a POST without it is refused), and only from this machine.
  async function call(method, p, body) {
    const res = await fetch(origin + '/__control/' + p, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`demo server control ${method} ${p}: ${res.status} ${text}`);
    return JSON.parse(text);
  }
  return {
    origin,
    port,
    tileOrigin,
    // Seeded accounts again; no sessions, codes, rules, log or changed settings.
    reset: () => call('POST', 'reset', {}),
    // {method, path, times, status, body, content_type, headers, delay_ms, drop, hang}, or an array.
    rule: (r) => call('POST', 'rules', r),
    rules: () => call('GET', 'rules'),
    // Every request since the last reset: {method, path, query, headers, body}.
    log: () => call('GET', 'log'),
    // Resolves with the log once check(log) holds, e.g. once the server has seen a request;
    // fails after limitMs. The browser's CORS preflights are left out: whether one is sent
    // depends on its preflight cache, so no wait may count them.
    waitForLog: async (check, what, limitMs = 60_000) => (await waitFor(async () => {
      const entries = (await call('GET', 'log')).filter((a) => a.method !== 'OPTIONS');
      return check(entries) && { entries };
    }, `the demo server to see ${what}`, limitMs)).entries,
    // The six-digit code last sent to this address.
    code: async (email) => (await call('GET', 'code?email=' + encodeURIComponent(email))).code,
    // {access_ttl_s, refresh_ttl_s, code_ttl_s}, any of them; answers the settings in force.
    config: (c) => call('POST', 'config', c),
    // Moves the server's clock forward by s seconds (back to zero at reset).
    advance: (s) => call('POST', 'clock', { advance_s: s }),
    // Beta test: {plaetze, vergeben}; new terms {abschnitte} or {an: false}; a member's status.
    beta: (b) => call('POST', 'beta', b),
    bedingungen: (b) => call('POST', 'bedingungen', b),
    tester: (email, status) => call('POST', 'tester', { email, status }),
    // The hazard reports received since the last reset: [{id, art, lat, lng, konto, zeit}].
    meldungen: () => call('GET', 'meldungen'),
    // Raster tiles {gezeichnet, aus_cache, im_cache, bytes}: drawn, served from the cache, kept.
    kacheln: () => call('GET', 'kacheln'),
    // The server's clock: {offset_s, jetzt (UTC), ortszeit (local, no zone), ruhezeit (pop-ups keep quiet)}.
    uhr: () => call('GET', 'clock'),
    // Moves the server's clock to 10:00 local time the next time it gets there, unless it shows a
    // time between 09:00 and 20:00 already, so that pop-ups are not held back by the quiet time.
    tagsueber: async () => {
      const u = await call('GET', 'clock');
      const [h, m, s] = u.ortszeit.slice(11).split(':').map(Number);
      const seit = h * 3600 + m * 60 + s;
      if (h >= 9 && h < 20) return u;
      return call('POST', 'clock', { advance_s: (10 * 3600 - seit + 24 * 3600) % (24 * 3600) });
    },
    // Pop-ups for testers: without an argument {tageslimit, popups, antworten}; with one
    // ({tageslimit}, {popups: [{popup, nach_einwilligung}]}, {texte}, any of them) changes them.
    popups: (p) => (p === undefined ? call('GET', 'popups') : call('POST', 'popups', p)),
    // Problem reports received: [{id, konto, email, zeit, felder: [{name, wert} or {name, datei, typ, bytes}]}].
    problemberichte: () => call('GET', 'problemberichte'),
    stop,
  };
}

// The usual hooks of a test file that talks to the demo server: one server for the file, back to
// its seeded state before each test. The returned object gets the server's operations once started.
// `options` go to startDemoServer.
export function demoServerSuite(options) {
  const demo = {};
  before(async () => {
    Object.assign(demo, await startDemoServer(options));
  });
  after(async () => {
    await demo.stop?.();
  });
  beforeEach(async () => {
    await demo.reset();
  });
  return demo;
}

// Helpers for tests that talk to the demo community server: its seeded accounts, its request log
// without preflights, a check of a password, and a watch on everything the page writes to the console.
import assert from 'node:assert/strict';

// Where the app's own endpoints live on the server.
export const P = '/wp-json/quarvel/v1/';

// The seeded accounts of data/demo/konten.json; the password is the one README.md gives newcomers.
export const DEMO_KONTO = { email: 'demo@quarvel.test', passwort: 'quarvel-demo' };
export const OFFENES_KONTO = { email: 'offen@quarvel.test', passwort: DEMO_KONTO.passwort };
// An active beta tester from the start (data/demo/beta.json), with the pop-ups of data/demo/popups.json due.
export const TESTER_KONTO = { email: 'tester@quarvel.test', passwort: DEMO_KONTO.passwort };

// The server's log of requests the page sent, without the browser's CORS preflights.
export async function anfragen(demo) {
  return (await demo.log()).filter((a) => a.method !== 'OPTIONS');
}

// Whether the server signs the account in with exactly this password. The request log shows
// passwords masked, so a test that cares how a password was sent asks the server itself.
export async function passwortGilt(demo, email, passwort) {
  const res = await fetch(demo.origin + P + 'auth/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: passwort }),
  });
  return res.status === 200;
}

// Every console message of the page and every uncaught error, in order of arrival.
export function beobachten(page) {
  const meldungen = [];
  page.on('console', (m) => meldungen.push({ art: m.type(), text: m.text() }));
  page.on('pageerror', (e) => meldungen.push({ art: 'pageerror', text: `${e.message}\n${e.stack ?? ''}` }));
  return meldungen;
}

// Errors other than Chromium's own line for each answer it counts as failed ("Failed to load
// resource: the server responded with a status of 502", "... net::ERR_EMPTY_RESPONSE").
export function fremdeFehler(meldungen) {
  return meldungen
    .filter((m) => m.art === 'pageerror' || (m.art === 'error' && !m.text.startsWith('Failed to load resource: ')))
    .map((m) => `${m.art}: ${m.text}`);
}

// No token text in any console message or uncaught error.
export function ohneTokens(meldungen, tokens) {
  for (const t of tokens.filter(Boolean)) {
    const treffer = meldungen.filter((m) => m.text.includes(t));
    assert.deepEqual(treffer, [], 'token text in the console');
  }
}

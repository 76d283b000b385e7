// Helpers for tests that talk to the demo community server: its seeded accounts, its request log
// without preflights, and a check of a password.

// Where the app's own endpoints live on the server, and the community's (geocoding, routes).
export const P = '/wp-json/quarvel/v1/';
export const TC = '/wp-json/tarnholm-community/v1/';

// The seeded accounts of tools/demo/data/konten.json; the password is the one README.md gives newcomers.
export const DEMO_KONTO = { email: 'demo@quarvel.test', passwort: 'quarvel-demo' };
export const OFFENES_KONTO = { email: 'offen@quarvel.test', passwort: DEMO_KONTO.passwort };
// An active beta tester from the start (tools/demo/data/beta.json), with the pop-ups of tools/demo/data/popups.json due.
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

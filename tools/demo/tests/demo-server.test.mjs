// The demo community server as a process on a free loopback port: the sign-in flows from
// registration to sign-out, token rotation and expiry, the error answers the app shows, the
// cross-origin rules for the app's origins, and the control API that the browser tests rely on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { startDemoServer } from '../../../tests/lib/demo-server.mjs';
import { buildDir } from '../../../tests/lib/ordner.mjs';
import { rawRequest, restSuite } from './lib/rest.mjs';

const V1 = '/wp-json/quarvel/v1/';
const DEMO = { email: 'demo@quarvel.test', password: 'quarvel-demo' };
const OFFEN = { email: 'offen@quarvel.test', password: 'quarvel-demo' };
const GERAET = 'Linux (App)';
const TOKEN = /^[A-Za-z0-9_-]{43}$/;
const ABGELAUFEN = 'Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.';

const { demo, rest } = restSuite();
const send = rest.send;
const post = (p, body, o = {}) => send('POST', V1 + p, { body, ...o });
const get = (p, o = {}) => send('GET', V1 + p, o);

function assertRefused(r, status, code, message) {
  assert.equal(r.status, status, r.text);
  assert.deepEqual(r.json, { code, message, data: { status } });
}

function assertTokenAnswer(r, konto) {
  assert.equal(r.status, 200, r.text);
  assert.deepEqual(Object.keys(r.json).sort(), ['access_token', 'expires_in', 'konto', 'refresh_token', 'token_type']);
  assert.match(r.json.access_token, TOKEN);
  assert.match(r.json.refresh_token, TOKEN);
  assert.notEqual(r.json.access_token, r.json.refresh_token);
  assert.equal(r.json.token_type, 'Bearer');
  assert.equal(r.json.expires_in, 120);
  assert.deepEqual({ name: r.json.konto.name, email: r.json.konto.email }, konto);
  assert.equal(typeof r.json.konto.id, 'number');
}

async function signIn(account = DEMO) {
  const r = await post('auth/login', { email: account.email, password: account.password, geraet: GERAET });
  assert.equal(r.status, 200, r.text);
  return r.json;
}

test('a new member registers, confirms the code, signs in, renews with rotation and signs out', async () => {
  const email = 'neu@beispiel.test';
  const reg = await post('auth/register', { email, password: 'Sandpiste 7', geraet: GERAET });
  assert.equal(reg.status, 200, reg.text);
  assert.equal(reg.json.ok, true);

  // Not confirmed yet: sign-in is refused with the code the app relies on, and a new code is sent.
  const first = await demo.code(email);
  assert.match(first, /^\d{6}$/);
  assertRefused(await post('auth/login', { email, password: 'Sandpiste 7', geraet: GERAET }), 403, 'tkw_unbestaetigt',
    'Dein Konto ist noch nicht bestätigt. Wir haben dir einen neuen Code per E-Mail geschickt.');
  const code = await demo.code(email);

  const confirmed = await post('auth/confirm', { email, code, geraet: GERAET });
  assertTokenAnswer(confirmed, { name: '', email });
  // A code works once.
  assertRefused(await post('auth/confirm', { email, code, geraet: GERAET }), 400, 'tkw_code_falsch',
    'Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an.');

  const login = await post('auth/login', { email, password: 'Sandpiste 7', geraet: GERAET });
  assertTokenAnswer(login, { name: '', email });
  const me = await get('me', { token: login.json.access_token });
  assert.equal(me.status, 200);
  assert.deepEqual(me.json, { konto: login.json.konto });

  const renewed = await post('auth/refresh', { refresh_token: login.json.refresh_token }, { headers: { 'Content-Type': 'application/json' } });
  assertTokenAnswer(renewed, { name: '', email });
  assert.notEqual(renewed.json.access_token, login.json.access_token);
  assert.notEqual(renewed.json.refresh_token, login.json.refresh_token);
  // Rotation: once its grace is over the spent refresh token is refused, the new one works.
  await demo.advance(60);
  assertRefused(await post('auth/refresh', { refresh_token: login.json.refresh_token }), 401, 'tkw_refresh_ungueltig',
    'Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.');
  assert.equal((await get('me', { token: renewed.json.access_token })).status, 200);

  const out = await post('auth/logout', undefined, { token: renewed.json.access_token });
  assert.equal(out.status, 200, out.text);
  assertRefused(await get('me', { token: renewed.json.access_token }), 401, 'tkw_token_ungueltig',
    'Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.');
  assert.equal((await post('auth/refresh', { refresh_token: renewed.json.refresh_token })).status, 401);
  // The other sign-in (confirmation) is a session of its own and still works.
  assert.equal((await get('me', { token: confirmed.json.access_token })).status, 200);
});

test('the seeded member signs in with the address as typed: spaces and capitals do not matter', async () => {
  const r = await post('auth/login', { email: '  Demo@Quarvel.TEST ', password: DEMO.password, geraet: GERAET });
  assertTokenAnswer(r, { name: 'Kim Schrauber', email: DEMO.email });
  // The password is taken exactly as sent.
  assert.equal((await post('auth/login', { email: DEMO.email, password: DEMO.password + ' ', geraet: GERAET })).status, 403);
});

test('the seeded unconfirmed account gets a code at sign-in and is signed in by confirming it', async () => {
  await assert.rejects(demo.code(OFFEN.email), /404/);
  assertRefused(await post('auth/login', { ...OFFEN, geraet: GERAET }), 403, 'tkw_unbestaetigt',
    'Dein Konto ist noch nicht bestätigt. Wir haben dir einen neuen Code per E-Mail geschickt.');
  const r = await post('auth/confirm', { email: OFFEN.email, code: ` ${await demo.code(OFFEN.email)} `, geraet: GERAET });
  assertTokenAnswer(r, { name: '', email: OFFEN.email });
  assertTokenAnswer(await post('auth/login', { ...OFFEN, geraet: GERAET }), { name: '', email: OFFEN.email });
});

test('error answers carry a code and the German message the app shows', async (t) => {
  const cases = [
    ['wrong password', 'auth/login', { email: DEMO.email, password: 'falsch-falsch', geraet: GERAET },
      403, 'tkw_login_falsch', 'E-Mail-Adresse oder Passwort ist falsch.'],
    ['unknown address', 'auth/login', { email: 'niemand@quarvel.test', password: DEMO.password, geraet: GERAET },
      403, 'tkw_login_falsch', 'E-Mail-Adresse oder Passwort ist falsch.'],
    ['sign-in without address', 'auth/login', { email: '  ', password: DEMO.password },
      400, 'tkw_email_fehlt', 'Bitte gib deine E-Mail-Adresse ein.'],
    ['sign-in without password', 'auth/login', { email: DEMO.email, password: '' },
      400, 'tkw_passwort_fehlt', 'Bitte gib dein Passwort ein.'],
    ['password of seven characters', 'auth/register', { email: 'a@b.test', password: 'kurz123', geraet: GERAET },
      400, 'tkw_passwort_schwach', 'Das Passwort muss mindestens 8 Zeichen lang sein.'],
    ['seven characters, more bytes', 'auth/register', { email: 'a@b.test', password: 'Grüße!!', geraet: GERAET },
      400, 'tkw_passwort_schwach', 'Das Passwort muss mindestens 8 Zeichen lang sein.'],
    ['password is the address', 'auth/register', { email: 'lang.genug@b.test', password: 'Lang.Genug@B.test' },
      400, 'tkw_passwort_schwach', 'Das Passwort darf nicht deine E-Mail-Adresse sein.'],
    ['password too long', 'auth/register', { email: 'a@b.test', password: 'x'.repeat(129) },
      400, 'tkw_passwort_zu_lang', 'Das Passwort darf höchstens 128 Zeichen lang sein.'],
    ['address without domain', 'auth/register', { email: 'kim@', password: 'lang genug' },
      400, 'tkw_email_ungueltig', 'Bitte gib eine gültige E-Mail-Adresse ein.'],
    ['address already registered', 'auth/register', { email: DEMO.email, password: 'lang genug', geraet: GERAET },
      409, 'tkw_email_vergeben', 'Für diese E-Mail-Adresse gibt es schon ein Konto. Bitte melde dich an.'],
    ['code never sent', 'auth/confirm', { email: DEMO.email, code: '123456', geraet: GERAET },
      400, 'tkw_code_falsch', 'Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an.'],
    ['empty code', 'auth/confirm', { email: DEMO.email, code: ' ' },
      400, 'tkw_code_fehlt', 'Bitte gib den Code aus der E-Mail ein.'],
    ['reset with a code never sent', 'auth/password-reset', { email: DEMO.email, code: '123456', password: 'neu und lang' },
      400, 'tkw_code_falsch', 'Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an.'],
    ['renewal without token', 'auth/refresh', {},
      400, 'tkw_refresh_fehlt', 'Es wurde kein Refresh-Token übergeben.'],
    ['renewal with an unknown token', 'auth/refresh', { refresh_token: 'x'.repeat(43) },
      401, 'tkw_refresh_ungueltig', 'Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.'],
    ['sign-out without token', 'auth/logout', undefined,
      401, 'tkw_nicht_angemeldet', 'Du bist nicht angemeldet.'],
    ['unknown route', 'gibt-es-nicht', {},
      404, 'rest_no_route', 'Es wurde keine Route gefunden, die mit der URL und der Request-Methode identisch ist.'],
    ['body that is not JSON', 'auth/login', '{"email": "demo@quarvel.test", ',
      400, 'rest_invalid_json', 'Ungültiger JSON-Body übergeben.'],
  ];
  for (const [name, p, body, status, code, message] of cases) {
    await t.test(name, async () => {
      const r = await post(p, body);
      assertRefused(r, status, code, message);
      assert.match(r.headers.get('content-type'), /^application\/json; charset=UTF-8$/i);
    });
  }
  // A refused registration leaves nothing behind: no code was sent.
  await assert.rejects(demo.code('a@b.test'), /404/);
});

test('"me" needs a valid access token', async (t) => {
  const cases = [
    ['no header', {}, 'tkw_nicht_angemeldet', 'Du bist nicht angemeldet.'],
    ['unknown token', { token: 'x'.repeat(43) }, 'tkw_token_ungueltig', 'Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.'],
    ['other scheme', { headers: { Authorization: 'Basic ZGVtbzpkZW1v' } }, 'tkw_nicht_angemeldet', 'Du bist nicht angemeldet.'],
  ];
  for (const [name, o, code, message] of cases) {
    await t.test(name, async () => assertRefused(await get('me', o), 401, code, message));
  }
  const tokens = await signIn();
  // The refresh token is not an access token.
  assert.equal((await get('me', { token: tokens.refresh_token })).status, 401);
  assert.equal((await get('me', { headers: { authorization: 'bearer ' + tokens.access_token } })).status, 200);
});

test('access tokens expire after their lifetime; renewal still works and hands out a fresh one', async () => {
  const t = await signIn();
  await demo.advance(110);
  assert.equal((await get('me', { token: t.access_token })).status, 200);
  await demo.advance(10);
  assertRefused(await get('me', { token: t.access_token }), 401, 'tkw_token_ungueltig',
    'Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.');
  const r = await post('auth/refresh', { refresh_token: t.refresh_token });
  assert.equal(r.status, 200);
  assert.equal((await get('me', { token: r.json.access_token })).status, 200);

  // A renewed token does not end the older access token before its own time.
  const again = await post('auth/refresh', { refresh_token: r.json.refresh_token });
  assert.equal((await get('me', { token: r.json.access_token })).status, 200);
  assert.equal((await get('me', { token: again.json.access_token })).status, 200);

  // The lifetime is a setting of the control API and shows in the token answer.
  assert.deepEqual(await demo.config({ access_ttl_s: 5 }), { access_ttl_s: 5, refresh_ttl_s: 2592000, code_ttl_s: 900 });
  const short = await signIn();
  assert.equal(short.expires_in, 5);
  await demo.advance(5);
  assert.equal((await get('me', { token: short.access_token })).status, 401);
  // Reset brings the default back.
  await demo.reset();
  assert.equal((await signIn()).expires_in, 120);
});

// An app stopped right after a renewal may not have stored the new pair yet and comes back with
// the refresh token the renewal spent.
test('the spent refresh token renews once within 60 s, withdrawing the pair handed out in between', async () => {
  const t = await signIn();
  const lost = await post('auth/refresh', { refresh_token: t.refresh_token });
  assert.equal(lost.status, 200, lost.text);
  await demo.advance(59);
  const again = await post('auth/refresh', { refresh_token: t.refresh_token });
  assertTokenAnswer(again, { name: 'Kim Schrauber', email: DEMO.email });
  assert.notEqual(again.json.refresh_token, lost.json.refresh_token);
  assert.equal((await get('me', { token: again.json.access_token })).status, 200);
  // A second time it is refused, and so is the withdrawn refresh token; the chain goes on.
  for (const spent of [t.refresh_token, lost.json.refresh_token]) {
    assertRefused(await post('auth/refresh', { refresh_token: spent }), 401, 'tkw_refresh_ungueltig', ABGELAUFEN);
  }
  assert.equal((await post('auth/refresh', { refresh_token: again.json.refresh_token })).status, 200);
});

test('the spent refresh token is refused after the grace, and after a sign-out for good', async () => {
  const t = await signIn();
  const r = await post('auth/refresh', { refresh_token: t.refresh_token });
  await demo.advance(60);
  assertRefused(await post('auth/refresh', { refresh_token: t.refresh_token }), 401, 'tkw_refresh_ungueltig', ABGELAUFEN);
  // The refused token did not end the session.
  const next = await post('auth/refresh', { refresh_token: r.json.refresh_token });
  assert.equal(next.status, 200, next.text);

  // Within its grace, but the sign-out ended the session: refused, and again.
  assert.equal((await post('auth/logout', undefined, { token: next.json.access_token })).status, 200);
  for (const spent of [r.json.refresh_token, next.json.refresh_token, r.json.refresh_token]) {
    assertRefused(await post('auth/refresh', { refresh_token: spent }), 401, 'tkw_refresh_ungueltig', ABGELAUFEN);
  }
});

test('refresh tokens expire after their lifetime', async () => {
  await demo.config({ refresh_ttl_s: 3600 });
  const t = await signIn();
  await demo.advance(3600);
  assertRefused(await post('auth/refresh', { refresh_token: t.refresh_token }), 401, 'tkw_refresh_ungueltig',
    'Deine Anmeldung ist abgelaufen. Bitte melde dich erneut an.');
});

test('codes hold for 15 minutes', async () => {
  for (const email of ['frueh@beispiel.test', 'spaet@beispiel.test'])
    assert.equal((await post('auth/register', { email, password: 'lang genug' })).status, 200);
  const early = await demo.code('frueh@beispiel.test');
  const late = await demo.code('spaet@beispiel.test');
  await demo.advance(15 * 60 - 10);
  assert.equal((await post('auth/confirm', { email: 'frueh@beispiel.test', code: early, geraet: GERAET })).status, 200);
  await demo.advance(10);
  assertRefused(await post('auth/confirm', { email: 'spaet@beispiel.test', code: late, geraet: GERAET }), 400,
    'tkw_code_abgelaufen', 'Der Code ist abgelaufen. Bitte fordere einen neuen an.');
  // A new code replaces the old one.
  assert.equal((await post('auth/resend-code', { email: 'spaet@beispiel.test' })).status, 200);
  const fresh = await demo.code('spaet@beispiel.test');
  if (fresh !== late)
    assert.equal((await post('auth/confirm', { email: 'spaet@beispiel.test', code: late })).json.code, 'tkw_code_falsch');
  assert.equal((await post('auth/confirm', { email: 'spaet@beispiel.test', code: fresh, geraet: GERAET })).status, 200);
});

test('five wrong codes void the code until a new one is sent', async () => {
  await post('auth/register', { email: 'rate@beispiel.test', password: 'lang genug' });
  const code = await demo.code('rate@beispiel.test');
  const wrong = code === '000000' ? '000001' : '000000';
  const answers = [];
  for (let i = 0; i < 5; i++) answers.push((await post('auth/confirm', { email: 'rate@beispiel.test', code: wrong })).json.code);
  assert.deepEqual(answers, ['tkw_code_falsch', 'tkw_code_falsch', 'tkw_code_falsch', 'tkw_code_falsch', 'tkw_zu_viele_versuche']);
  assertRefused(await post('auth/confirm', { email: 'rate@beispiel.test', code }), 429, 'tkw_zu_viele_versuche',
    'Zu viele falsche Versuche. Bitte fordere einen neuen Code an.');
  await post('auth/resend-code', { email: 'rate@beispiel.test' });
  assert.equal((await post('auth/confirm', { email: 'rate@beispiel.test', code: await demo.code('rate@beispiel.test') })).status, 200);
});

test('registering again before confirming sets the newer password', async () => {
  const email = 'zweimal@beispiel.test';
  await post('auth/register', { email, password: 'erstes Passwort' });
  await post('auth/register', { email, password: 'zweites Passwort' });
  await post('auth/confirm', { email, code: await demo.code(email) });
  assert.equal((await post('auth/login', { email, password: 'erstes Passwort' })).status, 403);
  assert.equal((await post('auth/login', { email, password: 'zweites Passwort' })).status, 200);
  assert.equal((await post('auth/register', { email, password: 'drittes Passwort' })).status, 409);
});

test('a password reset sets the new password and ends every session of the account', async () => {
  const before = await signIn();
  // Unknown addresses get the same answer, and no code.
  const unknown = await post('auth/password-reset-request', { email: 'niemand@quarvel.test' });
  assert.equal(unknown.status, 200);
  await assert.rejects(demo.code('niemand@quarvel.test'), /404/);

  const req = await post('auth/password-reset-request', { email: ' demo@quarvel.test ' });
  assert.equal(req.status, 200);
  assert.deepEqual(req.json, (({ ok, message }) => ({ ok, message }))(unknown.json));
  const code = await demo.code(DEMO.email);
  // A weak password is refused without spending the code.
  assert.equal((await post('auth/password-reset', { email: DEMO.email, code, password: 'kurz' })).json.code, 'tkw_passwort_schwach');
  const done = await post('auth/password-reset', { email: DEMO.email, code, password: 'ganz neues Passwort' });
  assert.equal(done.status, 200, done.text);

  assert.equal((await get('me', { token: before.access_token })).status, 401);
  assert.equal((await post('auth/refresh', { refresh_token: before.refresh_token })).status, 401);
  assert.equal((await post('auth/login', { ...DEMO })).status, 403);
  assert.equal((await post('auth/login', { email: DEMO.email, password: 'ganz neues Passwort' })).status, 200);
  // The code is spent.
  assert.equal((await post('auth/password-reset', { email: DEMO.email, code, password: 'noch ein Passwort' })).status, 400);
  // Reset restores the seeded password.
  await demo.reset();
  await signIn();
});

test('CORS: only the app origins are echoed, preflights allow the app\'s request headers, ETag is readable', async (t) => {
  const cases = [
    ['quarvel://localhost', true],
    ['http://quarvel.localhost:41234', true],
    ['http://quarvel.localhost', true],
    ['https://quarvel.localhost:41234', false],
    ['http://quarvel.localhost.evil.test', false],
    ['http://quarvel.localhost:41234/', false],
    ['http://127.0.0.1:8787', false],
    ['null', false],
  ];
  for (const [origin, allowed] of cases) {
    await t.test(origin, async () => {
      const pre = await send('OPTIONS', V1 + 'me', {
        headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization,content-type' },
      });
      assert.equal(pre.status, 204);
      assert.equal(pre.text, '');
      const r = await post('auth/login', { ...DEMO, geraet: GERAET }, { headers: { Origin: origin } });
      const refused = await get('me', { headers: { Origin: origin } });
      for (const a of [pre, r, refused]) {
        assert.equal(a.headers.get('access-control-allow-origin'), allowed ? origin : null);
        assert.equal(a.headers.get('access-control-expose-headers'), allowed ? 'ETag' : null);
        assert.equal(a.headers.get('access-control-allow-credentials'), null);
      }
      assert.equal(pre.headers.get('access-control-allow-methods'), allowed ? 'GET, POST, OPTIONS' : null);
      assert.equal(pre.headers.get('access-control-allow-headers'), allowed ? 'Authorization, Content-Type, If-None-Match, X-TKW-Problem' : null);
    });
  }
  // Without an Origin header there is nothing to allow.
  assert.equal((await get('me')).headers.get('access-control-allow-origin'), null);
});

test('rules: planted answers replace the next requests of an endpoint, in order, then the normal answer returns', async () => {
  const html = '<html><body><h1>502 Bad Gateway</h1></body></html>';
  await demo.rule([
    { method: 'POST', path: V1 + 'auth/login', times: 2, status: 502, body: html, content_type: 'text/html' },
    { method: 'POST', path: V1 + 'auth/login', status: 200, body: '' },
    { method: 'POST', path: V1 + 'auth/login', body: { code: 'x', message: 'als Objekt' }, status: 418, headers: { 'Retry-After': '3' } },
  ]);
  // A rule for another method leaves this one alone.
  await demo.rule({ method: 'GET', path: V1 + 'auth/login', status: 500 });
  assert.equal((await demo.rules()).length, 4);

  const seen = [];
  for (let i = 0; i < 5; i++) {
    const r = await post('auth/login', { ...DEMO, geraet: GERAET }, { headers: { Origin: 'quarvel://localhost' } });
    seen.push([r.status, r.headers.get('content-type'), r.text.slice(0, 30), r.headers.get('access-control-allow-origin')]);
    if (i === 3) assert.equal(r.headers.get('retry-after'), '3');
  }
  assert.deepEqual(seen.slice(0, 4), [
    [502, 'text/html', html.slice(0, 30), 'quarvel://localhost'],
    [502, 'text/html', html.slice(0, 30), 'quarvel://localhost'],
    [200, 'application/json; charset=UTF-8', '', 'quarvel://localhost'],
    [418, 'application/json; charset=UTF-8', '{"code":"x","message":"als Obj', 'quarvel://localhost'],
  ]);
  assert.equal(seen[4][0], 200);
  assert.match(seen[4][2], /^\{"access_token"/);
  assert.deepEqual((await demo.rules()).map((r) => r.method), ['GET']);

  // A rule without a method takes any method but leaves preflights alone.
  await demo.rule({ path: V1 + 'me', status: 503, body: '' });
  assert.equal((await send('OPTIONS', V1 + 'me', { headers: { Origin: 'quarvel://localhost' } })).status, 204);
  assert.equal((await get('me')).status, 503);
  assert.equal((await get('me')).status, 401);
});

test('rules: a dropped connection, a delay, and a request held open until reset', async () => {
  await demo.rule({ method: 'POST', path: V1 + 'auth/login', drop: true });
  await assert.rejects(post('auth/login', { ...DEMO }), TypeError);
  assert.equal((await post('auth/login', { ...DEMO })).status, 200);

  await demo.rule([
    { method: 'GET', path: V1 + 'me', delay_ms: 300 },
    { method: 'GET', path: V1 + 'me', delay_ms: 300, status: 500, body: 'kaputt', content_type: 'text/plain' },
    { method: 'GET', path: V1 + 'me', delay_ms: 300, drop: true },
  ]);
  for (const expected of [401, 500]) {
    const t0 = performance.now();
    const r = await get('me');
    assert.ok(performance.now() - t0 >= 290, 'answered before the delay');
    assert.equal(r.status, expected);
  }
  const t0 = performance.now();
  await assert.rejects(get('me'), TypeError);
  assert.ok(performance.now() - t0 >= 290, 'dropped before the delay');

  await demo.rule({ method: 'POST', path: V1 + 'auth/refresh', hang: true });
  let settled = false;
  const held = post('auth/refresh', { refresh_token: 'x' }).finally(() => { settled = true; });
  held.catch(() => {});
  // Held: the server has the request, and a request sent after it is answered while it waits.
  await demo.waitForLog((log) => log.some((e) => e.path === V1 + 'auth/refresh'), 'the held request');
  assert.equal((await get('me')).status, 401);
  assert.equal(settled, false, 'a held request must not be answered');
  // The reset closes its connection without an answer.
  await demo.reset();
  const closed = await held.then(() => null, (e) => e);
  assert.ok(closed instanceof TypeError, String(closed));
  assert.equal(closed.cause?.code, 'UND_ERR_SOCKET', String(closed.cause));
  assert.equal((await post('auth/refresh', { refresh_token: 'x' })).status, 401);
});

test('rules and settings that make no sense are refused by the control API', async () => {
  const bad = [
    ['rules', { status: 500 }],
    ['rules', { path: 'ohne-schraegstrich' }],
    ['rules', { path: '/x', times: 0 }],
    ['rules', { path: '/x', status: 1000 }],
    ['rules', { path: '/x', drop: true, hang: true }],
    ['rules', { path: '/x', delay_ms: -1 }],
    ['rules', { path: '/x', drop: 'ja' }],
    ['config', { access_ttl_s: 0 }],
    ['config', { access_ttl_s: 1.5 }],
    ['config', { unbekannt: 1 }],
    ['clock', { advance_s: -1 }],
  ];
  for (const [p, body] of bad) {
    const r = await send('POST', '/__control/' + p, { body });
    assert.equal(r.status, 400, `${p} ${JSON.stringify(body)}: ${r.text}`);
    assert.equal(typeof r.json.error, 'string');
  }
  assert.deepEqual(await demo.rules(), []);
  assert.equal((await send('GET', '/__control/nichts')).status, 404);
});

// One control request through node:http, which sends the Host header as given.
const controlRequest = (method, p, headers, body) => rawRequest(demo.port, method, '/__control/' + p, headers, body);

test('the control API takes JSON from this machine only: no form posts from pages, no foreign host names', async (t) => {
  const json = 'application/json';
  const local = `127.0.0.1:${demo.port}`;
  const cases = [
    // What a page on any origin may send without a preflight: forms and text/plain.
    ['form post as text/plain', 'POST', 'reset', { Host: local, 'Content-Type': 'text/plain', Origin: 'http://evil.test' }, '{}', 415],
    ['form post, url-encoded', 'POST', 'config', { Host: local, 'Content-Type': 'application/x-www-form-urlencoded' }, 'access_ttl_s=1', 415],
    ['post without a type', 'POST', 'rules', { Host: local }, '{"path":"/y"}', 415],
    // A page whose own name leads to this machine (DNS rebinding) sends its own name.
    ['reading the log under another name', 'GET', 'log', { Host: `evil.test:${demo.port}` }, undefined, 403],
    ['reading a code under another name', 'GET', 'code?email=demo%40quarvel.test', { Host: 'evil.test' }, undefined, 403],
    ['reset under another name', 'POST', 'reset', { Host: `evil.test:${demo.port}`, 'Content-Type': json }, '{}', 403],
    ['reset for another port', 'POST', 'reset', { Host: '127.0.0.1:1', 'Content-Type': json }, '{}', 403],
    // Local tools: every loopback name with the server's port.
    ['rules through localhost', 'GET', 'rules', { Host: `localhost:${demo.port}` }, undefined, 200],
    ['rules through [::1]', 'GET', 'rules', { Host: `[::1]:${demo.port}` }, undefined, 200],
    ['config with a charset', 'POST', 'config', { Host: local, 'Content-Type': 'application/json; charset=utf-8' }, '{}', 200],
  ];
  for (const [name, method, p, headers, body, status] of cases) {
    await t.test(name, async () => {
      await demo.rule({ path: '/x', status: 500 });
      const r = await controlRequest(method, p, headers, body);
      assert.equal(r.status, status, JSON.stringify(r.json));
      assert.match(r.headers['content-type'], /^application\/json/);
      assert.notEqual(r.json, undefined, r.text);
      if (status === 200) return;
      assert.equal(typeof r.json.error, 'string');
      // Nothing refused takes effect: the rule is still there and the lifetimes are the defaults.
      assert.deepEqual((await demo.rules()).map((x) => x.path), ['/x']);
      assert.equal((await signIn()).expires_in, 120);
    });
  }
});

test('the log lists every request since the reset with lower-case headers, as received', async () => {
  const t = await signIn();
  await get('me?x=1&y=%C3%A4', { token: t.access_token, headers: { 'X-Probe': 'eins' } });
  await send('OPTIONS', V1 + 'me', { headers: { Origin: 'quarvel://localhost' } });
  await demo.rule({ method: 'GET', path: V1 + 'me', drop: true });
  await get('me').catch(() => {});
  await demo.code(DEMO.email).catch(() => {});

  const log = await demo.log();
  assert.deepEqual(log.map((e) => [e.method, e.path, e.query]), [
    ['POST', V1 + 'auth/login', ''],
    ['GET', V1 + 'me', 'x=1&y=%C3%A4'],
    ['OPTIONS', V1 + 'me', ''],
    ['GET', V1 + 'me', ''],
  ]);
  // Passwords are masked; everything else is as sent.
  assert.deepEqual(JSON.parse(log[0].body), { email: DEMO.email, password: '***', geraet: GERAET });
  assert.equal(JSON.stringify(log).includes(DEMO.password), false);
  assert.equal(log[0].headers['content-type'], 'application/json; charset=UTF-8');
  assert.equal(log[1].headers.authorization, 'Bearer ' + t.access_token);
  assert.equal(log[1].headers['x-probe'], 'eins');
  for (const e of log) {
    assert.deepEqual(Object.keys(e).sort(), ['body', 'headers', 'method', 'path', 'query']);
    for (const name of Object.keys(e.headers)) assert.equal(name, name.toLowerCase());
    assert.equal(e.headers['remote_addr'], undefined);
  }
  await demo.reset();
  assert.deepEqual(await demo.log(), []);
});

test('the server log shows requests and codes but never a password or token', async () => {
  const bin = path.join(buildDir, 'quarvel-demo-server');
  const child = spawn(bin, ['--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.setEncoding('utf8');
  child.stderr.setEncoding('utf8');
  child.stdout.on('data', (c) => { out += c; });
  child.stderr.on('data', (c) => { out += c; });
  // Resolves with the match once the output matches `pattern`; fails when the server ends or
  // after limitMs.
  const printed = (pattern, limitMs = 30_000) => new Promise((resolve, reject) => {
    const done = (error, value) => {
      clearTimeout(timer);
      child.stdout.off('data', check);
      child.off('exit', ended);
      error ? reject(error) : resolve(value);
    };
    const check = () => { const m = out.match(pattern); if (m) done(null, m); };
    const ended = (code) => done(new Error(`exited with ${code}: ${out}`));
    const timer = setTimeout(() => done(new Error(`never printed ${pattern}: ${out}`)), limitMs);
    child.stdout.on('data', check);
    child.once('exit', ended);
    check();
  });
  try {
    const [, origin] = await printed(/^listening on (http:\/\/127\.0\.0\.1:\d+)\n/);
    const call = async (p, body, token) => (await fetch(origin + V1 + p, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: 'Bearer ' + token } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    })).json();
    const secrets = ['Geheim Passwort 1', 'Geheim Passwort 2', DEMO.password];
    await call('auth/register', { email: 'log@beispiel.test', password: secrets[0] });
    const code = (await (await fetch(origin + '/__control/code?email=log%40beispiel.test')).json()).code;
    const t = await call('auth/confirm', { email: 'log@beispiel.test', code, geraet: GERAET });
    const r = await call('auth/refresh', { refresh_token: t.refresh_token });
    await call('me', undefined, r.access_token);
    await call('auth/password-reset-request', { email: DEMO.email });
    const code2 = (await (await fetch(origin + '/__control/code?email=demo%40quarvel.test')).json()).code;
    await call('auth/password-reset', { email: DEMO.email, code: code2, password: secrets[1] });
    await call('auth/logout', {}, r.access_token);
    // The line of a request is written before its answer; wait until the pipe has delivered it.
    await printed(/POST \/wp-json\/quarvel\/v1\/auth\/logout 200/);

    assert.match(out, new RegExp(`code for log@beispiel\\.test: ${code}`));
    assert.match(out, new RegExp(`code for demo@quarvel\\.test: ${code2}`));
    assert.match(out, /POST \/wp-json\/quarvel\/v1\/auth\/refresh 200/);
    for (const s of [...secrets, t.access_token, t.refresh_token, r.access_token, r.refresh_token])
      assert.equal(out.includes(s), false, 'the log shows a secret');
  } finally {
    child.kill('SIGTERM');
    await new Promise((res) => (child.exitCode !== null ? res() : child.once('exit', res)));
  }
});

test('the server stops on SIGTERM while a request is held open', async () => {
  const other = await startDemoServer({ port: 0 });
  await other.rule({ path: V1 + 'me', hang: true });
  const held = fetch(other.origin + V1 + 'me');
  held.catch(() => {});
  await other.waitForLog((log) => log.length === 1, 'the held request');
  await other.stop();
  await assert.rejects(held, TypeError);
});

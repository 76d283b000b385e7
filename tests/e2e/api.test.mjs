// The REST client and its token handling, in Chromium against the demo community server: headers,
// token records, renewal before expiry and after a 401, one shared renewal, sign-out on a refused
// renewal, a renewal whose tokens the storage refuses, and answers that are not what a client hopes
// for. The client is reached through a second copy of the app's modules (lib/innen.mjs) inside the
// real frame page.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, ANSICHT, beobachten, fremdeFehler, ohneTokens } from './lib/harness.mjs';
import { KONFIG } from '../lib/konfig.mjs';
import { appInnen } from './lib/innen.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, anfragen, P } from '../lib/sitzung.mjs';

const INNEN = await appInnen(['api.js', 'einstellungen.js']);

const suite = browserSuite();
const demo = demoServerSuite();

// Access tokens that outlive a slow run (the default 120 s would bring renewals, 60 s before the
// end, that the exact request logs below do not expect); tests of renewal set expiry themselves.
const LANGE_TOKENS = { access_ttl_s: 3600 };
beforeEach(() => demo.config(LANGE_TOKENS));

// `zeit`: the page's clock stands at this time (timers keep running) until the test moves it.
async function oeffne(speicher = {}, { zeit } = {}) {
  await mitSpeicher(suite.context, speicher);
  const page = await suite.context.newPage();
  if (zeit !== undefined) await page.clock.setFixedTime(zeit);
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.waitForSelector(ANSICHT);
  await page.evaluate(INNEN);
  return { page, konsole };
}

// Runs api(V1 + pfad, o) in the page; the outcome as plain data: {ok, daten} or {fehler: {message, status, code}}.
function rufe(page, pfad, o = {}) {
  return page.evaluate(async ({ pfad, o }) => {
    const { api, V1 } = window.qvInnen;
    try {
      return { ok: true, daten: await api(V1 + pfad, o) };
    } catch (e) {
      return { ok: false, fehler: { message: e.message, status: e.status ?? null, code: e.code ?? null } };
    }
  }, { pfad, o });
}

const tok = (page) => page.evaluate(() => localStorage.getItem('qv_tok'));

// Signs the seeded member in through the client and stores the answer as the app does.
async function anmelden(page) {
  const r = await page.evaluate(async (k) => {
    const { api, V1, tokenSpeichern, geraet } = window.qvInnen;
    const antwort = await api(V1 + 'auth/login', { method: 'POST', auth: false, body: { email: k.email, password: k.passwort, geraet: geraet() } });
    tokenSpeichern(antwort);
    return antwort;
  }, DEMO_KONTO);
  return { a: r.access_token, r: r.refresh_token };
}

// Makes the stored access token count as expired, as if its time had run out.
const abgelaufen = (page) => page.evaluate(() => {
  const t = JSON.parse(localStorage.getItem('qv_tok'));
  localStorage.setItem('qv_tok', JSON.stringify({ ...t, bis: 0 }));
});

test('BASE und V1 kommen aus dem Bau, das Gerät nennt die Plattform des Baus', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { BASE, V1, geraet } = window.qvInnen;
    return { BASE, V1, geraet: geraet() };
  });
  assert.deepEqual(r, { BASE: demo.origin + '/wp-json/', V1: demo.origin + '/wp-json/quarvel/v1/', geraet: `${PLATTFORM_HIER} (App)` });
  assert.equal(KONFIG.PLATTFORM, PLATTFORM_HIER);
});

// The platform name a build on this machine carries.
const PLATTFORM_HIER = { linux: 'Linux', win32: 'Windows' }[process.platform];

// What tokenSpeichern makes of a token answer, at a fixed time.
const JETZT = Date.UTC(2026, 5, 1, 12, 0, 0);
const SPEICHERN = [
  { name: 'eine Stunde', antwort: { access_token: 'A', refresh_token: 'R', expires_in: 3600 }, tok: { a: 'A', r: 'R', bis: JETZT + 3540_000 } },
  { name: 'genau 60 s', antwort: { access_token: 'A', refresh_token: 'R', expires_in: 60 }, tok: { a: 'A', r: 'R', bis: JETZT } },
  { name: 'unter 60 s', antwort: { access_token: 'A', refresh_token: 'R', expires_in: 30 }, tok: { a: 'A', r: 'R', bis: JETZT - 30_000 } },
  { name: 'ohne expires_in', antwort: { access_token: 'A', refresh_token: 'R' }, tok: { a: 'A', r: 'R', bis: null } },
  { name: 'expires_in als Text', antwort: { access_token: 'A', refresh_token: 'R', expires_in: '3600' }, tok: { a: 'A', r: 'R', bis: null } },
  { name: 'ohne Refresh-Token', antwort: { access_token: 'A', expires_in: 3600 }, tok: { a: 'A', bis: JETZT + 3540_000 }, angemeldet: false },
  {
    name: 'mit Konto', antwort: { access_token: 'A', refresh_token: 'R', expires_in: 3600, konto: { id: 7, email: 'neu@example.org', x: [1] } },
    tok: { a: 'A', r: 'R', bis: JETZT + 3540_000 }, konto: { id: 7, email: 'neu@example.org', x: [1] },
  },
];

test('tokenSpeichern ersetzt den Datensatz ganz und bewahrt ein Konto auf', async () => {
  const { page } = await oeffne({ qv_tok: JSON.stringify({ a: 'alt', r: 'alt', bis: 1, extra: true }) }, { zeit: JETZT });
  for (const fall of SPEICHERN) {
    const r = await page.evaluate((antwort) => {
      const { tokenSpeichern, angemeldet } = window.qvInnen;
      localStorage.setItem('qv_konto', '{"email":"vorher@example.org"}');
      tokenSpeichern(antwort);
      return { tok: JSON.parse(localStorage.getItem('qv_tok')), konto: JSON.parse(localStorage.getItem('qv_konto')), angemeldet: angemeldet() };
    }, fall.antwort);
    assert.deepEqual(r, {
      tok: fall.tok, konto: fall.konto ?? { email: 'vorher@example.org' }, angemeldet: fall.angemeldet ?? true,
    }, fall.name);
  }
});

// The headers of each kind of request, as the server received them.
const KOPFZEILEN = [
  { name: 'anonym ohne Körper, Token gespeichert', pfad: 'auth/resend-code', o: { method: 'POST', auth: false }, token: true, auth: null, typ: null },
  { name: 'anonym mit Körper, Token gespeichert', pfad: 'auth/resend-code', o: { method: 'POST', auth: false, body: { email: 'a@b.de' } }, token: true, auth: null, typ: 'application/json; charset=UTF-8' },
  { name: 'mit Token ohne Körper', pfad: 'me', o: {}, token: true, auth: 'TOKEN', typ: null },
  { name: 'mit Token und Körper', pfad: 'auth/logout', o: { method: 'POST', body: {} }, token: true, auth: 'TOKEN', typ: 'application/json; charset=UTF-8' },
  { name: 'ohne gespeichertes Token', pfad: 'auth/resend-code', o: { method: 'POST', body: { email: 'a@b.de' } }, token: false, auth: null, typ: 'application/json; charset=UTF-8' },
];

test('Kopfzeilen: Accept immer, Content-Type nur mit Körper, Authorization nur mit Token', async () => {
  const { page } = await oeffne();
  for (const fall of KOPFZEILEN) {
    await demo.reset();
    await demo.config(LANGE_TOKENS);
    await page.evaluate(() => localStorage.removeItem('qv_tok'));
    const t = fall.token ? await anmelden(page) : null;
    const vorher = (await anfragen(demo)).length;
    await rufe(page, fall.pfad, fall.o);
    const neu = (await anfragen(demo)).slice(vorher);
    assert.deepEqual(neu.map((a) => a.method + ' ' + a.path), [`${fall.o.method || 'GET'} ${P}${fall.pfad}`], fall.name);
    const h = neu[0].headers;
    assert.deepEqual({ accept: h.accept, auth: h.authorization ?? null, typ: h['content-type'] ?? null }, {
      accept: 'application/json', auth: fall.auth === 'TOKEN' ? 'Bearer ' + t.a : null, typ: fall.typ,
    }, fall.name);
    if (fall.o.body !== undefined) assert.deepEqual(JSON.parse(neu[0].body), fall.o.body, fall.name);
    else assert.equal(neu[0].body, '', fall.name);
  }
});

test('anonym: kein Authorization auch bei abgelaufenem Token, 401 scheitert ohne Erneuerung', async () => {
  const { page } = await oeffne();
  await anmelden(page);
  await abgelaufen(page);
  const vorher = await tok(page);
  const r = await rufe(page, 'me', { auth: false });
  assert.deepEqual(r, { ok: false, fehler: { message: 'Du bist nicht angemeldet.', status: 401, code: 'tkw_nicht_angemeldet' } });
  const log = await anfragen(demo);
  assert.deepEqual(log.map((a) => a.path).slice(1), [P + 'me']);
  assert.equal(log[1].headers.authorization, undefined);
  assert.equal(await tok(page), vorher);
});

test('drei gleichzeitige Anfragen mit abgelaufenem Token: eine Erneuerung, dann alle mit dem neuen', async () => {
  const { page, konsole } = await oeffne();
  const alt = await anmelden(page);
  await abgelaufen(page);
  const r = await page.evaluate(async () => {
    const { api, V1 } = window.qvInnen;
    return Promise.all([api(V1 + 'me'), api(V1 + 'me'), api(V1 + 'me')]);
  });
  assert.deepEqual(r.map((d) => d.konto.email), [DEMO_KONTO.email, DEMO_KONTO.email, DEMO_KONTO.email]);

  const neu = JSON.parse(await tok(page));
  assert.notEqual(neu.a, alt.a);
  assert.notEqual(neu.r, alt.r);
  assert.ok(neu.bis > Date.now(), 'new expiry lies ahead');
  const log = (await anfragen(demo)).slice(1);
  assert.deepEqual(log.map((a) => a.method + ' ' + a.path), [`POST ${P}auth/refresh`, `GET ${P}me`, `GET ${P}me`, `GET ${P}me`]);
  // The renewal carries only its content type and the refresh token; the Accept header is the
  // browser's default, as the renewal sets none.
  const erneuerung = log[0];
  assert.equal(erneuerung.headers['content-type'], 'application/json');
  assert.equal(erneuerung.headers.authorization, undefined);
  assert.equal(erneuerung.headers.accept, '*/*');
  assert.deepEqual(JSON.parse(erneuerung.body), { refresh_token: alt.r });
  assert.deepEqual(log.slice(1).map((a) => a.headers.authorization), Array(3).fill('Bearer ' + neu.a));
  assert.deepEqual(fremdeFehler(konsole), []);
  ohneTokens(konsole, [alt.a, alt.r, neu.a, neu.r]);
});

test('Erneuerung 60 s vor dem Ablauf: davor keine, danach eine', async () => {
  await demo.config({ access_ttl_s: 300 });
  const { page } = await oeffne({}, { zeit: JETZT });
  await anmelden(page);
  const wege = async () => (await anfragen(demo)).map((a) => a.path.slice(P.length));
  assert.deepEqual(await rufe(page, 'me').then((r) => r.ok), true);
  // 300 s lifetime: renewed once more than 240 s have passed.
  await page.clock.setFixedTime(JETZT + 240_000);
  assert.deepEqual(await rufe(page, 'me').then((r) => r.ok), true);
  assert.deepEqual(await wege(), ['auth/login', 'me', 'me']);
  await page.clock.setFixedTime(JETZT + 240_001);
  assert.deepEqual(await rufe(page, 'me').then((r) => r.ok), true);
  assert.deepEqual(await wege(), ['auth/login', 'me', 'me', 'auth/refresh', 'me']);
});

// A token endpoint answered 401 the given number of times.
const NACH_401 = [
  {
    name: '401, dann 200: gelingt mit der zweiten Antwort', mal: 1,
    ergebnis: { ok: true, email: DEMO_KONTO.email },
  },
  {
    name: '401 zweimal: scheitert mit 401, keine zweite Erneuerung', mal: 2,
    ergebnis: { ok: false, fehler: { message: 'Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.', status: 401, code: 'tkw_token_ungueltig' } },
  },
];

for (const fall of NACH_401) {
  test(`Anfrage ${fall.name}`, async () => {
    const { page, konsole } = await oeffne();
    const alt = await anmelden(page);
    await demo.rule({ method: 'GET', path: P + 'me', times: fall.mal, status: 401, body: { code: 'tkw_token_ungueltig', message: 'Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.', data: { status: 401 } } });
    const r = await rufe(page, 'me');
    assert.deepEqual(r.ok ? { ok: true, email: r.daten.konto.email } : r, fall.ergebnis);
    const neu = JSON.parse(await tok(page));
    const log = (await anfragen(demo)).slice(1);
    assert.deepEqual(log.map((a) => `${a.method} ${a.path.slice(P.length)} ${a.headers.authorization ?? '-'}`), [
      `GET me Bearer ${alt.a}`, 'POST auth/refresh -', `GET me Bearer ${neu.a}`,
    ]);
    assert.notEqual(neu.a, alt.a);
    ohneTokens(konsole, [alt.a, alt.r, neu.a, neu.r]);
  });
}

// What a renewal that does not succeed leaves behind. `tok`: 'bleibt' (untouched) or 'weg' (removed).
const ERNEUERUNG_SCHEITERT = [
  { name: 'vom Server abgelehnt (unbekanntes Refresh-Token)', regel: null, unbekannt: true, fehler: { message: 'abgemeldet', status: null, code: null }, tok: 'weg' },
  { name: 'mit 400 abgelehnt', regel: { status: 400, body: { code: 'tkw_refresh_fehlt', message: 'x' } }, fehler: { message: 'abgemeldet', status: null, code: null }, tok: 'weg' },
  { name: 'ohne Antwort (Verbindung getrennt)', regel: { drop: true }, fehler: { message: 'Failed to fetch', status: null, code: null }, tok: 'bleibt' },
  { name: '502 mit HTML-Seite', regel: { status: 502, body: '<html><body><h1>502 Bad Gateway</h1></body></html>', content_type: 'text/html' }, fehler: { message: 'Fehler 502', status: 502, code: null }, tok: 'bleibt' },
  { name: '503 mit JSON-Fehler', regel: { status: 503, body: { code: 'wartung', message: 'Wartung bis 14 Uhr.' } }, fehler: { message: 'Wartung bis 14 Uhr.', status: 503, code: 'wartung' }, tok: 'bleibt' },
  { name: '200 mit HTML-Seite', regel: { status: 200, body: '<!DOCTYPE html><title>Anmelden</title>', content_type: 'text/html' }, fehler: { message: 'Fehler 200', status: 200, code: null }, tok: 'bleibt' },
  { name: '200 leer', regel: { status: 200, body: '' }, fehler: { message: 'Fehler 200', status: 200, code: null }, tok: 'bleibt' },
  { name: '200 abgeschnittenes JSON mit Tokentext', regel: { status: 200, body: '{"access_token":"GEHEIM-A-123","refresh_token":"GEHEIM-R-456","expires_in":36' }, fehler: { message: 'Fehler 200', status: 200, code: null }, tok: 'bleibt' },
  { name: '200 unlesbar mit Tokentext', regel: { status: 200, body: 'GEHEIM-A-123 GEHEIM-R-456', content_type: 'text/plain' }, fehler: { message: 'Fehler 200', status: 200, code: null }, tok: 'bleibt' },
];

for (const fall of ERNEUERUNG_SCHEITERT) {
  test(`Erneuerung ${fall.name}`, async () => {
    const { page, konsole } = await oeffne();
    const echt = await anmelden(page);
    if (fall.unbekannt) await page.evaluate(() => localStorage.setItem('qv_tok', JSON.stringify({ a: 'x', r: 'unbekannt', bis: 0 })));
    else await abgelaufen(page);
    if (fall.regel) await demo.rule({ method: 'POST', path: P + 'auth/refresh', times: 1, ...fall.regel });
    const vorher = await tok(page);

    const r = await rufe(page, 'me');
    assert.deepEqual(r, { ok: false, fehler: fall.fehler });
    // The request itself is not sent when its renewal failed.
    assert.deepEqual((await anfragen(demo)).slice(1).map((a) => a.path.slice(P.length)), ['auth/refresh']);
    const danach = await page.evaluate(() => ({
      tok: localStorage.getItem('qv_tok'), konto: JSON.parse(localStorage.getItem('qv_konto')).email, angemeldet: window.qvInnen.angemeldet(),
    }));
    // The account record stays in every case: only signing out removes it.
    assert.deepEqual(danach, { tok: fall.tok === 'weg' ? null : vorher, konto: DEMO_KONTO.email, angemeldet: fall.tok !== 'weg' });
    ohneTokens(konsole, [echt.a, echt.r, 'GEHEIM-A-123', 'GEHEIM-R-456']);
    assert.deepEqual(fremdeFehler(konsole), []);

    // A kept token is tried again by the next request, which then renews and succeeds.
    if (fall.tok === 'bleibt') {
      const nochmal = await rufe(page, 'me');
      assert.equal(nochmal.ok, true, JSON.stringify(nochmal));
      assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/refresh').length, 2);
    }
  });
}

test('Erneuerung ohne Netz: Token bleibt unberührt, nichts wird gesendet, später klappt es', async () => {
  const { page, konsole } = await oeffne();
  const echt = await anmelden(page);
  await abgelaufen(page);
  const vorher = await tok(page);
  await suite.context.setOffline(true);
  const r = await rufe(page, 'me');
  assert.deepEqual(r, { ok: false, fehler: { message: 'Failed to fetch', status: null, code: null } });
  assert.equal(await tok(page), vorher);
  assert.equal((await anfragen(demo)).length, 1);

  await suite.context.setOffline(false);
  assert.equal((await rufe(page, 'me')).ok, true);
  assert.deepEqual((await anfragen(demo)).map((a) => a.path.slice(P.length)), ['auth/login', 'auth/refresh', 'me']);
  ohneTokens(konsole, [echt.a, echt.r]);
});

// The web engine refusing to store the token record once window.__tokVoll is set, as when its
// quota is used up: setItem throws for that one key.
function tokenSpeicherVoll() {
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (k, v) {
    if (window.__tokVoll && k === 'qv_tok') throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return setItem.call(this, k, v);
  };
}

test('Erneuerung, deren Token der Speicher abweist: abgemeldet, kein Token, der Grund einmal', async () => {
  await suite.context.addInitScript(tokenSpeicherVoll);
  const { page, konsole } = await oeffne();
  const echt = await anmelden(page);
  await abgelaufen(page);
  await page.evaluate(() => { window.__tokVoll = true; });
  assert.deepEqual(await rufe(page, 'me'), { ok: false, fehler: { message: 'abgemeldet', status: null, code: null } });
  assert.equal(await tok(page), null);
  assert.deepEqual(await page.evaluate(() => [window.qvInnen.abmeldeGrundNehmen(), window.qvInnen.abmeldeGrundNehmen()]),
    ['Die Anmeldung kann auf diesem Computer nicht gespeichert werden. Bitte Speicherplatz freigeben und neu anmelden.', null]);
  // The renewal went through; the request waiting for it was not sent.
  assert.deepEqual((await anfragen(demo)).map((a) => a.path.slice(P.length)), ['auth/login', 'auth/refresh']);
  ohneTokens(konsole, [echt.a, echt.r]);
});

test('Erneuerung ohne gespeichertes Refresh-Token: "abgemeldet" ohne jede Anfrage', async () => {
  const { page } = await oeffne({ qv_tok: JSON.stringify({ a: 'x', bis: 0 }) });
  const r = await page.evaluate(async () => {
    const { api, erneuern, V1 } = window.qvInnen;
    const aus = [];
    for (const lauf of [() => erneuern(), () => api(V1 + 'me')]) {
      try {
        await lauf();
        aus.push('gelungen');
      } catch (e) {
        aus.push([e.message, e.status ?? null]);
      }
    }
    return aus;
  });
  assert.deepEqual(r, [['abgemeldet', null], ['abgemeldet', null]]);
  assert.deepEqual(await anfragen(demo), []);
});

// Answers of an ordinary request that are not clean JSON, and what the caller gets.
const ANTWORTEN = [
  { name: '502 mit HTML-Seite', regel: { status: 502, body: '<html><body>Bad Gateway</body></html>', content_type: 'text/html' }, ergebnis: { ok: false, fehler: { message: 'Fehler 502', status: 502, code: null } } },
  { name: '500 leer', regel: { status: 500, body: '' }, ergebnis: { ok: false, fehler: { message: 'Fehler 500', status: 500, code: null } } },
  { name: '400 abgeschnittenes JSON', regel: { status: 400, body: '{"code":"x","message":"abgeschn' }, ergebnis: { ok: false, fehler: { message: 'Fehler 400', status: 400, code: null } } },
  { name: '503 mit JSON-Fehler', regel: { status: 503, body: { code: 'wartung', message: 'Wartung <b>bis</b> 14 Uhr.' } }, ergebnis: { ok: false, fehler: { message: 'Wartung <b>bis</b> 14 Uhr.', status: 503, code: 'wartung' } } },
  { name: '404 mit JSON ohne message', regel: { status: 404, body: { code: 'weg' } }, ergebnis: { ok: false, fehler: { message: 'Fehler 404', status: 404, code: 'weg' } } },
  { name: '200 mit HTML-Seite', regel: { status: 200, body: '<html>hallo</html>', content_type: 'text/html' }, ergebnis: { ok: true, daten: {} } },
  { name: '200 leer', regel: { status: 200, body: '' }, ergebnis: { ok: true, daten: {} } },
  { name: '200 abgeschnittenes JSON', regel: { status: 200, body: '{"konto":{"email":"a' }, ergebnis: { ok: true, daten: {} } },
  { name: '200 mit JSON-Liste', regel: { status: 200, body: [1, 'zwei'] }, ergebnis: { ok: true, daten: [1, 'zwei'] } },
  { name: 'ohne Antwort (Verbindung getrennt)', regel: { drop: true }, ergebnis: { ok: false, fehler: { message: 'Failed to fetch', status: null, code: null } } },
];

test('Antworten ohne sauberes JSON: Fehler {status}, leeres Objekt oder Netzfehler', async () => {
  const { page, konsole } = await oeffne();
  const echt = await anmelden(page);
  const vorher = await tok(page);
  for (const fall of ANTWORTEN) {
    await demo.rule({ method: 'GET', path: P + 'me', times: 1, ...fall.regel });
    assert.deepEqual(await rufe(page, 'me'), fall.ergebnis, fall.name);
    assert.equal(await tok(page), vorher, fall.name);
  }
  assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/refresh').length, 0);
  assert.deepEqual(fremdeFehler(konsole), []);
  ohneTokens(konsole, [echt.a, echt.r]);
});

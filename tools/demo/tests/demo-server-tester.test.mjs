// The demo server's pop-ups for testers and problem reports: only active testers are asked, the
// queue in order with its label set, the quiet time and the daily limit on the server's clock, a
// consent before the encounter, answers that must fit the pop-up, and form uploads read in the
// order sent, kept for the control API and refused in German when they are not what the app sends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fall, restSuite, rawRequest } from './lib/rest.mjs';

const V1 = '/wp-json/quarvel/v1/';
const BERICHT = '/wp-json/tarnholm-knowledge-webapp/v1/problem-report';
const PASSWORT = 'quarvel-demo';
const TESTER = 'tester@quarvel.test';
const DEMO = 'demo@quarvel.test';

const { demo, rest } = restSuite();

async function signIn(email) {
  const r = await rest.post(V1 + 'auth/login', { email, password: PASSWORT, geraet: 'Linux (App)' });
  assert.equal(r.status, 200, r.text);
  return r.json.access_token;
}

function assertRefused(r, status, code) {
  assert.equal(r.status, status, r.text);
  assert.equal(r.json.code, code, r.text);
  assert.equal(typeof r.json.message, 'string');
  assert.deepEqual(r.json.data, { status });
}

const poll = (token) => rest.get(V1 + 'popup', { token });
const antwort = (token, body) => rest.post(V1 + 'popup/antwort', body, { token });

// A form upload as the app sends it (fetch sets the type with its boundary): the header, the token
// and these fields in this order. Files as [name, Blob, filename].
async function hochladen(token, felder, kopf = { 'X-TKW-Problem': '1' }) {
  const form = new FormData();
  for (const [name, wert, datei] of felder) {
    if (datei === undefined) form.append(name, wert);
    else form.append(name, wert, datei);
  }
  const res = await fetch(demo.origin + BERICHT, {
    method: 'POST', body: form, headers: { ...kopf, ...(token ? { Authorization: 'Bearer ' + token } : {}) },
  });
  const text = await res.text();
  let json;
  try { json = JSON.parse(text); } catch { json = undefined; }
  return { status: res.status, text, json };
}
const bericht = (token, felder, { kopf } = {}) => hochladen(token, felder, kopf);

const APP_FELDER = [['art', 'fehler'], ['text', 'Karte ruckelt <b>beim</b> Zoomen'], ['app_ver', '0.1.1'],
  ['shell_ver', '0.1.1'], ['model', 'Linux'], ['seite', 'linux-app']];

test('only active testers are asked: 401 without a session, 403 for members and for those waiting', async () => {
  await demo.tagsueber();
  assertRefused(await poll(undefined), 401, 'tkw_nicht_angemeldet');
  const mitglied = await signIn(DEMO);
  assertRefused(await poll(mitglied), 403, 'qv_kein_tester');
  await demo.tester(DEMO, 'warte');
  assertRefused(await poll(mitglied), 403, 'qv_kein_tester');
  assertRefused(await antwort(mitglied, { id: 'aufgabe-fehlersuche-1', art: 'aufgabe', aktion: 'los' }), 403, 'qv_kein_tester');
  await demo.tester(DEMO, 'aktiv');
  assert.equal((await poll(mitglied)).json.popup.art, 'aufgabe');
});

test('the seeded tester gets task, feedback, consent and then the encounter message, each answered', async () => {
  await demo.tagsueber();
  const token = await signIn(TESTER);
  const seen = [];
  for (const [aktion, extra] of [['los', {}], ['hoch', { satz: 'Läuft gut, nur die Suche ist langsam.' }], ['ja', {}], ['ok', {}]]) {
    const r = await poll(token);
    assert.equal(r.status, 200, r.text);
    assert.equal(r.json.texte.fehler, 'Das hat nicht geklappt. Bitte versuch es noch einmal.');
    const p = r.json.popup;
    assert.equal(p.nach_einwilligung, undefined, 'server-side fields stay on the server');
    seen.push(p.art);
    const a = await antwort(token, { id: p.id, art: p.art, aktion, ...extra });
    assert.equal(a.status, 200, a.text);
    assert.deepEqual(a.json, { ok: true });
  }
  assert.deepEqual(seen, ['aufgabe', 'feedback', 'einwilligung', 'nachricht']);
  const leer = await poll(token);
  assert.equal(leer.status, 200);
  assert.equal(leer.json.popup, undefined);
  assert.equal(typeof leer.json.texte, 'object');
  const { antworten } = await demo.popups();
  assert.deepEqual(antworten.map((a) => [a.id, a.aktion, a.satz]), [
    ['aufgabe-fehlersuche-1', 'los', undefined],
    ['feedback-karte-1', 'hoch', 'Läuft gut, nur die Suche ist langsam.'],
    ['einwilligung-treffen-1', 'ja', undefined],
    ['nachricht-treffen-1', 'ok', undefined],
  ]);
  // The task carries what the card needs: a target and a withdraw button.
  const seed = (await demo.popups()).popups[0].popup;
  assert.match(seed.ziel, /^\/tarnholm\//);
  assert.equal(typeof seed.widerruf, 'string');
});

test('a consent answered "nein" keeps the encounter away; a task put off comes back the next day', async () => {
  await demo.tagsueber();
  const token = await signIn(TESTER);
  const erste = (await poll(token)).json.popup;
  assert.equal((await antwort(token, { id: erste.id, art: 'aufgabe', aktion: 'spaeter' })).status, 200);
  const feedback = (await poll(token)).json.popup;
  assert.equal(feedback.art, 'feedback');
  // Feedback without a sentence is an answer too.
  assert.equal((await antwort(token, { id: feedback.id, art: 'feedback', aktion: 'runter' })).status, 200);
  const einw = (await poll(token)).json.popup;
  assert.equal((await antwort(token, { id: einw.id, art: 'einwilligung', aktion: 'nein' })).status, 200);
  assert.equal((await poll(token)).json.popup, undefined, 'no encounter without consent, and the task not again today');
  await demo.advance(24 * 3600);
  const token2 = await signIn(TESTER);
  assert.equal((await poll(token2)).json.popup.id, erste.id);
  assert.equal((await poll(token2)).json.popup, undefined);
});

test('quiet from 21:00 to 09:00 on the server clock, and at most the daily limit', async () => {
  const u = await demo.tagsueber();
  const [h, m, s] = u.ortszeit.slice(11).split(':').map(Number);
  // To 21:30 the same day.
  const abends = await demo.advance(21 * 3600 + 1800 - (h * 3600 + m * 60 + s));
  assert.equal(abends.ruhezeit, true);
  let token = await signIn(TESTER);
  const still = await poll(token);
  assert.equal(still.status, 200);
  assert.equal(still.json.popup, undefined);
  assert.equal(typeof still.json.texte.los, 'string');
  // To 08:59 the next morning: still quiet; at 09:00 the task.
  await demo.advance(11 * 3600 + 29 * 60);
  token = await signIn(TESTER);
  assert.equal((await poll(token)).json.popup, undefined);
  await demo.advance(60);
  assert.equal((await poll(token)).json.popup.art, 'aufgabe');

  await demo.popups({ tageslimit: 2 });
  assert.equal((await poll(token)).json.popup.art, 'feedback');
  assert.equal((await poll(token)).json.popup, undefined, 'two a day');
});

test('answers that do not fit the pop-up are refused and not recorded', async () => {
  await demo.tagsueber();
  const token = await signIn(TESTER);
  const aufgabe = (await poll(token)).json.popup;
  const feedback = (await poll(token)).json.popup;
  const faelle = [
    ['unknown id', { id: 'gibt-es-nicht', art: 'aufgabe', aktion: 'los' }, 404, 'qv_popup_unbekannt'],
    ['known but never shown', { id: 'nachricht-treffen-1', art: 'nachricht', aktion: 'ok' }, 404, 'qv_popup_unbekannt'],
    ['no id', { art: 'aufgabe', aktion: 'los' }, 404, 'qv_popup_unbekannt'],
    ['another kind', { id: aufgabe.id, art: 'feedback', aktion: 'hoch' }, 400, 'qv_popup_art_falsch'],
    ['consent action on a task', { id: aufgabe.id, art: 'aufgabe', aktion: 'ja' }, 400, 'qv_popup_aktion_ungueltig'],
    ['task action on feedback', { id: feedback.id, art: 'feedback', aktion: 'los' }, 400, 'qv_popup_aktion_ungueltig'],
    ['no action', { id: feedback.id, art: 'feedback' }, 400, 'qv_popup_aktion_ungueltig'],
    ['sentence of 301 characters', { id: feedback.id, art: 'feedback', aktion: 'hoch', satz: 'ä'.repeat(301) }, 400, 'qv_popup_satz_ungueltig'],
    ['sentence not text', { id: feedback.id, art: 'feedback', aktion: 'hoch', satz: 5 }, 400, 'qv_popup_satz_ungueltig'],
  ];
  for (const [name, body, status, code] of faelle) await fall(name, async () => assertRefused(await antwort(token, body), status, code));
  assert.deepEqual((await demo.popups()).antworten, []);
  const r = await antwort(token, { id: feedback.id, art: 'feedback', aktion: 'hoch', satz: '😀'.repeat(150) + 'ä'.repeat(150) });
  assert.equal(r.status, 200, 'a sentence of 300 characters is fine');
  assert.equal((await antwort(token, { id: aufgabe.id, art: 'aufgabe', aktion: 'widerruf' })).status, 200);
  // Withdrawing means no more tasks, also new ones.
  await demo.popups({ popups: [{ popup: { id: 'ohne', art: 'aufgabe', titel: 'x' } }] });
  const ohne = (await poll(token)).json.popup;
  assert.equal(ohne, undefined, 'no tasks after withdrawing');
});

test('the control API changes the queue and the label set; records go out as planted', async () => {
  await demo.tagsueber();
  const fremd = { id: 'x1', art: 'umfrage', titel: '<img src=x onerror=alert(1)>', text: 'y'.repeat(5000), ziel: 'javascript:alert(1)' };
  const r = await demo.popups({ popups: [{ popup: fremd }], texte: { ok: 'Verstanden' }, tageslimit: 5 });
  assert.equal(r.tageslimit, 5);
  const token = await signIn(TESTER);
  const p = await poll(token);
  assert.deepEqual(p.json, { popup: fremd, texte: { ok: 'Verstanden' } });
  assert.equal((await antwort(token, { id: 'x1', art: 'umfrage', aktion: 'ok' })).status, 200);
  for (const [name, body] of [
    ['queue not a list', { popups: {} }],
    ['record without id', { popups: [{ popup: { art: 'aufgabe' } }] }],
    ['consent not earlier', { popups: [{ popup: { id: 'n' }, nach_einwilligung: 'e' }] }],
    ['labels not an object', { texte: [] }],
    ['limit negative', { tageslimit: -1 }],
  ]) await fall(name, async () => assert.rejects(demo.popups(body), /400/));
  await demo.reset();
  assert.equal((await demo.popups()).popups.length, 4, 'reset brings the seeded queue back');
});

test('a problem report: header, token and form fields in the order sent, kept for the control API', async () => {
  const token = await signIn(TESTER);
  const r = await bericht(token, APP_FELDER);
  assert.equal(r.status, 200, r.text);
  assert.equal(r.json.ok, true);
  const [b] = await demo.problemberichte();
  assert.equal(b.email, TESTER);
  assert.deepEqual(b.felder.map((f) => [f.name, f.wert]), APP_FELDER);
  const [eintrag] = (await demo.log()).filter((e) => e.path === BERICHT);
  assert.equal(eintrag.headers['x-tkw-problem'], '1');
  assert.match(eintrag.headers['content-type'], /^multipart\/form-data; boundary=/);
  // Any signed-in member may report, a file part is kept by name and size only.
  const bild = new Blob([new Uint8Array(1000)], { type: 'image/png' });
  assert.equal((await hochladen(await signIn(DEMO), [['text', 'mit Bild'], ['bild', bild, '../../etc/passwd']])).status, 200);
  const zweiter = (await demo.problemberichte())[1];
  assert.deepEqual(zweiter.felder[1], { name: 'bild', datei: '../../etc/passwd', typ: 'image/png', bytes: 1000 });
  // The member sees their own reports, platform fields included, under "Meine Daten".
  const daten = (await rest.get(V1 + 'me/daten', { token })).json;
  assert.deepEqual(daten.problemberichte.map((p) => [p.id, p.felder]), [[b.id, Object.fromEntries(APP_FELDER)]]);
  assert.match(daten.problemberichte[0].zeit, /^\d{4}-\d\d-\d\dT/);
});

test('problem reports the app would never send are refused in German', async () => {
  const token = await signIn(TESTER);
  const roh = (headers, body) => rawRequest(demo.port, 'POST', BERICHT,
    { Host: `127.0.0.1:${demo.port}`, Authorization: 'Bearer ' + token, 'X-TKW-Problem': '1', ...headers }, body);
  const faelle = [
    ['no token', () => bericht(undefined, APP_FELDER), 401, 'tkw_nicht_angemeldet'],
    ['a spent token', () => bericht('x'.repeat(43), APP_FELDER), 401, 'tkw_token_ungueltig'],
    ['no header', () => bericht(token, APP_FELDER, { kopf: {} }), 400, 'tkw_problem_kopf_fehlt'],
    ['header not 1', () => bericht(token, APP_FELDER, { kopf: { 'X-TKW-Problem': 'ja' } }), 400, 'tkw_problem_kopf_fehlt'],
    ['JSON instead of a form', () => rest.post(BERICHT, { text: 'x' }, { token, headers: { 'X-TKW-Problem': '1' } }), 415, 'tkw_problem_kein_formular'],
    ['form without boundary', () => roh({ 'Content-Type': 'multipart/form-data' }, 'x'), 415, 'tkw_problem_kein_formular'],
    ['cut-off form', () => roh({ 'Content-Type': 'multipart/form-data; boundary=XY' },
      '--XY\r\nContent-Disposition: form-data; name="text"\r\n\r\nabgeschnitten'), 400, 'tkw_problem_beschaedigt'],
    ['part without name', () => roh({ 'Content-Type': 'multipart/form-data; boundary=XY' },
      '--XY\r\nContent-Disposition: form-data\r\n\r\nx\r\n--XY--\r\n'), 400, 'tkw_problem_beschaedigt'],
    ['no text', () => bericht(token, [['art', 'fehler']]), 400, 'tkw_problem_text_fehlt'],
    ['empty text', () => bericht(token, [['text', '']]), 400, 'tkw_problem_text_fehlt'],
    ['text of 2001 characters', () => bericht(token, [['text', 'ö'.repeat(2001)]]), 400, 'tkw_problem_text_zu_lang'],
    ['300 KB', () => bericht(token, [['text', 'x'], ['anhang', 'x'.repeat(300 * 1024)]]), 413, 'tkw_problem_zu_gross'],
  ];
  for (const [name, senden, status, code] of faelle) await fall(name, async () => assertRefused(await senden(), status, code));
  assert.deepEqual(await demo.problemberichte(), []);
  assert.equal((await bericht(token, [['text', 'ö'.repeat(2000)]])).status, 200, '2000 characters are fine');
});

test('the app may send the report header across origins', async () => {
  const r = await rest.send('OPTIONS', BERICHT, { headers: {
    Origin: 'quarvel://localhost', 'Access-Control-Request-Method': 'POST',
    'Access-Control-Request-Headers': 'authorization,x-tkw-problem' } });
  assert.equal(r.status, 204);
  assert.match(r.headers.get('access-control-allow-headers'), /\bX-TKW-Problem\b/);
});

test('every control route, the new ones and the beta ones among them, is for local tools only', async () => {
  const faelle = [['GET', 'popups'], ['POST', 'popups'], ['GET', 'problemberichte'], ['GET', 'clock'],
    ['POST', 'beta'], ['POST', 'tester'], ['POST', 'bedingungen'], ['GET', 'meldungen']];
  for (const [method, p] of faelle) {
    await fall(`${method} ${p} from a page's name`, async () => {
      const r = await rawRequest(demo.port, method, '/__control/' + p, { Host: 'quarvel.localhost', 'Content-Type': 'application/json' }, method === 'POST' ? '{}' : undefined);
      assert.equal(r.status, 403, r.text);
    });
    if (method === 'POST') {
      await fall(`${method} ${p} as text`, async () => {
        const r = await rawRequest(demo.port, method, '/__control/' + p, { Host: `127.0.0.1:${demo.port}`, 'Content-Type': 'text/plain' }, '{}');
        assert.equal(r.status, 415, r.text);
      });
    }
  }
  const settings = await demo.beta({});
  assert.equal(settings.aktiv, 1, 'nothing changed');
});

test('deleting the account takes its answers and reports with it', async () => {
  await demo.tagsueber();
  const token = await signIn(TESTER);
  const p = (await poll(token)).json.popup;
  assert.equal((await antwort(token, { id: p.id, art: p.art, aktion: 'los' })).status, 200);
  assert.equal((await bericht(token, APP_FELDER)).status, 200);
  const weg = await rest.post(V1 + 'me/loeschen', { password: PASSWORT, wort: 'LÖSCHEN' }, { token });
  assert.equal(weg.status, 200, weg.text);
  assert.deepEqual((await demo.popups()).antworten, []);
  assert.deepEqual(await demo.problemberichte(), []);
});

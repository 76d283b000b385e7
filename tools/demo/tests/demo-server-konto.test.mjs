// The demo server's account and tester endpoints: the member's data without secrets, sign-out of
// one device, account deletion checked on the server, the app configuration and its legal pages,
// the beta sign-up with its admission rule and waiting list, and participation terms that a
// tester has to agree to again when new ones are published.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { restSuite } from './lib/rest.mjs';

const V1 = '/wp-json/quarvel/v1/';
const DEMO = { email: 'demo@quarvel.test', password: 'quarvel-demo' };
const GERAET = 'Linux (App)';

const { demo, rest } = restSuite();

const get = (p, o) => rest.get(V1 + p, o);
const post = (p, body, o) => rest.post(V1 + p, body, o);

async function control(p, body) {
  const r = await rest.post('/__control/' + p, body);
  return r;
}

async function signIn(account = DEMO, geraet = GERAET) {
  const r = await post('auth/login', { ...account, geraet });
  assert.equal(r.status, 200, r.text);
  return r.json;
}

// A new confirmed member, signed in.
async function newMember(email) {
  const password = 'Waldweg 12';
  assert.equal((await post('auth/register', { email, password, geraet: GERAET })).status, 200);
  const r = await post('auth/confirm', { email, code: await demo.code(email), geraet: GERAET });
  assert.equal(r.status, 200, r.text);
  return r.json;
}

// One row of a table of cases, named in its failure. Not a subtest: the file's beforeEach would
// reset the server before every subtest.
async function fall(name, fn) {
  try {
    await fn();
  } catch (e) {
    e.message = `${name}: ${e.message}`;
    throw e;
  }
}

function assertRefused(r, status, code, message) {
  assert.equal(r.status, status, r.text);
  assert.equal(r.json.code, code);
  if (message) assert.equal(r.json.message, message);
  assert.deepEqual(r.json.data, { status });
}

test('"me" answers the account record the header line shows', async () => {
  const t = await signIn();
  const r = await get('me', { token: t.access_token });
  assert.equal(r.status, 200);
  assert.deepEqual(r.json, { konto: { id: 1, name: 'Kim Schrauber', email: 'demo@quarvel.test' } });
});

test('"me/daten" is everything kept about the member, nested, without hash or tokens', async () => {
  const a = await signIn(DEMO, 'Linux (App)');
  const b = await signIn(DEMO, 'Werkstatt-Laptop');
  assert.equal((await post('me/tester', { ds_ok: true, bed_ok: true, modell: 'Linux' }, { token: a.access_token })).status, 200);
  const r = await get('me/daten', { token: b.access_token });
  assert.equal(r.status, 200, r.text);
  const d = r.json;
  assert.deepEqual(d.konto, { id: 1, name: 'Kim Schrauber', email: 'demo@quarvel.test', bestaetigt: true });
  assert.deepEqual(d.anmeldungen.map((s) => s.geraet).sort(), ['Linux (App)', 'Werkstatt-Laptop']);
  for (const s of d.anmeldungen) {
    assert.match(s.angemeldet_seit, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    assert.ok(Date.parse(s.gueltig_bis) - Date.parse(s.angemeldet_seit) >= 29 * 24 * 3600 * 1000);
  }
  assert.equal(d.beta.teilnahme.status, 'aktiv');
  assert.equal(d.beta.teilnahme.geraet, 'Linux');
  assert.deepEqual({ ...d.beta.bedingungen, zugestimmt_am: typeof d.beta.bedingungen.zugestimmt_am },
    { aktuelle_version: 1, zugestimmt: true, zugestimmte_version: 1, zugestimmt_am: 'string' });
  for (const secret of [a.access_token, a.refresh_token, b.access_token, b.refresh_token, '$argon2id'])
    assert.ok(!r.text.includes(secret), 'no secret in the data view');
  assertRefused(await get('me/daten'), 401, 'tkw_nicht_angemeldet');
});

test('sign-out ends that device only: its refresh token is spent, the other device goes on', async () => {
  const a = await signIn(DEMO, 'Linux (App)');
  const b = await signIn(DEMO, 'Werkstatt-Laptop');
  const r = await post('auth/logout', undefined, { token: a.access_token });
  assert.equal(r.status, 200);
  assertRefused(await post('auth/refresh', { refresh_token: a.refresh_token }), 401, 'tkw_refresh_ungueltig');
  assertRefused(await get('me', { token: a.access_token }), 401, 'tkw_token_ungueltig');
  assert.equal((await get('me', { token: b.access_token })).status, 200);
  assert.equal((await post('auth/refresh', { refresh_token: b.refresh_token })).status, 200);
});

test('a refused deletion deletes nothing; the right password and word delete account, sessions and tester place', async () => {
  const a = await signIn(DEMO, 'Linux (App)');
  const b = await signIn(DEMO, 'Werkstatt-Laptop');
  const cases = [
    [{ password: 'falsch-falsch', wort: 'LÖSCHEN' }, 403, 'tkw_passwort_falsch', 'Das Passwort ist falsch.'],
    [{ password: DEMO.password, wort: 'löschen' }, 400, 'tkw_wort_falsch', 'Bitte tippe zur Bestätigung LÖSCHEN ein.'],
    [{ password: DEMO.password, wort: 'LOESCHEN' }, 400, 'tkw_wort_falsch'],
    [{ password: DEMO.password }, 400, 'tkw_wort_falsch'],
    [{ wort: 'LÖSCHEN' }, 400, 'tkw_passwort_fehlt', 'Bitte gib dein Passwort ein.'],
    [{ password: 12345678, wort: 'LÖSCHEN' }, 400, 'tkw_passwort_fehlt'],
    [{ password: DEMO.password, wort: ['LÖSCHEN'] }, 400, 'tkw_wort_falsch'],
    [{ password: DEMO.password + ' ', wort: 'LÖSCHEN' }, 403, 'tkw_passwort_falsch'],
    [[DEMO.password, 'LÖSCHEN'], 400, 'tkw_passwort_fehlt'],
  ];
  for (const [body, status, code, message] of cases) {
    await fall(JSON.stringify(body), async () => {
      assertRefused(await post('me/loeschen', body, { token: a.access_token }), status, code, message);
      assert.equal((await get('me', { token: b.access_token })).status, 200);
    });
  }
  assertRefused(await post('me/loeschen', { password: DEMO.password, wort: 'LÖSCHEN' }), 401, 'tkw_nicht_angemeldet');
  assert.equal((await post('me/tester', { ds_ok: true, bed_ok: true }, { token: a.access_token })).status, 200);

  // Spaces around the word do not matter; the password counts exactly.
  const r = await post('me/loeschen', { password: DEMO.password, wort: '  LÖSCHEN ' }, { token: a.access_token });
  assert.equal(r.status, 200, r.text);
  assert.equal(r.json.ok, true);
  assertRefused(await get('me', { token: b.access_token }), 401, 'tkw_token_ungueltig');
  assertRefused(await post('auth/refresh', { refresh_token: b.refresh_token }), 401, 'tkw_refresh_ungueltig');
  assertRefused(await post('auth/login', { ...DEMO, geraet: GERAET }), 403, 'tkw_login_falsch');
  assert.equal((await rest.get('/__control/beta')).json.aktiv, 1, 'only the seeded tester is left');
  // The address is free again.
  await newMember(DEMO.email);
});

// Every kind of record the server keeps about a member, made through the app's own endpoints.
const TESTER = { email: 'tester@quarvel.test', password: 'quarvel-demo' };
const MELDUNG = '/wp-json/tarnholm-community/v1/meldung';
const BERICHT = '/wp-json/tarnholm-knowledge-webapp/v1/problem-report';

async function allesAnlegen(token) {
  const popup = (await get('popup', { token })).json.popup;
  assert.equal((await post('popup/antwort', { id: popup.id, art: popup.art, aktion: 'spaeter' }, { token })).status, 200);
  const meldung = await rest.post(MELDUNG, { art: 'furt', lat: 52.5, lng: 13.25 }, { token });
  assert.equal(meldung.status, 200, meldung.text);
  const form = new FormData();
  form.append('text', 'Karte ruckelt');
  form.append('model', 'Linux');
  form.append('bild', new Blob([new Uint8Array(300)], { type: 'image/png' }), 'shot.png');
  const bericht = await fetch(demo.origin + BERICHT, { method: 'POST', body: form, headers: { 'X-TKW-Problem': '1', Authorization: 'Bearer ' + token } });
  assert.equal(bericht.status, 200, await bericht.text());
  assert.equal((await post('auth/password-reset-request', { email: TESTER.email })).status, 200);
  return popup;
}

test('"me/daten" shows every kind of record kept about the member; deletion leaves none with its id', async () => {
  await demo.tagsueber();
  const t = await signIn(TESTER);
  const id = t.konto.id;
  const anderer = await signIn(DEMO);
  assert.equal((await rest.post(MELDUNG, { art: 'stau', lat: 50, lng: 8 }, { token: anderer.access_token })).status, 200);
  const popup = await allesAnlegen(t.access_token);

  const r = await get('me/daten', { token: t.access_token });
  assert.equal(r.status, 200, r.text);
  const d = r.json;
  const zeit = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/;
  const faelle = [
    ['account', () => assert.equal(d.konto.id, id)],
    ['sessions', () => assert.deepEqual(d.anmeldungen.map((s) => s.geraet), [GERAET])],
    ['beta place and agreement', () => assert.deepEqual([d.beta.teilnahme.status, d.beta.bedingungen.zugestimmt], ['aktiv', true])],
    ['pop-ups shown', () => {
      assert.deepEqual(d.popups.gezeigt.map((g) => g.id), [popup.id]);
      assert.match(d.popups.gezeigt[0].zuletzt_gezeigt, zeit);
    }],
    ['pop-up answers', () => {
      assert.deepEqual(d.popups.antworten.map(({ zeit: z, ...rest }) => rest), [{ id: popup.id, art: popup.art, aktion: 'spaeter' }]);
      assert.match(d.popups.antworten[0].zeit, zeit);
    }],
    ['hazard reports, the own only', () => {
      assert.deepEqual(d.meldungen.map(({ id: _, zeit: z, ...rest }) => rest), [{ art: 'furt', lat: 52.5, lng: 13.25 }]);
      assert.match(d.meldungen[0].zeit, zeit);
    }],
    ['problem reports with their files', () => {
      assert.deepEqual(d.problemberichte.map((b) => [b.felder, b.dateien]),
        [[{ text: 'Karte ruckelt', model: 'Linux' }, [{ name: 'bild', datei: 'shot.png', typ: 'image/png', bytes: 300 }]]]);
    }],
    ['the open code, without its digits', () => {
      assert.match(d.code.gueltig_bis, zeit);
      assert.deepEqual(Object.keys(d.code), ['gueltig_bis']);
    }],
  ];
  for (const [name, pruefen] of faelle) await fall(name, pruefen);
  for (const secret of [t.access_token, t.refresh_token, await demo.code(TESTER.email), '$argon2id'])
    assert.ok(!r.text.includes(secret), 'no secret in the data view');

  assert.equal((await post('me/loeschen', { ...TESTER, wort: 'LÖSCHEN' }, { token: t.access_token })).status, 200);
  const uebrig = {
    meldungen: await demo.meldungen(),
    popups: (await demo.popups()).antworten,
    problemberichte: await demo.problemberichte(),
  };
  for (const [was, liste] of Object.entries(uebrig))
    assert.deepEqual(liste.filter((e) => e.konto === id || e.email === TESTER.email), [], was);
  assert.deepEqual(uebrig.meldungen.map((m) => [m.art, m.konto]), [['stau', anderer.konto.id]], 'other members keep theirs');
  assert.equal((await rest.get('/__control/beta')).json.aktiv, 0, 'the tester place is free');
  assert.equal((await rest.get('/__control/code?email=' + encodeURIComponent(TESTER.email))).status, 404, 'no code left');
  // Signed up again under the same address, the member starts with nothing.
  const neu = await newMember(TESTER.email);
  const leer = (await get('me/daten', { token: neu.access_token })).json;
  assert.deepEqual([leer.popups, leer.meldungen, leer.problemberichte, leer.beta.teilnahme.status, leer.code],
    [{ gezeigt: [], antworten: [] }, [], [], 'keiner', undefined]);
});

test('app/config links to legal pages on this host; they and the fallback pages are HTML', async () => {
  const r = await get('app/config');
  assert.equal(r.status, 200);
  const { links } = r.json;
  assert.deepEqual(Object.keys(links).sort(), ['datenschutz', 'impressum', 'nutzungsbedingungen']);
  const seiten = [
    [links.datenschutz, 'Datenschutzerklärung'],
    [links.impressum, 'Impressum'],
    [links.nutzungsbedingungen, 'Nutzungsbedingungen'],
    [demo.origin + '/quarvel/datenschutz/', 'Datenschutzerklärung'],
    [demo.origin + '/impressum/', 'Impressum'],
    [demo.origin + '/impressum', 'Impressum'],
    [demo.origin + '/beta/datenschutz/', 'Datenschutzhinweise zum Beta-Test'],
  ];
  for (const [url, titel] of seiten) {
    assert.ok(url.startsWith(demo.origin + '/'), url);
    const s = await fetch(url);
    assert.equal(s.status, 200, url);
    assert.match(s.headers.get('content-type'), /^text\/html; charset=UTF-8/);
    assert.ok((await s.text()).includes(`<h1>${titel}</h1>`), url);
  }
  assert.equal((await fetch(demo.origin + '/gibtsnicht/')).status, 404);
});

test('beta sign-up: refused input changes nothing and is answered in German', async () => {
  const { access_token: token } = await signIn();
  const cases = [
    [{}, 'tkw_datenschutz_fehlt', 'Bitte bestätige, dass du die Datenschutzhinweise gelesen hast.'],
    [{ ds_ok: 'true', bed_ok: true }, 'tkw_datenschutz_fehlt'],
    [{ ds_ok: 1, bed_ok: true }, 'tkw_datenschutz_fehlt'],
    [{ ds_ok: true }, 'tkw_bedingungen_fehlt', 'Bitte stimme den Teilnahmebedingungen zu.'],
    [{ ds_ok: true, bed_ok: 'ja' }, 'tkw_bedingungen_fehlt'],
    [{ ds_ok: true, bed_ok: true, modell: 7 }, 'tkw_modell_ungueltig', 'Die Angabe zum Gerät ist ungültig.'],
    [{ ds_ok: true, bed_ok: true, modell: 'x'.repeat(101) }, 'tkw_modell_ungueltig'],
    [[true, true], 'tkw_datenschutz_fehlt'],
  ];
  for (const [body, code, message] of cases) {
    await fall(JSON.stringify(body).slice(0, 60), async () => {
      assertRefused(await post('me/tester', body, { token }), 400, code, message);
      assert.equal((await get('me/tester', { token })).json.tester.status, 'keiner');
    });
  }
  assertRefused(await get('me/tester'), 401, 'tkw_nicht_angemeldet');
  assertRefused(await post('me/tester', { ds_ok: true, bed_ok: true }), 401, 'tkw_nicht_angemeldet');
});

test('beta admission: free places make active testers, then the waiting list; freed and added places admit in order', async () => {
  const demoToken = (await signIn()).access_token;
  const status = async (token) => (await get('me/tester', { token })).json.tester;

  const vorher = await status(demoToken);
  assert.deepEqual(vorher, {
    status: 'keiner',
    bedingungen: { an: true, zugestimmt: false, version: 1, datenschutz: demo.origin + '/beta/datenschutz/' },
  });
  // The seeded tester (tester@quarvel.test) holds one place.
  assert.deepEqual((await rest.get('/__control/beta')).json, { plaetze: 40, vergeben: 37, aktiv: 1, warte: 0, version: 1, an: true });
  await control('beta', { vergeben: 38 });

  const r = await post('me/tester', { ds_ok: true, bed_ok: true, modell: 'Linux' }, { token: demoToken });
  assert.equal(r.status, 200, r.text);
  assert.equal(r.json.tester.status, 'aktiv');
  assert.equal(r.json.tester.bedingungen.zugestimmt, true);

  const zwei = (await newMember('zwei@quarvel.test')).access_token;
  const drei = (await newMember('drei@quarvel.test')).access_token;
  for (const token of [zwei, drei]) assert.equal((await post('me/tester', { ds_ok: true, bed_ok: true }, { token })).status, 200);
  assert.deepEqual([(await status(zwei)).status, (await status(zwei)).warteplatz], ['warte', 1]);
  assert.deepEqual([(await status(drei)).status, (await status(drei)).warteplatz], ['warte', 2]);
  // Signing up again keeps the place.
  assert.equal((await post('me/tester', { ds_ok: true, bed_ok: true }, { token: drei })).json.tester.warteplatz, 2);

  // One more place: the first one waiting moves up.
  assert.equal((await control('beta', { plaetze: 41 })).json.aktiv, 3);
  assert.equal((await status(zwei)).status, 'aktiv');
  assert.deepEqual([(await status(drei)).status, (await status(drei)).warteplatz], ['warte', 1]);

  // A deleted tester frees a place.
  assert.equal((await post('me/loeschen', { password: 'Waldweg 12', wort: 'LÖSCHEN' }, { token: zwei })).status, 200);
  assert.equal((await status(drei)).status, 'aktiv');
  assert.equal((await status(drei)).warteplatz, undefined);
});

test('terms: sections and version; agreeing; new terms need a new agreement; withdrawn terms need none', async () => {
  const token = (await signIn()).access_token;
  const terms = async () => (await get('me/bedingungen', { token })).json.bedingungen;

  const t1 = await terms();
  assert.equal(t1.an, true);
  assert.equal(t1.zugestimmt, false);
  assert.equal(t1.version, 1);
  assert.ok(t1.abschnitte.length >= 2);
  for (const a of t1.abschnitte) assert.deepEqual(Object.keys(a).sort(), ['text', 'titel']);

  for (const body of [{}, { zugestimmt: 'true' }, { zugestimmt: false }, { zugestimmt: 1 }])
    assertRefused(await post('me/bedingungen', body, { token }), 400, 'tkw_zustimmung_fehlt', 'Bitte bestätige die Teilnahmebedingungen.');
  assert.equal((await terms()).zugestimmt, false);

  const ok = await post('me/bedingungen', { zugestimmt: true }, { token });
  assert.equal(ok.status, 200, ok.text);
  assert.equal((await terms()).zugestimmt, true);
  assert.equal((await post('me/tester', { ds_ok: true, bed_ok: true }, { token })).json.tester.status, 'aktiv');

  // New terms: the active tester sees them as not agreed to, in the terms and in the tester record.
  const neu = [{ titel: 'Neu', text: 'Neue <b>Regeln</b>.' }];
  assert.equal((await control('bedingungen', { abschnitte: neu })).json.version, 2);
  const t2 = await terms();
  assert.deepEqual(t2, { an: true, zugestimmt: false, version: 2, abschnitte: neu });
  assert.deepEqual((await get('me/tester', { token })).json.tester.bedingungen.zugestimmt, false);
  await post('me/bedingungen', { zugestimmt: true }, { token });
  assert.equal((await get('me/tester', { token })).json.tester.bedingungen.zugestimmt, true);

  // Withdrawn: nothing in force, nothing to agree to, and a sign-up needs only the privacy box.
  await control('bedingungen', { an: false });
  assert.deepEqual(await terms(), { an: false, zugestimmt: false, version: 2, abschnitte: [] });
  assertRefused(await post('me/bedingungen', { zugestimmt: true }, { token }), 409, 'tkw_keine_bedingungen');
  const vier = (await newMember('vier@quarvel.test')).access_token;
  assert.equal((await post('me/tester', { ds_ok: true, bed_ok: false }, { token: vier })).status, 200);

  // A reset brings back the seeded terms and forgets agreements.
  await demo.reset();
  const t3 = (await get('me/bedingungen', { token: (await signIn()).access_token })).json.bedingungen;
  assert.deepEqual([t3.an, t3.version, t3.zugestimmt], [true, 1, false]);
});

test('control API of the beta test refuses what makes no sense', async () => {
  const cases = [
    ['beta', { plaetze: -1 }, 400],
    ['beta', { vergeben: 'viele' }, 400],
    ['beta', [1], 400],
    ['bedingungen', { abschnitte: 'text' }, 400],
    ['bedingungen', { abschnitte: [{ titel: 'nur Titel' }] }, 400],
    ['tester', { email: 'demo@quarvel.test', status: 'chef' }, 400],
    ['tester', { email: 'niemand@quarvel.test', status: 'aktiv' }, 404],
  ];
  for (const [p, body, status] of cases) {
    await fall(`${p} ${JSON.stringify(body)}`, async () => {
      const r = await control(p, body);
      assert.equal(r.status, status, r.text);
      assert.equal(typeof r.json.error, 'string');
    });
  }
  const r = await control('tester', { email: 'demo@quarvel.test', status: 'warte' });
  assert.equal(r.json.tester.status, 'warte');
});

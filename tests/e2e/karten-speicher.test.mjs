// The offline map package store (window.QvKarten of /karten.js) in Chromium with its real indexed
// database, against the demo server serving a world of test packages with its fault rules: pieces
// at the 8 MiB borders, short, long and broken bodies, pausing with a piece in flight, resuming,
// a new version, the storage check, deleting, two downloads of one package at once, reading ranges
// across piece borders, the catalogue's checks and a database that cannot be opened.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler, bibliothekenGeladen } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { kartenInnen } from './lib/innen.mjs';
import { kartenWelt, sha256 } from './lib/kartenwelt.mjs';
import { STUECK } from '../../www/karten/stuecke.js';

const MIB = 1048576;
const welt = kartenWelt([
  { id: 'genau', bytes: STUECK },
  { id: 'mehr', bytes: STUECK + 1 },
  { id: 'gross', bytes: 4 * STUECK + 12345 },
]);
after(() => welt.entfernen());

const suite = browserSuite({ timeout: 120_000 });
const demo = demoServerSuite({ world: welt.dir });
const innen = kartenInnen(['datenbank.js', 'stuecke.js', 'quelle.js']);

const pfad = (id) => `/karten/${id}.pmtiles`;

// A fresh browser context (an empty database and HTTP cache) for one case of a table.
async function frisch(init) {
  await suite.context.close();
  suite.context = await suite.browser.newContext();
  suite.context.setDefaultTimeout(120_000);
  if (init) await suite.context.addInitScript(...init);
}

// The app's page with the store and the test copy of its modules (window.qvKartenInnen).
async function seite() {
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  await page.goto(suite.server.url('/'));
  await bibliothekenGeladen(page);
  await page.evaluate(await innen);
  return { page, fehler };
}

// Runs QvKarten.laden in the page for the catalogue entry of `id` (or `eintrag`) with a fresh
// stop flag; { ok, fehler, fortschritt: [[a, g], ...] }. `stopBei`: the stop flag is set as soon as
// the request for that piece leaves the page, so that piece is in flight.
function laden(page, id, { stopBei = null, eintrag = null } = {}) {
  return page.evaluate(async ({ id, stopBei, eintrag, stueck }) => {
    const p = eintrag || (await QvKarten.katalog()).pakete.find((e) => e.id === id);
    const abbruch = { stop: false };
    const fortschritt = [];
    const echt = window.fetch;
    if (stopBei !== null) {
      window.fetch = (url, o) => {
        if (o?.headers?.Range === `bytes=${stopBei * stueck}-${Math.min(p.bytes, (stopBei + 1) * stueck) - 1}`) abbruch.stop = true;
        return echt(url, o);
      };
    }
    try {
      await QvKarten.laden(p, (a, g) => fortschritt.push([a, g]), abbruch);
      return { ok: true, fortschritt };
    } catch (e) {
      return { ok: false, fehler: e.message, fortschritt };
    } finally {
      window.fetch = echt;
    }
  }, { id, stopBei, eintrag, stueck: STUECK });
}

const satz = (page, id) => page.evaluate(async (id) => (await QvKarten.installiert()).find((s) => s.id === id) ?? null, id);

// The stored pieces of a package as { n: sha256 } of their bytes, read straight from the database.
function gespeichert(page, id) {
  return page.evaluate(async (id) => {
    const { transaktion, stueckNummer } = qvKartenInnen;
    const schluessel = await transaktion('stuecke', 'readonly', (tx) => tx.objectStore('stuecke').getAllKeys());
    const eigene = schluessel.filter((k) => stueckNummer(id, k) >= 0);
    const werte = await transaktion('stuecke', 'readonly', (tx) => eigene.map((k) => tx.objectStore('stuecke').get(k)));
    const aus = {};
    for (let i = 0; i < eigene.length; i++) {
      const bytes = werte[i] instanceof Blob ? await werte[i].arrayBuffer() : werte[i];
      const h = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      aus[stueckNummer(id, eigene[i])] = [...h].map((b) => b.toString(16).padStart(2, '0')).join('');
    }
    return aus;
  }, id);
}

// The pieces of the package file as the store should hold them.
function erwartet(id, zahl = Math.ceil(welt.datei(id).length / STUECK)) {
  const aus = {};
  for (let n = 0; n < zahl; n++) aus[n] = sha256(welt.datei(id).subarray(n * STUECK, (n + 1) * STUECK));
  return aus;
}

// The ranges the page asked the server for, in order.
async function bereiche(id) {
  return (await demo.log()).filter((e) => e.path === pfad(id) && e.method === 'GET').map((e) => e.headers.range);
}

const range = (n, bytes) => `bytes=${n * STUECK}-${Math.min(bytes, (n + 1) * STUECK) - 1}`;

test('pieces at the 8 MiB border: one piece, also whole with 200; one byte more is two, and 200 is refused', async () => {
  const faelle = [
    { id: 'genau', regel: null, ok: true, stuecke: 1, bereiche: [range(0, STUECK)], fortschritt: [[STUECK, STUECK]] },
    { id: 'genau', regel: { ignore_range: true }, ok: true, stuecke: 1, bereiche: [range(0, STUECK)], fortschritt: [[STUECK, STUECK]] },
    {
      id: 'mehr', regel: null, ok: true, stuecke: 2, bereiche: ['bytes=0-8388607', 'bytes=8388608-8388608'],
      fortschritt: [[STUECK, STUECK + 1], [STUECK + 1, STUECK + 1]],
    },
    { id: 'mehr', regel: { ignore_range: true }, ok: false, fehler: 'Server liefert keine Teilstücke (Status 200)', stuecke: 0, bereiche: ['bytes=0-8388607'], fortschritt: [] },
  ];
  for (const fall of faelle) {
    await demo.reset();
    await frisch();
    if (fall.regel) await demo.rule({ path: pfad(fall.id), ...fall.regel });
    const { page, fehler } = await seite();
    const r = await laden(page, fall.id);
    const name = `${fall.id} ${JSON.stringify(fall.regel)}`;
    assert.equal(r.ok, fall.ok, `${name}: ${r.fehler}`);
    if (!fall.ok) assert.equal(r.fehler, fall.fehler, name);
    assert.deepEqual(r.fortschritt, fall.fortschritt, name);
    assert.deepEqual(await bereiche(fall.id), fall.bereiche, name);
    const s = await satz(page, fall.id);
    assert.equal(s.stuecke, fall.stuecke, name);
    assert.equal(s.fertig, fall.ok, name);
    assert.deepEqual(await gespeichert(page, fall.id), erwartet(fall.id, fall.stuecke), name);
    if (fall.ok) assert.equal(typeof s.geladen, 'number', name);
    assert.deepEqual(fremdeFehler(fehler), [], name);
    await page.close();
  }
});

test('faulty answers fail with their message, keep the pieces before, and the next download resumes there byte for byte', async () => {
  const bytes = welt.eintrag('gross').bytes;
  const faelle = [
    // [name, rules for the piece n = 2 (after two that pass), message]
    ['one byte short', { short_by: 1 }, 'Stück 2 unvollständig'],
    ['connection cut in the body', { cut_after: 1000 }, 'Stück 2 unvollständig'],
    ['connection cut before the body', { cut_after: 0 }, 'Stück 2 unvollständig'],
    ['a body one byte long', { status: 206, body: 'x'.repeat(STUECK + 1), content_type: 'application/octet-stream' }, 'Stück 2 unvollständig'],
    ['range ignored', { ignore_range: true }, 'Server liefert keine Teilstücke (Status 200)'],
    ['server error', { status: 500 }, 'Server liefert keine Teilstücke (Status 500)'],
    ['connection dropped without an answer', { drop: true }, 'Failed to fetch'],
  ];
  for (const [name, regel, meldung] of faelle) {
    await demo.reset();
    await frisch();
    await demo.rule([{ path: pfad('gross'), times: 2 }, { path: pfad('gross'), ...regel }]);
    const { page } = await seite();
    const r = await laden(page, 'gross');
    assert.deepEqual([r.ok, r.fehler], [false, meldung], name);
    assert.deepEqual(r.fortschritt, [[STUECK, bytes], [2 * STUECK, bytes]], name);
    assert.equal((await satz(page, 'gross')).stuecke, 2, name);
    assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross', 2), name);

    const weiter = await laden(page, 'gross');
    assert.ok(weiter.ok, `${name}: ${weiter.fehler}`);
    assert.deepEqual((await bereiche('gross')).slice(3), [range(2, bytes), range(3, bytes), range(4, bytes)], name);
    assert.deepEqual(weiter.fortschritt, [[3 * STUECK, bytes], [4 * STUECK, bytes], [bytes, bytes]], name);
    assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross'), name);
    await page.close();
  }
});

test('pause with piece 3 in flight: piece 3 is stored, then "Abgebrochen"; the next download begins at piece 4', async () => {
  const bytes = welt.eintrag('gross').bytes;
  const { page } = await seite();
  const r = await laden(page, 'gross', { stopBei: 3 });
  assert.deepEqual([r.ok, r.fehler], [false, 'Abgebrochen']);
  assert.deepEqual(r.fortschritt.map(([a]) => a), [1, 2, 3, 4].map((n) => n * STUECK));
  const s = await satz(page, 'gross');
  assert.deepEqual([s.stuecke, s.fertig], [4, false]);
  assert.deepEqual(await page.evaluate(() => QvKarten.fertige()), []);
  assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross', 4));

  // A stop flag that is set already stops at the first stored piece it passes, before any request.
  const vorher = (await bereiche('gross')).length;
  const gestoppt = await page.evaluate(async () => {
    const p = (await QvKarten.katalog()).pakete.find((e) => e.id === 'gross');
    return QvKarten.laden(p, () => {}, { stop: true }).catch((e) => e.message);
  });
  assert.equal(gestoppt, 'Abgebrochen');
  assert.equal((await bereiche('gross')).length, vorher);

  const weiter = await laden(page, 'gross');
  assert.ok(weiter.ok, weiter.fehler);
  assert.deepEqual((await bereiche('gross')).slice(vorher), [range(4, bytes)]);
  assert.deepEqual(weiter.fortschritt, [[bytes, bytes]]);
  assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross'));
  assert.deepEqual((await page.evaluate(() => QvKarten.fertige())).map((f) => f.id), ['gross']);

  // Loading a complete package again requests nothing and sets the completion time anew.
  const zuerst = (await satz(page, 'gross')).geladen;
  await page.waitForFunction((t) => Date.now() > t, zuerst);
  const nochmal = await laden(page, 'gross');
  assert.deepEqual([nochmal.ok, nochmal.fortschritt], [true, []]);
  assert.equal((await bereiche('gross')).length, vorher + 1);
  assert.ok((await satz(page, 'gross')).geladen > zuerst);
});

test('a new version starts at piece 0 with a new record and, when complete, leaves no piece of the old one', async () => {
  const { page } = await seite();
  try {
    assert.ok((await laden(page, 'gross')).ok);
    assert.equal(Object.keys(await gespeichert(page, 'gross')).length, 5);

    // Version 2 is smaller: three pieces of other bytes.
    welt.katalog({ gross: { version: '2', bytes: 2 * STUECK + 5, seed: 'gross-2' } });
    const vorher = (await bereiche('gross')).length;
    const r = await laden(page, 'gross', { stopBei: 1 });
    assert.equal(r.fehler, 'Abgebrochen');
    assert.deepEqual((await bereiche('gross')).slice(vorher), [range(0, 2 * STUECK + 5), range(1, 2 * STUECK + 5)]);
    const s = await satz(page, 'gross');
    assert.deepEqual([s.version, s.bytes, s.stuecke, s.fertig, s.geladen], ['2', 2 * STUECK + 5, 2, false, undefined]);
    // Until it is complete the package is not finished.
    assert.deepEqual(await page.evaluate(() => QvKarten.fertige()), []);

    assert.ok((await laden(page, 'gross')).ok);
    assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross'));
    assert.equal(Object.keys(await gespeichert(page, 'gross')).length, 3);

    // The same value of another type is another version.
    welt.katalog({ gross: { version: 2 } });
    assert.equal((await laden(page, 'gross', { stopBei: 0 })).fehler, 'Abgebrochen');
    assert.deepEqual(await satz(page, 'gross').then((x) => [x.version, x.stuecke, x.fertig]), [2, 1, false]);
  } finally {
    welt.katalog({ gross: { version: '1', bytes: 4 * STUECK + 12345, seed: 'gross' } });
  }
});

test('the storage check refuses a package that does not fit before any request, and passes without an estimate', async () => {
  const faelle = [
    // [estimate (null: none offered), message or null]
    [{ quota: 1000 * MIB, usage: 900 * MIB }, 'Nicht genug Speicher (frei etwa 100 MB, nötig 120 MB).'],
    [{ quota: 1000 * MIB, usage: 880 * MIB }, null],
    [{ quota: 100 * MIB + 0.5 * MIB, usage: 0 }, 'Nicht genug Speicher (frei etwa 101 MB, nötig 120 MB).'],
    [{ usage: 900 * MIB }, null],
    [{}, null],
    [null, null],
  ];
  const eintrag = (url) => ({ id: 'hundert', name: 'Hundert', bytes: 100 * MIB, version: '1', url });
  for (const [schaetzung, meldung] of faelle) {
    await demo.reset();
    await frisch([(s) => {
      Object.defineProperty(navigator, 'storage', { value: s === null ? {} : { estimate: async () => s } });
    }, schaetzung]);
    const { page } = await seite();
    // The entry's address answers 404: a download that passes the check fails on its first piece.
    const r = await laden(page, 'hundert', { eintrag: eintrag(demo.origin + '/karten/hundert.pmtiles') });
    const name = JSON.stringify(schaetzung);
    if (meldung) {
      assert.equal(r.fehler, meldung, name);
      assert.deepEqual(await bereiche('hundert'), [], name);
      assert.equal(await satz(page, 'hundert'), null, name);
    } else {
      assert.equal(r.fehler, 'Server liefert keine Teilstücke (Status 404)', name);
      assert.deepEqual(await bereiche('hundert'), [range(0, 100 * MIB)], name);
    }
  }
});

test('deleting removes record and pieces, also pieces an older version left; an unknown id completes', async () => {
  const { page } = await seite();
  try {
    assert.ok((await laden(page, 'gross')).ok);
    assert.ok((await laden(page, 'mehr')).ok);
    welt.katalog({ gross: { version: '2', bytes: STUECK + 7, seed: 'gross-klein' } });
    assert.equal((await laden(page, 'gross', { stopBei: 0 })).fehler, 'Abgebrochen');
    assert.deepEqual(Object.keys(await gespeichert(page, 'gross')), ['0', '1', '2', '3', '4']);

    await page.evaluate(() => QvKarten.loeschen('gross'));
    assert.deepEqual(await gespeichert(page, 'gross'), {});
    assert.equal(await satz(page, 'gross'), null);
    // The other package is untouched.
    assert.deepEqual(await gespeichert(page, 'mehr'), erwartet('mehr'));
    await page.evaluate(() => QvKarten.loeschen('unbekannt'));
    assert.deepEqual((await page.evaluate(() => QvKarten.installiert())).map((s) => s.id), ['mehr']);
  } finally {
    welt.katalog({ gross: { version: '1', bytes: 4 * STUECK + 12345, seed: 'gross' } });
  }
});

test('two downloads of one package at once: each piece is fetched and written once, both hear the progress and end together', async () => {
  const { page } = await seite();
  const r = await page.evaluate(async () => {
    const p = (await QvKarten.katalog()).pakete.find((e) => e.id === 'gross');
    const a = [], b = [];
    const erster = QvKarten.laden(p, (x) => a.push(x), { stop: false });
    // The second starts once the first has stored its first piece.
    await new Promise((weiter) => {
      const t = setInterval(async () => {
        if (a.length > 0) { clearInterval(t); weiter(); }
      }, 5);
    });
    const zweiter = QvKarten.laden(p, (x) => b.push(x), { stop: false });
    await Promise.all([erster, zweiter]);
    return { a, b };
  });
  const bytes = welt.eintrag('gross').bytes;
  assert.deepEqual(await bereiche('gross'), [0, 1, 2, 3, 4].map((n) => range(n, bytes)));
  assert.equal(r.a.length, 5);
  assert.ok(r.b.length >= 1 && r.b.every((x) => r.a.includes(x)), JSON.stringify(r));
  assert.equal(r.b.at(-1), bytes);
  assert.deepEqual(await gespeichert(page, 'gross'), erwartet('gross'));

  // The second caller's stop flag pauses the run both joined: set once piece 0 is stored, while
  // piece 1 is fetched ahead, it lets piece 1 be stored and no further request leave.
  await page.evaluate(() => QvKarten.loeschen('gross'));
  const vorher = (await bereiche('gross')).length;
  const pause = await page.evaluate(async () => {
    const p = (await QvKarten.katalog()).pakete.find((e) => e.id === 'gross');
    const zweit = { stop: false };
    const erster = QvKarten.laden(p, () => { zweit.stop = true; }, { stop: false }).catch((e) => e.message);
    const zweiter = QvKarten.laden(p, () => {}, zweit).catch((e) => e.message);
    return Promise.all([erster, zweiter]);
  });
  assert.deepEqual(pause, ['Abgebrochen', 'Abgebrochen']);
  assert.equal((await satz(page, 'gross')).stuecke, 2);
  assert.deepEqual((await bereiche('gross')).slice(vorher), [0, 1].map((n) => range(n, bytes)));
});

test('getBytes reads ranges across piece borders and up to the end, from Blob pieces and from ArrayBuffer pieces of earlier versions; a missing piece fails only its ranges', async () => {
  const { page } = await seite();
  assert.ok((await laden(page, 'gross')).ok);
  const bytes = welt.eintrag('gross').bytes;
  const datei = welt.datei('gross');
  const faelle = [
    [0, 100],
    [STUECK - 608, 1000],
    [STUECK - 1, 1],
    [STUECK, 1],
    [STUECK - 1, 2],
    [STUECK - 10, 2 * STUECK + 20],
    [3 * STUECK + 5, 16384],
    [bytes - 10, 100],
    [bytes - 1, 1],
    [bytes, 10],
    [bytes + 5, 10],
    [0, bytes],
  ];
  const arten = (id) => page.evaluate(async (id) => {
    const { transaktion } = qvKartenInnen;
    const werte = await transaktion('stuecke', 'readonly', (tx) => [0, 1, 2, 3, 4].map((n) => tx.objectStore('stuecke').get(`${id}:${n}`)));
    return [...new Set(werte.map((w) => w.constructor.name))];
  }, id);
  const lesen = () => page.evaluate(async ({ faelle, bytes }) => {
    const q = new qvKartenInnen.IdbQuelle('gross', bytes);
    const aus = [];
    for (const [offset, laenge] of faelle) {
      const { data } = await q.getBytes(offset, laenge, new AbortController().signal, 'etag');
      const h = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
      aus.push({ laenge: data.byteLength, hash: [...h].map((b) => b.toString(16).padStart(2, '0')).join(''), art: data.constructor.name });
    }
    return { aus, key: q.getKey() };
  }, { faelle, bytes });
  // Earlier versions stored each piece as an ArrayBuffer: the same package written that way.
  const alsPuffer = () => page.evaluate(async () => {
    const { transaktion } = qvKartenInnen;
    const schluessel = [0, 1, 2, 3, 4].map((n) => `gross:${n}`);
    const blobs = await transaktion('stuecke', 'readonly', (tx) => schluessel.map((k) => tx.objectStore('stuecke').get(k)));
    const puffer = await Promise.all(blobs.map((b) => b.arrayBuffer()));
    await transaktion('stuecke', 'readwrite', (tx) => { schluessel.forEach((k, i) => tx.objectStore('stuecke').put(puffer[i], k)); });
  });
  for (const [art, vorbereiten] of [['Blob', null], ['ArrayBuffer', alsPuffer]]) {
    if (vorbereiten) await vorbereiten();
    assert.deepEqual(await arten('gross'), [art]);
    const gelesen = await lesen();
    assert.equal(gelesen.key, 'gross');
    faelle.forEach(([offset, laenge], i) => {
      const soll = datei.subarray(Math.min(offset, bytes), Math.min(offset + laenge, bytes));
      assert.deepEqual(gelesen.aus[i], { laenge: soll.length, hash: sha256(soll), art: 'ArrayBuffer' }, `${art} ${offset}+${laenge}`);
    });
  }

  const fehlend = await page.evaluate(async ({ bytes, stueck }) => {
    const { transaktion, IdbQuelle } = qvKartenInnen;
    await transaktion('stuecke', 'readwrite', (tx) => { tx.objectStore('stuecke').delete('gross:2'); });
    const q = new IdbQuelle('gross', bytes);
    const lesen = (o, l) => q.getBytes(o, l).then((r) => r.data.byteLength, (e) => e.message);
    return Promise.all([lesen(2 * stueck + 10, 10), lesen(2 * stueck - 5, 10), lesen(3 * stueck - 5, 10), lesen(stueck, 10)]);
  }, { bytes, stueck: STUECK });
  assert.deepEqual(fehlend, ['Kartenpaket unvollständig', 'Kartenpaket unvollständig', 'Kartenpaket unvollständig', 10]);
});

test('the catalogue: no-cache listing, status and format errors with their messages, unusable entries left out', async () => {
  const gut = { id: 'a', name: 'A', bytes: 10, version: '1', url: 'x' };
  const faelle = [
    [{ status: 500 }, 'Keine Kartenliste (Status 500)'],
    [{ status: 404, body: { code: 'x' } }, 'Keine Kartenliste (Status 404)'],
    [{ body: '<html>Wartung</html>', content_type: 'text/html' }, 'Kartenliste ungültig'],
    [{ body: { karten: [] } }, 'Kartenliste ungültig'],
    [{ body: [] }, 'Kartenliste ungültig'],
    [{ body: { pakete: {} } }, 'Kartenliste ungültig'],
    [{ body: { pakete: [] } }, []],
    [{
      body: {
        pakete: [gut, { ...gut, id: undefined }, { ...gut, id: '' }, { ...gut, id: 'neg', bytes: -1 }, { ...gut, id: 'text', bytes: '10' },
          { ...gut, id: 'nichts', bytes: null }, { ...gut, id: 'halb', bytes: 1.5 }, null, 'b', { ...gut, id: 'null', bytes: 0 }],
      },
    }, ['a', 'null']],
  ];
  const { page } = await seite();
  for (const [regel, soll] of faelle) {
    await demo.rule({ path: '/karten/index.json', ...regel });
    const r = await page.evaluate(() => QvKarten.katalog().then((k) => k.pakete.map((p) => p.id), (e) => e.message));
    assert.deepEqual(r, soll, JSON.stringify(regel));
  }
  assert.deepEqual((await page.evaluate(() => QvKarten.katalog())).pakete.map((p) => p.id), ['genau', 'mehr', 'gross']);
  const anfragen = (await demo.log()).filter((e) => e.path === '/karten/index.json');
  assert.equal(anfragen.length, faelle.length + 1);
  assert.ok(anfragen.every((e) => e.headers.authorization === undefined));

  await suite.context.route(`${demo.origin}/**`, (r) => r.abort('internetdisconnected'));
  assert.equal(await page.evaluate(() => QvKarten.katalog().catch((e) => e.message)), 'Failed to fetch');
});

test('a database that cannot be opened fails every operation of the page with its error, for the whole page life', async () => {
  const { page } = await seite();
  const r = await page.evaluate(async () => {
    // A newer version of the database already exists: version 1 cannot be opened.
    await new Promise((fertig, fehler) => {
      const a = indexedDB.open('qv_karten', 2);
      a.onsuccess = () => { a.result.close(); fertig(); };
      a.onerror = () => fehler(a.error);
    });
    const p = (await QvKarten.katalog()).pakete[0];
    const aus = [];
    for (const f of [() => QvKarten.fertige(), () => QvKarten.installiert(), () => QvKarten.laden(p, () => {}, { stop: false }), () => QvKarten.loeschen('genau')]) {
      aus.push(await f().then(() => 'ok', (e) => `${e.name}: ${e.message}`));
    }
    // Even once the obstacle is gone, the page's opening stays failed.
    await new Promise((fertig) => { indexedDB.deleteDatabase('qv_karten').onsuccess = fertig; });
    aus.push(await QvKarten.fertige().then(() => 'ok', (e) => e.name));
    return aus;
  });
  assert.equal(new Set(r.slice(0, 4)).size, 1, JSON.stringify(r));
  assert.match(r[0], /^VersionError: /);
  assert.equal(r[4], 'VersionError');
});

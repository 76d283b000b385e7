// The demo server's fault-finder packages: the index and every model package in the shapes the
// app reads, entity tags that stay the same for the same bytes, 304 for a matching If-None-Match,
// slugs with a space and a slash encoded as one path component, and the cross-origin headers
// that let the app send If-None-Match and read ETag.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDemoServer } from '../../../tests/lib/demo-server.mjs';
import { restClient, restSuite } from './lib/rest.mjs';

const V1 = '/wp-json/quarvel/v1/';
const INDEX = V1 + 'pakete/ketten_index';
const paketPfad = (slug) => V1 + 'pakete/ketten/' + encodeURIComponent(slug);
const daten = JSON.parse(readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../data/fehlersuche.json'), 'utf8'));

const { demo, rest } = restSuite();

test('the index lists every model in file order with its title and number of chains', async () => {
  const r = await rest.get(INDEX);
  assert.equal(r.status, 200);
  assert.match(r.headers.get('content-type'), /^application\/json/);
  assert.deepEqual(Object.keys(r.json.modelle), daten.modelle.map((m) => m.slug));
  for (const m of daten.modelle) assert.deepEqual(r.json.modelle[m.slug], { titel: m.titel, ketten: m.ketten.length });
});

test('every model package has the shape the fault finder reads, and the data covers its cases', async () => {
  const index = (await rest.get(INDEX)).json.modelle;
  const slugs = Object.keys(index);
  assert.ok(slugs.length >= 6);
  assert.ok(slugs.some((s) => s.includes(' ')), 'a slug with a space');
  assert.ok(slugs.some((s) => s.includes('/')), 'a slug with a slash');
  const stufen = new Set();
  let ohneKurz = 0;
  let ohnePruefung = 0;
  for (const slug of slugs) {
    const r = await rest.get(paketPfad(slug));
    assert.equal(r.status, 200, slug);
    const { ketten } = r.json;
    assert.ok(Array.isArray(ketten) && ketten.length === index[slug].ketten && ketten.length >= 2, slug);
    for (const k of ketten) {
      assert.equal(typeof k.titel, 'string');
      if (k.kurz === undefined) ohneKurz++;
      else assert.equal(typeof k.kurz, 'string');
      assert.ok(k.fragen.length >= 2 && k.fragen.length <= 3, `${slug}: ${k.titel}`);
      for (const f of k.fragen) {
        assert.equal(typeof f.text, 'string');
        assert.ok(f.optionen.length >= 2 && f.optionen.every((o) => typeof o === 'string'));
      }
      for (const u of k.ursachen) {
        assert.match(u.stufe, /^S[123]$/);
        assert.equal(typeof u.name, 'string');
        stufen.add(u.stufe);
        if (u.pruefung === undefined) ohnePruefung++;
      }
    }
  }
  assert.deepEqual([...stufen].sort(), ['S1', 'S2', 'S3']);
  assert.ok(ohneKurz > 0 && ohnePruefung > 0);
});

test('entity tags: the same bytes give the same tag, also after a restart; different packages differ', async () => {
  const a = await rest.get(paketPfad('morvan-sierra'));
  const b = await rest.get(paketPfad('morvan-sierra'));
  const i = await rest.get(INDEX);
  const etag = a.headers.get('etag');
  assert.match(etag, /^"[0-9a-f]{32}"$/);
  assert.equal(b.headers.get('etag'), etag);
  assert.equal(b.text, a.text);
  assert.notEqual(i.headers.get('etag'), etag);
  const zweiter = await startDemoServer({ port: 0 });
  try {
    const c = await restClient(zweiter.origin).get(paketPfad('morvan-sierra'));
    assert.equal(c.headers.get('etag'), etag);
  } finally {
    await zweiter.stop();
  }
});

test('If-None-Match: a matching tag is answered 304 without a body, anything else 200 with the package', async (t) => {
  const erst = await rest.get(INDEX);
  const etag = erst.headers.get('etag');
  const cases = [
    [etag, 304],
    ['W/' + etag, 304],
    [`"anders", ${etag}`, 304],
    ['*', 304],
    ['"anders"', 200],
    [etag.slice(1, -1), 200],
    ['', 200],
  ];
  for (const [kopf, status] of cases) {
    await t.test(kopf || '(empty)', async () => {
      const r = await rest.get(INDEX, { headers: { 'If-None-Match': kopf } });
      assert.equal(r.status, status);
      assert.equal(r.headers.get('etag'), etag);
      assert.equal(r.text, status === 304 ? '' : erst.text);
    });
  }
});

test('slugs are one encoded path component; an unknown slug is refused in German', async (t) => {
  const cases = [
    ['borgmann-kastenwagen%204x4', 'borgmann-kastenwagen 4x4'],
    ['tarvos-kodiak%2Flwb', 'tarvos-kodiak/lwb'],
    ['%C3%A4sling', null],
    ['morvan-sierra%20', null],
  ];
  for (const [roh, slug] of cases) {
    await t.test(roh, async () => {
      const r = await rest.get(V1 + 'pakete/ketten/' + roh);
      if (slug === null) {
        assert.equal(r.status, 404);
        assert.deepEqual(r.json, { code: 'tkw_paket_unbekannt', message: 'Für dieses Fahrzeug gibt es keine Daten.', data: { status: 404 } });
        return;
      }
      assert.equal(r.status, 200);
      const erwartet = daten.modelle.find((m) => m.slug === slug);
      assert.deepEqual(r.json, { ketten: erwartet.ketten });
    });
  }
});

test('rules take over package requests by their decoded path, and every request is logged', async () => {
  await demo.rule({ path: V1 + 'pakete/ketten/tarvos-kodiak/lwb', status: 500, body: 'kaputt', content_type: 'text/plain' });
  assert.equal((await rest.get(paketPfad('tarvos-kodiak/lwb'))).status, 500);
  assert.equal((await rest.get(paketPfad('tarvos-kodiak/lwb'))).status, 200);
  const log = await demo.log();
  assert.deepEqual(log.map((e) => e.path), [V1 + 'pakete/ketten/tarvos-kodiak/lwb', V1 + 'pakete/ketten/tarvos-kodiak/lwb']);
});

test('CORS: the app may send If-None-Match and read ETag, also on a 304', async () => {
  const origin = 'http://quarvel.localhost:8080';
  const pre = await rest.send('OPTIONS', INDEX, {
    headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'if-none-match' },
  });
  assert.equal(pre.status, 204);
  assert.match(pre.headers.get('access-control-allow-headers'), /\bIf-None-Match\b/);
  const etag = (await rest.get(INDEX)).headers.get('etag');
  const r = await rest.get(INDEX, { headers: { Origin: origin, 'If-None-Match': etag } });
  assert.equal(r.status, 304);
  assert.equal(r.headers.get('access-control-allow-origin'), origin);
  assert.equal(r.headers.get('access-control-expose-headers'), 'ETag');
});

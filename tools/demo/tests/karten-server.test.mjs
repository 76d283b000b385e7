// The demo server's offline map files: the catalogue on the request's own origin, package files
// in single byte ranges, refusals for bad ranges and unknown paths, the cross-origin rules, and
// the control rules that shape downloads (whole file, short body, dropped connection, throttle).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { rawRequest, restSuite } from './lib/rest.mjs';
import { worldDir } from './lib/welt.mjs';

const PAKET = '/karten/testgebiet.pmtiles';
const datei = readFileSync(path.join(worldDir, PAKET));
const SIZE = datei.length;

const { demo } = restSuite();
const request = (method, p, headers) => rawRequest(demo.port, method, p, headers);

test('the catalogue carries absolute addresses on the origin the request came to', async () => {
  const stored = JSON.parse(readFileSync(path.join(worldDir, 'karten/index.json'), 'utf8'));
  const cases = [
    [{}, `http://127.0.0.1:${demo.port}`],
    [{ Host: 'localhost:4711' }, 'http://localhost:4711'],
    [{ Host: 'quarvel.test' }, 'http://quarvel.test'],
    [{ Host: 'böse"host/<x>' }, `http://127.0.0.1:${demo.port}`],
  ];
  for (const [headers, origin] of cases) {
    const r = await request('GET', '/karten/index.json', headers);
    assert.equal(r.status, 200);
    assert.match(r.headers['content-type'], /^application\/json/);
    assert.deepEqual(r.json, { pakete: stored.pakete.map((p) => ({ ...p, url: origin + p.url })) }, JSON.stringify(headers));
  }
});

test('package files: whole, single ranges and refused ranges', async () => {
  const cases = [
    // [Range, status, first byte, last byte] (first/last of the body; null: refused)
    [undefined, 200, 0, SIZE - 1],
    ['bytes=0-99', 206, 0, 99],
    ['bytes=0-16383', 206, 0, 16383],
    ['bytes=100-', 206, 100, SIZE - 1],
    ['bytes=-50', 206, SIZE - 50, SIZE - 1],
    [`bytes=-${SIZE + 10}`, 206, 0, SIZE - 1],
    [`bytes=${SIZE - 1}-${SIZE - 1}`, 206, SIZE - 1, SIZE - 1],
    [`bytes=1000-${SIZE + 5000}`, 206, 1000, SIZE - 1],
    [`bytes=${SIZE}-`, 416, null],
    [`bytes=${SIZE + 1}-${SIZE + 9}`, 416, null],
    ['bytes=0-1,4-5', 416, null],
    ['bytes=-0', 416, null],
    ['bytes=99999999999999-', 416, null],
  ];
  for (const [range, status, first, last] of cases) {
    const r = await request('GET', PAKET, range ? { Range: range } : {});
    assert.equal(r.status, status, `${range}: ${r.body.subarray(0, 200)}`);
    assert.ok(r.complete, `${range}: body complete`);
    if (first === null) {
      assert.equal(r.headers['content-range'], `bytes */${SIZE}`, range);
      assert.equal(r.json.code, 'qv_bereich_ungueltig', range);
      assert.equal(r.json.message, 'Der angefragte Bereich liegt nicht im Kartenpaket.');
      continue;
    }
    assert.equal(r.headers['accept-ranges'], 'bytes');
    assert.match(r.headers.etag, /^"[0-9a-f]+-[0-9a-f]+"$/);
    assert.equal(r.headers['content-type'], 'application/vnd.pmtiles');
    assert.equal(Number(r.headers['content-length']), last - first + 1, range);
    assert.ok(r.body.equals(datei.subarray(first, last + 1)), `${range}: bytes`);
    if (status === 206) assert.equal(r.headers['content-range'], `bytes ${first}-${last}/${SIZE}`);
    else assert.equal(r.headers['content-range'], undefined);
  }
  // The same file gives the same ETag every time.
  const [a, b] = [await request('GET', PAKET, { Range: 'bytes=0-0' }), await request('GET', PAKET)];
  assert.equal(a.headers.etag, b.headers.etag);
});

test('ranges the HTTP layer cannot read are refused with 416, and the server goes on', async () => {
  for (const range of ['bytes=abc', 'bytes=5-2', 'items=0-1', 'bytes=0-99999999999999999999999999', 'bytes=--1', 'bytes=']) {
    const r = await request('GET', PAKET, { Range: range });
    assert.equal(r.status, 416, range);
  }
  assert.equal((await request('GET', PAKET, { Range: 'bytes=0-9' })).status, 206);
});

test('HEAD answers the headers of GET without a body', async () => {
  const whole = await request('HEAD', PAKET);
  assert.equal(whole.status, 200);
  assert.equal(Number(whole.headers['content-length']), SIZE);
  assert.equal(whole.body.length, 0);
  const part = await request('HEAD', PAKET, { Range: 'bytes=10-19' });
  assert.equal(part.status, 206);
  assert.equal(part.headers['content-range'], `bytes 10-19/${SIZE}`);
  assert.equal(part.body.length, 0);
});

test('unknown packages and paths that try to leave the folder are 404 with a German message', async () => {
  for (const p of ['/karten/unbekannt.pmtiles', '/karten/../x', '/karten/..%2F..%2Fetc%2Fpasswd', '/karten/%2e%2e/index.json',
    '/karten/testgebiet.pmtiles/mehr', '/karten/TESTGEBIET.pmtiles', '/karten/testgebiet.json', '/karten/', '/karten/index.json.pmtiles']) {
    const r = await request('GET', p);
    assert.equal(r.status, 404, p);
    assert.deepEqual(r.json, { code: 'qv_karte_unbekannt', message: 'Dieses Kartenpaket gibt es nicht.', data: { status: 404 } }, p);
  }
});

test('cross-origin access only for the app\'s origins, with the range headers readable', async () => {
  const app = await request('GET', PAKET, { Origin: 'http://quarvel.localhost:5000', Range: 'bytes=0-9' });
  assert.equal(app.headers['access-control-allow-origin'], 'http://quarvel.localhost:5000');
  assert.match(app.headers['access-control-expose-headers'], /Content-Range/);
  assert.match(app.headers['access-control-expose-headers'], /ETag/);
  const fremd = await request('GET', PAKET, { Origin: 'http://evil.test', Range: 'bytes=0-9' });
  assert.equal(fremd.headers['access-control-allow-origin'], undefined);
  assert.equal(fremd.headers['access-control-expose-headers'], undefined);
  const katalog = await request('GET', '/karten/index.json', { Origin: 'quarvel://localhost' });
  assert.equal(katalog.headers['access-control-allow-origin'], 'quarvel://localhost');
});

test('rules shape downloads: whole file, error, short body, dropped connection; each once, all logged', async () => {
  const range = { Range: 'bytes=8192-40959' }; // 32 KiB
  const stueck = datei.subarray(8192, 40960);

  await demo.rule({ path: PAKET, ignore_range: true });
  const whole = await request('GET', PAKET, range);
  assert.equal(whole.status, 200);
  assert.ok(whole.body.equals(datei));

  // A planted error keeps its body whole although the request asked for a range past its end.
  await demo.rule({ path: PAKET, status: 500, body: { code: 'kaputt', message: 'Serverfehler' } });
  const fehler = await request('GET', PAKET, range);
  assert.equal(fehler.status, 500);
  assert.deepEqual(fehler.json, { code: 'kaputt', message: 'Serverfehler' });

  await demo.rule({ path: PAKET, short_by: 1000 });
  const kurz = await request('GET', PAKET, range);
  assert.equal(kurz.status, 206);
  assert.equal(Number(kurz.headers['content-length']), 32768);
  assert.equal(kurz.complete, false);
  assert.equal(kurz.body.length, 32768 - 1000);
  assert.ok(kurz.body.equals(stueck.subarray(0, 32768 - 1000)));

  await demo.rule({ path: PAKET, cut_after: 5000 });
  const ab = await request('GET', PAKET, range);
  assert.equal(ab.complete, false);
  assert.ok(ab.body.length <= 5000, `${ab.body.length} bytes after the cut`);
  assert.ok(ab.body.equals(stueck.subarray(0, ab.body.length)));

  const normal = await request('GET', PAKET, range);
  assert.equal(normal.status, 206);
  assert.ok(normal.complete && normal.body.equals(stueck));

  const log = await demo.log();
  assert.equal(log.filter((e) => e.path === PAKET).length, 5);
  assert.ok(log.every((e) => e.headers.range === 'bytes=8192-40959'));
});

test('a throttled download arrives whole at the set rate', async () => {
  await demo.rule({ path: PAKET, bytes_per_s: 64 * 1024 });
  const started = Date.now();
  const r = await request('GET', PAKET, { Range: 'bytes=0-131071' }); // 128 KiB at 64 KiB/s
  const seconds = (Date.now() - started) / 1000;
  assert.equal(r.status, 206);
  assert.ok(r.complete && r.body.equals(datei.subarray(0, 131072)));
  assert.ok(seconds >= 1.5, `${seconds} s`);
});

test('download rules are checked when planted', async () => {
  const cases = [
    { path: PAKET, short_by: -1 },
    { path: PAKET, cut_after: 'viel' },
    { path: PAKET, bytes_per_s: 1.5 },
    { path: PAKET, short_by: 1, cut_after: 1 },
    { path: PAKET, ignore_range: 'ja' },
  ];
  for (const rule of cases) await assert.rejects(demo.rule(rule), /400/, JSON.stringify(rule));
  const { rules } = await demo.rule({ path: PAKET, ignore_range: true, short_by: 3, times: 2 });
  assert.deepEqual(rules.map((r) => [r.ignore_range, r.short_by, r.times]), [[true, 3, 2]]);
});

// The demo server's map endpoints and raster tiles as a process, over the small fixture world
// (tools/demo/tests/fixtures/world): pin tiles, geocoding, routes, hazard reports, tiles on their own port,
// the answers to bad input, and a server that has no world at all.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readFileSync } from 'node:fs';
import { startDemoServer } from '../../../tests/lib/demo-server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const WORLD = path.resolve(here, 'fixtures/world');
const POI = '/wp-json/qvp-poi/v1/';
const TC = '/wp-json/tarnholm-community/v1/';
const orte = JSON.parse(readFileSync(path.join(WORLD, 'orte.json'), 'utf8'));

let demo, token;

before(async () => {
  demo = await startDemoServer({ port: 0, world: WORLD });
});

after(async () => {
  await demo?.stop();
});

beforeEach(async () => {
  await demo.reset();
  token = (await send(demo, 'POST', '/wp-json/quarvel/v1/auth/login',
    { body: { email: 'demo@quarvel.test', password: 'quarvel-demo', geraet: 'Test' } })).json.access_token;
});

// One request; the answer as {status, headers, text, json, bytes}.
async function send(server, method, p, { body, auth, headers = {}, origin } = {}) {
  const h = { ...headers };
  if (body !== undefined && !h['Content-Type']) h['Content-Type'] = 'application/json; charset=UTF-8';
  if (auth) h.Authorization = 'Bearer ' + auth;
  const res = await fetch((origin ?? server.origin) + p, {
    method,
    headers: h,
    body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
  });
  const bytes = Buffer.from(await res.arrayBuffer());
  const text = bytes.toString('utf8');
  let json;
  try { json = JSON.parse(text); } catch { json = undefined; }
  return { status: res.status, headers: res.headers, text, json, bytes };
}

const kachel = (q, auth = token) => send(demo, 'GET', POI + 'pois/kacheln' + q, { auth });
const tc = (p, body, auth = token) => send(demo, 'POST', TC + p, { body, auth });
const tile = (p, { method = 'GET', ...o } = {}) => send(demo, method, p, { origin: demo.tileOrigin, ...o });

function assertRefused(r, status, code) {
  assert.equal(r.status, status, r.text);
  assert.equal(r.json?.code, code, r.text);
  assert.deepEqual(r.json.data, { status });
  assert.match(r.json.message, /^[A-ZÄÖÜ].*[a-zäöüß.]/u, 'a German sentence');
}

// Web Mercator tile of a position, as the app computes it.
function tileOf(lng, lat, z) {
  const n = 2 ** z;
  const phi = (lat * Math.PI) / 180;
  return [Math.floor(((lng + 180) / 360) * n), Math.floor(((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * n)];
}

test('pin tiles: clusters with counts by type at coarse levels, single places latitude first at fine ones', async () => {
  const [x, y] = tileOf(7.85, 47.99, 6);
  const coarse = await kachel(`?z=6&x=${x}&y=${y}`);
  assert.equal(coarse.status, 200, coarse.text);
  // The 20 places around Freiburg lie close together: clusters. Every place of the tile is in the
  // answer once, single or counted in a cluster.
  const inTile = orte.filter((o) => tileOf(o.lng, o.lat, 6).join() === [x, y].join());
  assert.ok(inTile.length >= 21);
  let total = coarse.json.p.length;
  for (const [lat, lng, n, arten] of coarse.json.b) {
    assert.ok(lat > 47 && lat < 49 && lng > 7 && lng < 10, `cluster at ${lat}, ${lng}`);
    assert.equal(Object.values(arten).reduce((a, b) => a + b, 0), n);
    total += n;
  }
  assert.ok(coarse.json.b.some((b) => b[2] >= 10), JSON.stringify(coarse.json.b));
  assert.equal(total, inTile.length);
  const singles = coarse.json.p.map((p) => p[0]);
  assert.equal(new Set(singles).size, singles.length);
  for (const [id, lat, lng, typ, name] of coarse.json.p) {
    assert.deepEqual({ id, lat, lng, typ, name }, inTile.find((o) => o.id === id));
  }

  const [fx, fy] = tileOf(7.849, 48.121, 16);
  const fine = await kachel(`?z=16&x=${fx}&y=${fy}`);
  assert.deepEqual(fine.json, { p: [[200, 48.121, 7.849, 'stellplatz', 'Stellplatz am Mühlbach']], b: [] });

  const empty = await kachel('?z=3&x=0&y=0');
  assert.deepEqual(empty.json, { p: [], b: [] });
});

test('pin tiles want a valid token and whole tile numbers in range', async () => {
  assertRefused(await kachel('?z=8&x=133&y=89', ''), 401, 'tkw_nicht_angemeldet');
  assertRefused(await kachel('?z=8&x=133&y=89', 'kein-gueltiges-token'), 401, 'tkw_token_ungueltig');
  for (const q of ['', '?z=8&x=133', '?z=&x=1&y=1', '?z=abc&x=1&y=1', '?z=19&x=0&y=0', '?z=2&x=4&y=0', '?z=2&x=0&y=4',
    '?z=-1&x=0&y=0', '?z=1.5&x=0&y=0', '?z=1e1&x=0&y=0', '?z=99999999999999999999&x=0&y=0', '?z=2&z=3&x=0&y=0',
    '?z=%20 2&x=0&y=0', '?z=' + '9'.repeat(5000) + '&x=0&y=0']) {
    assertRefused(await kachel(q), 400, 'qvp_kachel_ungueltig');
  }
  assert.equal((await kachel('?z=18&x=262143&y=262143')).status, 200);
});

test('geocoding finds towns whatever the case and umlaut spelling, larger towns first', async () => {
  for (const query of ['muenchen', 'MÜNCHEN', 'münchen', ' Munchen ']) {
    const r = await tc('geocode', { query });
    assert.equal(r.status, 200, r.text);
    assert.deepEqual(r.json, { latitude: 48.1374, longitude: 11.5755, display_name: 'München, Bayern, Deutschland' });
  }
  assert.equal((await tc('geocode', { query: 'Freiburg' })).json.display_name,
    'Freiburg im Breisgau, Baden-Württemberg, Deutschland');
  assert.equal((await tc('geocode', { query: 'zuerich' })).json.display_name, 'Zürich, Schweiz');

  assertRefused(await tc('geocode', { query: 'Atlantis' }), 404, 'tc_ort_unbekannt');
  assertRefused(await tc('geocode', { query: '   ' }), 400, 'tc_ziel_fehlt');
  assertRefused(await tc('geocode', {}), 400, 'tc_ziel_fehlt');
  assertRefused(await tc('geocode', { query: 12 }), 400, 'tc_ziel_fehlt');
  assertRefused(await tc('geocode', { query: 'ä'.repeat(201) }), 400, 'tc_ziel_zu_lang');
  assertRefused(await tc('geocode', '{"query": "Mün'), 400, 'rest_invalid_json');
  assertRefused(await tc('geocode', { query: 'München' }, ''), 401, 'tkw_nicht_angemeldet');
});

const FREIBURG = { lat: 47.9965, lng: 7.853 };
const OFFENBURG = { lat: 48.4725, lng: 7.9395 };
const FELDBERG = { lat: 47.874, lng: 8.004 };
const LINDAU = { lat: 47.546, lng: 9.6844 };

test('routes follow the roads from the start exactly to the destination; tracks only from difficulty 3', async () => {
  const r = await tc('route-calculate', { points: [FREIBURG, OFFENBURG], vehicle: 'tarnholm', difficulty: 3 });
  assert.equal(r.status, 200, r.text);
  const pts = r.json.points;
  assert.deepEqual(pts[0], FREIBURG);
  assert.deepEqual(pts.at(-1), OFFENBURG);
  for (const p of pts) assert.deepEqual(Object.keys(p).sort(), ['lat', 'lng']);
  // Through Emmendingen on the B 3, the shorter way.
  assert.ok(pts.some((p) => p.lat === 48.1211 && p.lng === 7.8492), JSON.stringify(pts));

  const onTrack = (points) => points.some((p) => p.lat === 47.93 && p.lng === 7.93);
  const rough = await tc('route-calculate', { points: [FREIBURG, FELDBERG], vehicle: 'tarnholm', difficulty: 3 });
  assert.ok(onTrack(rough.json.points), 'difficulty 3 takes the track');
  const easy = await tc('route-calculate', { points: [FREIBURG, FELDBERG], vehicle: 'tarnholm', difficulty: 1 });
  assert.equal(easy.status, 200, easy.text);
  assert.ok(!onTrack(easy.json.points), 'difficulty 1 keeps to roads');
  assert.deepEqual(easy.json.points.at(-1), FELDBERG);

  // Numbers as text are read as numbers.
  const text = await tc('route-calculate', { points: [{ lat: '47.9965', lng: '7.853' }, OFFENBURG], difficulty: '3' });
  assert.deepEqual(text.json.points, pts);
});

test('routes that cannot be: unconnected, off the network, and bad requests', async () => {
  assertRefused(await tc('route-calculate', { points: [FREIBURG, LINDAU], difficulty: 3 }), 404, 'tc_keine_route');
  assertRefused(await tc('route-calculate', { points: [{ lat: 0, lng: 0 }, LINDAU], difficulty: 3 }), 404, 'tc_start_abseits');
  assertRefused(await tc('route-calculate', { points: [FREIBURG, { lat: 52.52, lng: 13.4 }], difficulty: 3 }), 404, 'tc_ziel_abseits');
  const bad = [
    {}, { points: [] }, { points: [FREIBURG] }, { points: 'Freiburg' }, { points: [FREIBURG, null] },
    { points: [FREIBURG, { lat: 91, lng: 7 }] }, { points: [FREIBURG, { lat: 48, lng: -181 }] },
    { points: [FREIBURG, { lat: 'abc', lng: 7 }] }, { points: [FREIBURG, { lat: 48 }] },
    { points: [FREIBURG, [7.9, 48.4]] }, { points: Array(51).fill(FREIBURG) },
  ];
  for (const body of bad) assertRefused(await tc('route-calculate', body), 400, 'tc_punkte_ungueltig');
  for (const difficulty of ['schwer', 0, 6, null, {}]) {
    assertRefused(await tc('route-calculate', { points: [FREIBURG, OFFENBURG], difficulty }), 400, 'tc_schwierigkeit_ungueltig');
  }
  assertRefused(await tc('route-calculate', '[1, 2]'), 400, 'tc_punkte_ungueltig');
  assertRefused(await tc('route-calculate', { points: [FREIBURG, OFFENBURG] }, ''), 401, 'tkw_nicht_angemeldet');
});

test('hazard reports are kept with the account until the reset and checked first', async () => {
  const ok = await tc('meldung', { art: 'furt', lat: 47.9, lng: 8.1 });
  assert.equal(ok.status, 200, ok.text);
  assert.equal(ok.json.ok, true);
  await tc('meldung', { art: 'sperrung', lat: '48.0', lng: '7.9' });
  const kept = await demo.meldungen();
  assert.deepEqual(kept.map(({ art, lat, lng, konto }) => ({ art, lat, lng, konto })), [
    { art: 'furt', lat: 47.9, lng: 8.1, konto: 1 },
    { art: 'sperrung', lat: 48, lng: 7.9, konto: 1 },
  ]);
  assert.match(kept[0].zeit, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);

  assertRefused(await tc('meldung', { art: 'stau', lat: 48, lng: 8 }, ''), 401, 'tkw_nicht_angemeldet');
  for (const body of [{ lat: 48, lng: 8 }, { art: 'Stau', lat: 48, lng: 8 }, { art: 'baustelle', lat: 48, lng: 8 }]) {
    assertRefused(await tc('meldung', body), 400, 'tc_meldung_art_ungueltig');
  }
  for (const body of [{ art: 'stau' }, { art: 'stau', lat: 90.5, lng: 8 }, { art: 'stau', lat: 48, lng: 'Ost' },
    { art: 'stau', lat: 48, lng: 180.1 }]) {
    assertRefused(await tc('meldung', body), 400, 'tc_position_ungueltig');
  }
  assert.equal((await demo.meldungen()).length, 2);
  await demo.reset();
  assert.deepEqual(await demo.meldungen(), []);
});

test('map requests are logged, and planted rules and delays apply to them', async () => {
  await demo.rule({ method: 'POST', path: TC + 'geocode', status: 502, body: '<html>Bad Gateway</html>', content_type: 'text/html' });
  const planted = await tc('geocode', { query: 'Wien' });
  assert.equal(planted.status, 502);
  assert.equal(planted.text, '<html>Bad Gateway</html>');
  assert.equal((await tc('geocode', { query: 'Wien' })).status, 200);
  await demo.rule({ path: POI + 'pois/kacheln', delay_ms: 300 });
  const started = Date.now();
  assert.equal((await kachel('?z=3&x=4&y=2')).status, 200);
  assert.ok(Date.now() - started >= 300);
  const log = (await demo.log()).map((e) => `${e.method} ${e.path}${e.query ? '?' + e.query : ''}`);
  assert.deepEqual(log.slice(1), [`POST ${TC}geocode`, `POST ${TC}geocode`, `GET ${POI}pois/kacheln?z=3&x=4&y=2`]);
});

// Width and height from a PNG's header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'a PNG image');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('raster tiles: PNG images on their own port, drawn once and then served from the cache', async () => {
  const [x, y] = tileOf(7.85, 48.0, 9);
  const first = await tile(`/9/${x}/${y}.png`, { headers: { Origin: 'quarvel://localhost' } });
  assert.equal(first.status, 200, first.text);
  assert.equal(first.headers.get('content-type'), 'image/png');
  assert.equal(first.headers.get('access-control-allow-origin'), 'quarvel://localhost');
  assert.deepEqual(pngSize(first.bytes), [256, 256]);
  assert.equal(first.headers.get('x-kachel'), 'gezeichnet');
  const again = await tile(`/9/${x}/${y}.png`);
  assert.equal(again.headers.get('x-kachel'), 'cache');
  assert.ok(again.bytes.equals(first.bytes));
  assert.equal(again.headers.get('access-control-allow-origin'), null, 'no origin, no CORS header');
  const stats = await demo.kacheln();
  assert.equal(stats.gezeichnet, 1);
  assert.equal(stats.aus_cache, 1);

  // Sea and land differ; the whole world at zoom 0 and the deepest zoom exist.
  const sea = await tile(`/7/${tileOf(4, 54.5, 7).join('/')}.png`);
  assert.ok(sea.bytes.length < first.bytes.length / 3, 'one colour compresses well');
  assert.equal((await tile('/0/0/0.png')).status, 200);
  assert.equal((await tile(`/19/${tileOf(7.86, 48.06, 19).join('/')}.png`)).status, 200);

  const foreign = await tile('/0/0/0.png', { headers: { Origin: 'http://example.com' } });
  assert.equal(foreign.headers.get('access-control-allow-origin'), null);
  const preflight = await tile('/0/0/0.png', { method: 'OPTIONS', headers: { Origin: 'http://quarvel.localhost:4000', 'Access-Control-Request-Method': 'GET' } });
  assert.equal(preflight.status, 204);
  assert.equal(preflight.headers.get('access-control-allow-origin'), 'http://quarvel.localhost:4000');

  // Tiles are not in the community server's request log.
  assert.deepEqual((await demo.log()).filter((e) => e.path.endsWith('.png')), []);
});

test('raster tiles outside the zoom and index range, and other paths, are 404', async () => {
  for (const p of ['/20/0/0.png', '/1/2/0.png', '/1/0/2.png', '/-1/0/0.png', '/a/b/c.png', '/1/0/0.jpg', '/1/0/0',
    '/1/0/0.png/x', '/1/0.png', '/', '/01/1/1.png.png', '/1/0/' + '1'.repeat(30) + '.png', '/wp-json/quarvel/v1/me']) {
    const r = await tile(p);
    assertRefused(r, 404, 'qv_kachel_unbekannt');
  }
  const post = await send(demo, 'POST', '/1/0/0.png', { origin: demo.tileOrigin, body: {} });
  assertRefused(post, 404, 'qv_kachel_unbekannt');
});

test('a body or address beyond the limits is refused with the error shape, and the server carries on', async () => {
  const huge = JSON.stringify({ query: 'x'.repeat(40 * 1024 * 1024) });
  assertRefused(await tc('geocode', huge), 413, 'qv_anfrage_zu_gross');
  assert.equal((await tc('geocode', { query: 'Wien' })).status, 200);
  assertRefused(await kachel('?z=1&x=0&y=0&rest=' + 'x'.repeat(10000)), 414, 'qv_adresse_zu_lang');
  assertRefused(await tile('/1/0/' + '0'.repeat(10000) + '.png'), 414, 'qv_adresse_zu_lang');
  assert.equal((await tile('/1/0/0.png')).status, 200);
});

test('without a world, signing in still works and the map answers 503', async () => {
  const bare = await startDemoServer({ port: 0, world: path.join(WORLD, 'fehlt') });
  try {
    const login = await send(bare, 'POST', '/wp-json/quarvel/v1/auth/login',
      { body: { email: 'demo@quarvel.test', password: 'quarvel-demo', geraet: 'Test' } });
    assert.equal(login.status, 200, login.text);
    const t = login.json.access_token;
    assertRefused(await send(bare, 'GET', POI + 'pois/kacheln?z=1&x=0&y=0', { auth: t }), 503, 'qv_karte_fehlt');
    assertRefused(await send(bare, 'POST', TC + 'geocode', { auth: t, body: { query: 'Wien' } }), 503, 'qv_karte_fehlt');
    assertRefused(await send(bare, 'POST', TC + 'route-calculate', { auth: t, body: { points: [FREIBURG, OFFENBURG] } }),
      503, 'qv_karte_fehlt');
    assertRefused(await send(bare, 'GET', '/1/0/0.png', { origin: bare.tileOrigin }), 503, 'qv_karte_fehlt');
    // Hazard reports need no map.
    assert.equal((await send(bare, 'POST', TC + 'meldung', { auth: t, body: { art: 'stau', lat: 48, lng: 8 } })).status, 200);
  } finally {
    await bare.stop();
  }
});

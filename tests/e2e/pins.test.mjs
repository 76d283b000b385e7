// The pin layer in Chromium against the asset server and the demo community server: the tiles a view
// asks for, what the server logged for a table of cameras, tile answers turned
// into features (bad entries skipped, names as plain text), cluster images and groups, pop-ups and the
// cluster zoom, the stored copy of the last 4000 features drawn at the next start without a server,
// and the sign-in screen when the renewal is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler, bibliothekenGeladen } from './lib/harness.mjs';
import { KONFIG } from '../lib/konfig.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { appInnen } from './lib/innen.mjs';
import { keepScreen } from './lib/karte.mjs';
import { kachelStufe, kachelSchluessel } from '../../www/app/kacheln.js';
import { KACHELN, appSeite, karteOeffnen, kachelAnfragen, kachelMitte, lage } from './lib/kartentab.mjs';

const VIEW = { width: 800, height: 600 };
const suite = browserSuite({ contextOptions: { viewport: VIEW, deviceScaleFactor: 1 } });
const demo = demoServerSuite();
const INNEN = await appInnen(['pins.js']);

const MITTE = kachelMitte(7, 67, 43);
// A 1 × 1 PNG, for a base map whose pictures do not matter.
const LEERE_KACHEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNk+A8AAQUBAScY42YAAAAASUVORK5CYII=', 'base64');

async function bewegen(page, camera) {
  const bewegt = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.evaluate((c) => qvKarteTest.karte().jumpTo(c), camera);
  await bewegt;
}

// The tile keys the pin layer asks for at the current map's bounds, by its own rule (tile level and
// keys themselves are tested in node: tests/js/app-regeln.test.mjs).
async function sichtbareKacheln(page) {
  const { z, b } = await page.evaluate(() => {
    const k = qvKarteTest.karte();
    const g = k.getBounds();
    return { z: k.getZoom(), b: [g.getWest(), g.getSouth(), g.getEast(), g.getNorth()] };
  });
  return kachelSchluessel(kachelStufe(z), ...b);
}

test('the tiles the server saw for a table of cameras; an answered tile is not asked again', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([8.4, 49.0], 9.5) } });
  const konsole = beobachten(page);
  await page.evaluate(() => qvKarteTest.ruhig());
  const erste = await sichtbareKacheln(page);
  assert.ok(erste.length > 0 && erste.every((k) => k.startsWith('8/')), JSON.stringify(erste));
  await demo.waitForLog((log) => log.filter((a) => a.path === KACHELN && a.method === 'GET').length >= erste.length, 'the first tiles');
  assert.deepEqual((await kachelAnfragen(demo)).sort(), [...erste].sort());

  const faelle = [
    // camera, what it must add to the log
    [{ center: [8.41, 49.01], zoom: 9.5 }, 'nothing new: the same tiles are answered'],
    [{ center: [8.4, 49.0], zoom: 1.4 }, 'level 0'],
    [{ center: [8.4, 49.0], zoom: 20.6 }, 'level 18'],
    [{ center: [179.9, 10], zoom: 9 }, 'the last column only'],
    [{ center: [-179.9, 10], zoom: 9 }, 'the first column only'],
  ];
  for (const [camera, was] of faelle) {
    const vorher = await kachelAnfragen(demo);
    await bewegen(page, camera);
    const erwartet = (await sichtbareKacheln(page)).filter((k) => !vorher.includes(k));
    await demo.waitForLog((log) => log.filter((a) => a.path === KACHELN && a.method === 'GET').length >= vorher.length + erwartet.length, was);
    const neu = (await kachelAnfragen(demo)).slice(vorher.length);
    assert.deepEqual(neu.sort(), [...erwartet].sort(), was);
  }
  const alle = await kachelAnfragen(demo);
  assert.ok(alle.includes('0/0/0') && alle.some((k) => k.startsWith('18/')));
  const rand = alle.filter((k) => k.startsWith('7/'));
  assert.deepEqual([...new Set(rand.map((k) => k.split('/')[1]))].sort(), ['0', '127'], 'only the world\'s edge columns');
  assert.equal(new Set(alle).size, alle.length, 'no tile asked twice');
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('a view that needs 4 × 4 tiles asks for none, and the previous level\'s pins are filtered away', async () => {
  // At zoom 3.5 (pin level 2, 4 × 4 tiles for the world) a view wider and higher than half the world's
  // 5793 px needs all 16. The base map's raster tiles, some 200 at that size, are all one small image:
  // only the pin tiles matter here.
  await suite.context.close();
  suite.context = await suite.browser.newContext({ viewport: { width: 3200, height: 3200 }, deviceScaleFactor: 0.25 });
  suite.context.setDefaultTimeout(120_000);
  await suite.context.route(KONFIG.TILE_ORIGIN + '/**', (r) => r.fulfill({ contentType: 'image/png', body: LEERE_KACHEL }));
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([0, 0], 3.5) } });
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.equal(await sichtbareKacheln(page), null);
  // A level-1 view next, so that the log shows whether the refused view sent anything before it.
  await bewegen(page, { center: [0, 0], zoom: 2.6 });
  await demo.waitForLog((log) => log.some((a) => a.path === KACHELN && a.method === 'GET'), 'the level-1 tiles');
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.deepEqual((await kachelAnfragen(demo)).filter((k) => !k.startsWith('1/')), []);
  await bewegen(page, { center: [0, 0], zoom: 3.5 });
  assert.deepEqual(await page.evaluate(() => qvKarteTest.karte().getFilter('punkt')), ['all', ['==', ['get', 'z'], 2], ['<=', ['get', 'n'], 1]]);
});

const ANTWORT = {
  p: [
    [11, MITTE[1] + 0.2, MITTE[0] - 0.4, 'stellplatz', 'Platz <img src=x onerror="window.__xss=1"> am See'],
    [12, MITTE[1] - 0.2, MITTE[0] - 0.4, null, 'Ohne Art'],
    [13, 'x', MITTE[0], 'wasser', 'keine Zahl'],
    [14, 95, MITTE[0], 'wasser', 'zu weit im Norden'],
    [15, MITTE[1], 200, 'wasser', 'zu weit im Osten'],
    [16, MITTE[1]],
    'keine Liste',
    [17, MITTE[1] + 0.2, MITTE[0] + 0.4, 'castles', 'Burg'],
    [18, MITTE[1], MITTE[0], 'wasser', 'zu', 'lang'],
  ],
  b: [
    [MITTE[1], MITTE[0], 6, { trail: 2, stellplatz: 3, offroad: 1 }],
    [MITTE[1] - 0.2, MITTE[0] + 0.4, 1500, { workshop: 1500 }],
    [MITTE[1], MITTE[0], 1e300, {}],
    [MITTE[1], MITTE[0], 'viele', {}],
    [MITTE[1], MITTE[0]],
    [MITTE[1], MITTE[0], 3, {}, 'zu lang'],
  ],
  weiteres: 'wird nicht gelesen',
};

test('a tile answer becomes features: bad entries skipped, clusters with their group images, pop-ups as text', async () => {
  await demo.rule({ method: 'GET', path: KACHELN, status: 200, body: ANTWORT, times: 1 });
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(MITTE, 9) } });
  const konsole = beobachten(page);
  await page.waitForFunction(() => localStorage.getItem('qv_pins_cache'));
  const gespeichert = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_pins_cache')));
  const kurz = gespeichert.features.map((f) => [f.geometry.coordinates.map((v) => Math.round(v * 10) / 10), f.properties]);
  const r = (v) => Math.round(v * 10) / 10;
  assert.deepEqual(kurz, [
    [[r(MITTE[0] - 0.4), r(MITTE[1] + 0.2)], { id: 11, n: 1, z: 7, art: 'stellplatz', name: 'Platz <img src=x onerror="window.__xss=1"> am See' }],
    [[r(MITTE[0] - 0.4), r(MITTE[1] - 0.2)], { id: 12, n: 1, z: 7, name: 'Ohne Art' }],
    [[r(MITTE[0] + 0.4), r(MITTE[1] + 0.2)], { id: 17, n: 1, z: 7, art: 'castles', name: 'Burg' }],
    [[r(MITTE[0]), r(MITTE[1])], { n: 6, z: 7, g: 'versorgen' }],
    [[r(MITTE[0] + 0.4), r(MITTE[1] - 0.2)], { n: 1500, z: 7, g: 'schrauben' }],
  ]);
  await page.evaluate(() => qvKarteTest.ruhig());
  await page.waitForFunction(() => ['c-versorgen-6', 'c-schrauben-1500', 'p-stellplatz', 'p-x', 'p-castles'].every((n) => qvKarteTest.karte().hasImage(n)));
  await page.evaluate(() => qvKarteTest.ruhig());
  const gezeichnet = await page.evaluate(() => qvKarteTest.karte().queryRenderedFeatures({ layers: ['punkt', 'buendel'] }).length);
  assert.equal(gezeichnet, 5);
  await keepScreen(page, 'pins-marker-und-buendel');

  // Pop-ups: the name in bold as plain text, the type line below: the pin layer's label, or the
  // catalogue's German name for a type the label table lacks (castles).
  const popup = async (lng, lat, bild) => {
    const p = await page.evaluate(([x, y]) => qvKarteTest.karte().project([x, y]), [lng, lat]);
    await page.mouse.click(p.x, p.y - 20);
    const box = page.locator('.maplibregl-popup-content');
    await box.waitFor();
    const zeilen = await box.evaluate((n) => [...n.firstElementChild.children].map((c) => `${c.tagName.toLowerCase()} ${c.textContent}`));
    if (bild) await keepScreen(page, bild);
    await page.mouse.click(5, 300);
    await box.waitFor({ state: 'detached' });
    return zeilen;
  };
  assert.deepEqual(await popup(MITTE[0] - 0.4, MITTE[1] + 0.2, 'pins-popup'), ['b Platz <img src=x onerror="window.__xss=1"> am See', 'div Stellplatz']);
  assert.deepEqual(await popup(MITTE[0] - 0.4, MITTE[1] - 0.2), ['b Ohne Art']);
  assert.deepEqual(await popup(MITTE[0] + 0.4, MITTE[1] + 0.2), ['b Burg', 'div Burgen und Schlösser']);
  assert.equal(await page.evaluate(() => window.__xss), undefined);

  // A cluster click zooms in by 2.5 onto it.
  const p = await page.evaluate(([x, y]) => qvKarteTest.karte().project([x, y]), MITTE);
  const bewegt = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.mouse.click(p.x, p.y);
  const k = await bewegt;
  assert.equal(k.z, 11.5);
  assert.ok(Math.abs(k.c[0] - MITTE[0]) < 1e-6 && Math.abs(k.c[1] - MITTE[1]) < 1e-6);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('answers that are not JSON or not objects count as empty; nothing throws', async () => {
  for (const regel of [
    { body: '<html>Wartung</html>', content_type: 'text/html' },
    { body: [1, 2, 3] },
    { body: { p: 'keine Liste', b: { 0: 1 } } },
    { body: { p: [[1, 1e400, 2, 'x', 'y']], b: [[1, 2, -3, {}]] } },
  ]) {
    await demo.reset();
    await suite.context.close();
    suite.context = await suite.browser.newContext({ viewport: VIEW, deviceScaleFactor: 1 });
    suite.context.setDefaultTimeout(120_000);
    await demo.rule({ method: 'GET', path: KACHELN, status: 200, times: 1, ...regel });
    const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(MITTE, 9) } });
    const konsole = beobachten(page);
    await page.waitForFunction(() => localStorage.getItem('qv_pins_cache'));
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('qv_pins_cache'))), { type: 'FeatureCollection', features: [] });
    assert.equal(await page.evaluate(() => document.querySelector('.kartenhinweis').hidden), true);
    assert.deepEqual(fremdeFehler(konsole), [], JSON.stringify(regel));
  }
});

test('the stored copy keeps the last 4000 features in order; a broken copy counts as absent', async () => {
  const p = [];
  for (let i = 0; i < 5000; i++) p.push([i, MITTE[1] + (i % 50) * 0.01, MITTE[0] + Math.floor(i / 50) * 0.01, 'spot', `Ort ${i}`]);
  await demo.rule({ method: 'GET', path: KACHELN, status: 200, body: { p }, times: 1 });
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(MITTE, 9), qv_pins_cache: '{kaputt' } });
  await page.waitForFunction(() => localStorage.getItem('qv_pins_cache')?.startsWith('{"type"'));
  const ids = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_pins_cache')).features.map((f) => f.properties.id));
  assert.equal(ids.length, 4000);
  assert.deepEqual(ids, Array.from({ length: 4000 }, (_, i) => i + 1000));
});

test('pins of the last run show at the next start without the server; the hint says so', async () => {
  await demo.rule({ method: 'GET', path: KACHELN, status: 200, body: ANTWORT, times: 1 });
  const erste = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(MITTE, 9) } });
  await erste.waitForFunction(() => localStorage.getItem('qv_pins_cache'));
  await erste.close();

  // The next start: the community server cannot be reached.
  await suite.context.route(demo.origin + '/**', (r) => r.abort('internetdisconnected'));
  const page = await appSeite(suite.context, suite.server.url('/'));
  const konsole = beobachten(page);
  await page.waitForFunction(() => window.__karten.length > 0);
  await page.waitForFunction(() => !document.querySelector('.kartenhinweis').hidden);
  assert.equal(await page.evaluate(() => document.querySelector('.kartenhinweis').textContent), 'Pins nicht erreichbar. Eventuell kein Netz.');
  await page.waitForFunction(() => ['c-versorgen-6', 'p-stellplatz'].every((n) => qvKarteTest.karte().hasImage(n)));
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.equal(await page.evaluate(() => qvKarteTest.karte().queryRenderedFeatures({ layers: ['punkt', 'buendel'] }).length), 5);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('a refused renewal during a tile request shows the sign-in screen', async () => {
  const page = await karteOeffnen(suite, demo, {
    speicher: { qv_tok: JSON.stringify({ a: 'alt', r: 'unbekannt', bis: 0 }), qv_kartenlage: lage(MITTE, 9) },
  });
  await page.locator('#ansicht .logo').waitFor();
  assert.equal(await page.evaluate(() => document.querySelector('#leiste').hidden), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
});

test('cluster groups from the counts by type, and the sizes of the symbol bitmaps', async () => {
  const page = await suite.context.newPage();
  await page.goto(suite.server.url('/'));
  await bibliothekenGeladen(page);
  await page.evaluate(INNEN);
  const gruppen = await page.evaluate(() => [
    { trail: 2, stellplatz: 3, offroad: 1 },
    { trail: 2, stellplatz: 2 },
    { stellplatz: 2, trail: 2 },
    { trail: '2', stellplatz: '' },
    { trail: 'x', workshop: 1 },
    { unbekannt: 5, trail: 4 },
    { trail: -1 },
    {},
    null,
  ].map(qvInnen.buendelGruppe));
  assert.deepEqual(gruppen, ['versorgen', 'fahren', 'versorgen', 'fahren', 'schrauben', 'sonstiges', 'sonstiges', 'sonstiges', 'sonstiges']);
  // Drawn in two calls that share a name: each call gets all it names.
  const groessen = await page.evaluate(async () => {
    const erste = await qvInnen.bilderBauen(['p-stellplatz', 'p-x', 'c-versorgen-6']);
    const zweite = await qvInnen.bilderBauen(['c-versorgen-6', 'c-fahren-150', 'c-community-1500']);
    return [...erste, ...zweite].map(([id, b]) => [id, b.width, b.height, b.data.length, b.data.some((v) => v !== 0)]);
  });
  assert.deepEqual(groessen, [
    ['p-stellplatz', 72, 84, 72 * 84 * 4, true],
    ['p-x', 72, 84, 72 * 84 * 4, true],
    ['c-versorgen-6', 68, 68, 68 * 68 * 4, true],
    ['c-versorgen-6', 68, 68, 68 * 68 * 4, true],
    ['c-fahren-150', 80, 80, 80 * 80 * 4, true],
    ['c-community-1500', 92, 92, 92 * 92 * 4, true],
  ]);
});

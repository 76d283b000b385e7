// Navigation core: distances, bearings, route points, nearest point, manoeuvres, texts, zoom, off-route.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { QvNavKern as N } from '../../www/nav/kern.js';
// The entry of /nav.js, which publishes the core as a global.
import '../../www/nav/main.js';

// Metres per degree on the equator by this haversine (2πR / 360).
const GRAD_M = 2 * Math.PI * 6371000 / 360;

// Route near the equator from legs of (heading in degrees, metres); returns raw {lat, lng} points.
function strecke(legs, start = { x: 0, y: 0 }) {
  let { x, y } = start;
  const roh = [{ lat: y / GRAD_M, lng: x / GRAD_M }];
  for (const [kurs, m] of legs) {
    x += m * Math.sin(kurs * Math.PI / 180);
    y += m * Math.cos(kurs * Math.PI / 180);
    roh.push({ lat: y / GRAD_M, lng: x / GRAD_M });
  }
  return roh;
}

function mitSprache(s, f) {
  N.setSprache(s);
  try { return f(); } finally { N.setSprache('de'); }
}

test('exports exactly the thirteen operations, as module and as global', () => {
  assert.deepEqual(Object.keys(N).sort(), [
    'bearing', 'dist', 'lang', 'manoever', 'meter', 'minuten', 'naechster', 'offroute', 'pfeil',
    'punkte', 'setSprache', 'titel', 'zoomNachAbstand',
  ]);
  for (const f of Object.values(N)) assert.equal(typeof f, 'function');
  assert.equal(globalThis.QvNavKern, N);
});

test('setSprache: only exactly "en" switches to English', () => {
  assert.equal(N.lang(), 'de');
  for (const [s, erwartet] of [['en', 'en'], ['de', 'de'], ['EN', 'de'], ['en-US', 'de'], [undefined, 'de'], ['', 'de']]) {
    N.setSprache('en');
    N.setSprache(s);
    assert.equal(N.lang(), erwartet, String(s));
  }
  N.setSprache('de');
});

test('dist: haversine values', () => {
  const faelle = [
    [{ lat: 0, lng: 0 }, { lat: 0, lng: 1 }, 111194.93, 0.005],
    [{ lat: 0, lng: 0 }, { lat: 0, lng: 180 }, 20015086.8, 0.05],
    [{ lat: 90, lng: 0 }, { lat: -90, lng: 0 }, 20015086.8, 0.05],
    [{ lat: 52.5, lng: 13.4 }, { lat: 52.5, lng: 13.4 }, 0, 0],
    [{ lat: 0, lng: 0 }, { lat: 1, lng: 0 }, 111194.93, 0.005],
    // 60° north: 2R·asin(cos 60° · sin 0.5°), a little shorter than along the parallel.
    [{ lat: 60, lng: 0 }, { lat: 60, lng: 1 }, 55596.93, 0.01],
  ];
  for (const [a, b, m, tol] of faelle) {
    const d = N.dist(a, b);
    assert.ok(Math.abs(d - m) <= tol, `${JSON.stringify([a, b])}: ${d}`);
    assert.equal(N.dist(b, a), d);
  }
  // Antipodes where the rounded sum under the root comes out a hair above 1: the cap keeps asin defined.
  const anti = N.dist({ lat: -44.687349186087154, lng: 38.65960960495181 }, { lat: 44.687349186087154, lng: 218.6596096049518 });
  assert.equal(anti, Math.PI * 6371000);
});

test('bearing: cardinal directions, identical points and range', () => {
  const o = { lat: 0, lng: 0 };
  const faelle = [
    [{ lat: 1, lng: 0 }, 0], [{ lat: 0, lng: 1 }, 90], [{ lat: -1, lng: 0 }, 180], [{ lat: 0, lng: -1 }, 270], [o, 0],
  ];
  for (const [b, g] of faelle) assert.equal(N.bearing(o, b), g, JSON.stringify(b));
  const p = { lat: 48.1, lng: 11.5 };
  assert.equal(N.bearing(p, { ...p }), 0);
  for (let i = 0; i < 360; i += 7.5) {
    const b = { lat: Math.cos(i * Math.PI / 180) * 1e-4, lng: Math.sin(i * Math.PI / 180) * 1e-4 };
    const g = N.bearing(o, b);
    assert.ok(g >= 0 && g < 360, `${i}: ${g}`);
    assert.ok(Math.abs(((g - i + 540) % 360) - 180) < 1e-6, `${i}: ${g}`);
  }
});

test('punkte: input forms, skipped points and distances', () => {
  assert.deepEqual(N.punkte(), []);
  assert.deepEqual(N.punkte(null), []);
  assert.deepEqual(N.punkte([]), []);

  const pts = N.punkte([
    { lat: 0, lng: 0 },
    [0.001, 0, 123],           // longitude first, height ignored
    { lat: '0', lng: '0.002' }, // numbers in text
    { lat: 0 },                 // missing coordinate
    [0.003, 'x'],
    { lat: NaN, lng: 1 },
    { lat: 0, lng: Infinity },
    { lat: '', lng: 0.01 },     // empty text holds no number
    { lat: null, lng: 0.01 },
    { lat: 0, lng: 0.004 },
    { lat: 0, lng: 0.004 },     // repeated point stays with the same d
  ]);
  assert.deepEqual(pts.map((p) => [p.lat, p.lng]), [[0, 0], [0, 0.001], [0, 0.002], [0, 0.004], [0, 0.004]]);
  for (const p of pts) assert.deepEqual(Object.keys(p), ['lat', 'lng', 'd']);
  const m = 0.001 * GRAD_M;
  const erwartet = [0, m, 2 * m, 4 * m, 4 * m];
  pts.forEach((p, i) => assert.ok(Math.abs(p.d - erwartet[i]) < 1e-6, `${i}: ${p.d}`));
  assert.equal(pts[3].d, pts[4].d);
  // The skipped points do not break the chain: the jump from 0.002 to 0.004 is the straight distance.
  assert.equal(pts[3].d, pts[2].d + N.dist(pts[2], pts[3]));
});

test('naechster: whole route without hint, window with hint, ties and empty route', () => {
  // 600 points 10 m apart going east.
  const pts = N.punkte(Array.from({ length: 600 }, (_, i) => [i * 10 / GRAD_M, 0]));
  const bei = (i, nord = 0) => ({ lat: nord / GRAD_M, lng: i * 10 / GRAD_M });

  const faelle = [
    // [position, hint, expected index]
    [bei(3), 0, 3],
    [bei(3), undefined, 3],
    [bei(550), 0, 550],
    [bei(3), 10, 5],       // 5 behind the hint is the first searched
    [bei(4), 10, 5],
    [bei(5), 10, 5],
    [bei(409), 10, 409],   // 399 ahead is the last searched
    [bei(410), 10, 409],
    [bei(599), 300, 599],  // the window ends with the route
    [bei(2), 1, 2],
  ];
  for (const [pos, von, idx] of faelle) {
    const r = N.naechster(pts, pos, von);
    assert.equal(r.index, idx, `${JSON.stringify(pos)} hint ${von}`);
    assert.equal(r.progress, pts[idx].d);
    assert.equal(r.distance, N.dist(pts[idx], pos));
  }

  // Two points at equal distance: the lower index wins.
  const zwei = N.punkte([[-0.001, 0], [0.001, 0]]);
  assert.equal(N.naechster(zwei, { lat: 0.0005, lng: 0 }).index, 0);
  const schleife = N.punkte([[0, 0], [0.001, 0], [0, 0]]);
  assert.deepEqual(N.naechster(schleife, { lat: 0, lng: 0 }), { index: 0, distance: 0, progress: 0 });

  assert.deepEqual(N.naechster([], { lat: 1, lng: 1 }), { index: 0, distance: Infinity, progress: 0 });
  assert.deepEqual(N.naechster([], { lat: 1, lng: 1 }, 7), { index: 0, distance: Infinity, progress: 0 });
});

test('titel and pfeil: bands at their exact borders, both languages', () => {
  const faelle = [
    // angle, German title, English title, arrow
    [-180, 'Wenden', 'Make a U-turn', '\u21B6'],
    [179.9, 'Wenden', 'Make a U-turn', '\u21B6'],
    [160, 'Wenden', 'Make a U-turn', '\u21B6'],
    [-160, 'Wenden', 'Make a U-turn', '\u21B6'],
    [159.99, 'Scharf rechts', 'Sharp right', '\u2B0E'],
    [-159.99, 'Scharf links', 'Sharp left', '\u2B0F'],
    [120, 'Scharf rechts', 'Sharp right', '\u2B0E'],
    [-120, 'Scharf links', 'Sharp left', '\u2B0F'],
    [119.99, 'Rechts abbiegen', 'Turn right', '\u2192'],
    [-119.99, 'Links abbiegen', 'Turn left', '\u2190'],
    [60, 'Rechts abbiegen', 'Turn right', '\u2192'],
    [-60, 'Links abbiegen', 'Turn left', '\u2190'],
    [59.99, 'Leicht rechts', 'Bear right', '\u2197'],
    [-59.99, 'Leicht links', 'Bear left', '\u2196'],
    [28, 'Leicht rechts', 'Bear right', '\u2197'],
    [0, 'Leicht links', 'Bear left', '\u2196'],
  ];
  for (const [a, de, en, pfeil] of faelle) {
    assert.equal(N.titel(a), de, String(a));
    assert.equal(mitSprache('en', () => N.titel(a)), en, String(a));
    assert.equal(N.pfeil(a), pfeil, String(a));
    assert.equal(N.pfeil(a, false), pfeil, String(a));
    assert.equal(N.pfeil(a, true), '\u2691', String(a));
  }
  assert.equal(N.pfeil(0, true), '⚑');
  assert.equal(N.pfeil(-180), '↶');
});

test('manoever: exact reversal, two-point and empty routes, finish item', () => {
  const wende = N.manoever(N.punkte(strecke([[0, 100], [180, 100]])));
  assert.equal(wende.length, 2);
  assert.deepEqual(
    { index: wende[0].index, angle: wende[0].angle, title: wende[0].title },
    { index: 1, angle: -180, title: 'Wenden' },
  );
  assert.equal(N.pfeil(wende[0].angle, wende[0].finish), '↶');
  assert.equal('finish' in wende[0], false);

  const pts = N.punkte(strecke([[0, 100]]));
  assert.deepEqual(N.manoever(pts), [
    { index: 1, d: pts[1].d, lat: pts[1].lat, lng: pts[1].lng, angle: 0, title: 'Ziel erreicht', finish: true },
  ]);
  assert.deepEqual(N.manoever(N.punkte([{ lat: 1, lng: 2 }])), [
    { index: 0, d: 0, lat: 1, lng: 2, angle: 0, title: 'Ziel erreicht', finish: true },
  ]);
  assert.deepEqual(N.manoever([]), []);
  assert.equal(mitSprache('en', () => N.manoever(pts))[0].title, 'You have arrived');
});

test('manoever: look-back and look-ahead of 25 m around a turn point', () => {
  // A right angle drawn with points every 5 m: only the corner point sees a turn above 28°,
  // because the bearings come from points at least 25 m away.
  const legs = [...Array(20).fill([0, 5]), ...Array(20).fill([90, 5])];
  const pts = N.punkte(strecke(legs));
  const m = N.manoever(pts);
  // Points 16..24 see part of the corner; merging keeps the sharpest, the corner itself.
  assert.equal(m.length, 2);
  assert.equal(m[0].index, 20);
  assert.ok(Math.abs(m[0].angle - 90) < 1e-6, String(m[0].angle));
  assert.equal(m[0].title, 'Rechts abbiegen');

  // A kink with only short legs to either side is measured against the first and last point.
  const kurz = N.punkte(strecke([[90, 10], [135, 10]]));
  assert.ok(Math.abs(N.manoever(kurz)[0].angle - 45) < 1e-6);

  // The first point exactly 25 m away is the one used, behind and ahead. The turn point C is the
  // origin; a near point off the straight line shows in the angle whether it was used.
  const m2 = (x, y) => ({ lat: y / GRAD_M, lng: x / GRAD_M });
  const kurs = (k, m) => [m * Math.sin(k * Math.PI / 180), m * Math.cos(k * Math.PI / 180)];
  const faelle = [
    // name, points (planar metres), d along the route, expected angle at C
    ['behind', [[0, -100], kurs(200, 25), [0, 0], kurs(100, 25), kurs(100, 80)], [0, 75, 100, 125, 180], 80],
    ['behind, too close', [[0, -100], kurs(200, 25), [0, 0], kurs(100, 25), kurs(100, 80)], [0, 75.001, 100, 125, 180], 100],
    ['ahead', [[0, -100], [0, -25], [0, 0], kurs(60, 25), kurs(100, 100)], [0, 75, 100, 125, 200], 60],
    ['ahead, too close', [[0, -100], [0, -25], [0, 0], kurs(60, 25), kurs(100, 100)], [0, 75, 100, 124.999, 200], 100],
  ];
  for (const [name, xy, ds, winkel] of faelle) {
    const pts = xy.map(([x, y], i) => ({ ...m2(x, y), d: ds[i] }));
    const m = N.manoever(pts);
    assert.equal(m.length, 2, name);
    assert.equal(m[0].index, 2, name);
    assert.ok(Math.abs(m[0].angle - winkel) < 1e-6, `${name}: ${m[0].angle}`);
  }
});

test('manoever: a turn of exactly 28° counts, anything smaller does not', () => {
  // Find a point whose bearing from the origin is exactly 28 (and one just below) by stepping
  // through neighbouring doubles; the leg into the origin runs due north, bearing exactly 0.
  const buf = new Float64Array(1);
  const bits = new BigInt64Array(buf.buffer);
  const nachbar = (x, k) => { buf[0] = x; bits[0] += BigInt(k); return buf[0]; };
  const kurs = (lng) => N.bearing({ lat: 0, lng: 0 }, { lat: 0.001, lng });
  let lng = 0.001 * Math.tan(28 * Math.PI / 180);
  for (let i = 0; i < 6; i++) lng -= (kurs(lng) - 28) / ((kurs(lng + 1e-9) - kurs(lng - 1e-9)) / 2e-9);
  let genau = null;
  let darunter = null;
  for (let k = -4000; k <= 4000 && !(genau && darunter); k++) {
    const x = nachbar(lng, k);
    const g = kurs(x);
    if (g === 28 && genau === null) genau = x;
    if (g < 28 && g > 27.99 && darunter === null) darunter = x;
  }
  assert.ok(genau !== null && darunter !== null, 'no point found with a bearing of exactly 28');

  const route = (x) => N.punkte([{ lat: -0.001, lng: 0 }, { lat: 0, lng: 0 }, { lat: 0.001, lng: x }]);
  const m = N.manoever(route(genau));
  assert.equal(m.length, 2);
  assert.equal(m[0].angle, 28);
  assert.equal(m[0].title, 'Leicht rechts');
  assert.equal(N.manoever(route(darunter)).length, 1);
  // Mirrored to the left.
  const links = N.manoever(N.punkte([{ lat: -0.001, lng: 0 }, { lat: 0, lng: 0 }, { lat: 0.001, lng: -genau }]));
  assert.equal(links[0].angle, -28);
  assert.equal(links[0].title, 'Leicht links');
});

test('manoever: merging of turns closer than 90 m', () => {
  // Each case: legs (heading, metres) and the expected manoeuvres as [index, rounded d, rounded angle].
  const faelle = [
    ['80 m apart, the second sharper', [[0, 100], [40, 80], [130, 200]], [[2, 180, 90]]],
    ['80 m apart, the first sharper', [[0, 100], [90, 80], [130, 200]], [[1, 100, 90]]],
    ['more than 90 m apart stay apart', [[0, 100], [90, 91], [130, 200]], [[1, 100, 90], [2, 191, 40]]],
    ['middle sharpest of three', [[0, 100], [40, 80], [130, 80], [180, 140]], [[2, 180, 90]]],
    ['first sharpest of three', [[0, 100], [90, 80], [130, 80], [180, 140]], [[1, 100, 90], [3, 260, 50]]],
    ['left and right mixed', [[0, 100], [-100, 80], [-60, 200]], [[1, 100, -100]]],
    ['gentle bends are no turns', [[0, 100], [27, 100], [0, 100]], []],
  ];
  for (const [name, legs, erwartet] of faelle) {
    const pts = N.punkte(strecke(legs));
    const m = N.manoever(pts);
    const ziel = m.pop();
    assert.equal(ziel.finish, true, name);
    assert.equal(ziel.index, pts.length - 1, name);
    assert.deepEqual(m.map((x) => [x.index, Math.round(x.d), Math.round(x.angle)]), erwartet, name);
    for (const x of m) assert.equal(x.title, N.titel(x.angle), name);
  }

  // The merge border on exact distances along the route: 90 m apart is no longer merged.
  for (const [abstand, anzahl] of [[90, 2], [89.999, 1]]) {
    const pts = N.punkte(strecke([[0, 100], [90, 90], [130, 200]]));
    [0, 100, 100 + abstand, 300 + abstand].forEach((d, i) => { pts[i].d = d; });
    assert.equal(N.manoever(pts).length - 1, anzahl, String(abstand));
  }

  // Two equally sharp turns 80 m apart: the earlier stays. North to the equator, east along it,
  // then south: both turns are exactly +90.
  const gleich = N.punkte([
    { lat: -0.001, lng: 0 }, { lat: 0, lng: 0 }, { lat: 0, lng: 80 / GRAD_M }, { lat: -0.001, lng: 80 / GRAD_M },
  ]);
  const m = N.manoever(gleich);
  assert.deepEqual(m.map((x) => [x.index, x.angle]), [[1, 90], [3, 0]]);
});

test('manoever: titles keep the language of the moment they were computed', () => {
  const pts = N.punkte(strecke([[0, 100], [90, 100]]));
  const en = mitSprache('en', () => N.manoever(pts));
  assert.deepEqual(en.map((x) => x.title), ['Turn right', 'You have arrived']);
  assert.deepEqual(N.manoever(pts).map((x) => x.title), ['Rechts abbiegen', 'Ziel erreicht']);
  assert.equal(en[0].title, 'Turn right');
});

test('meter: rounding and separators', () => {
  const faelle = [
    // metres, German, English
    [4.9, '0 m', '0 m'],
    [5, '10 m', '10 m'],
    [45, '50 m', '50 m'],
    [44.99, '40 m', '40 m'],
    [0, '0 m', '0 m'],
    [-5, '0 m', '0 m'],
    [-120, '0 m', '0 m'],
    [995, '1000 m', '1000 m'],
    [999, '1000 m', '1000 m'],
    [1000, '1,0 km', '1.0 km'],
    [1049.99, '1,0 km', '1.0 km'],
    [1050, '1,1 km', '1.1 km'],
    [1250, '1,3 km', '1.3 km'],
    [9950, '10,0 km', '10.0 km'],
    [123456, '123,5 km', '123.5 km'],
  ];
  for (const [m, de, en] of faelle) {
    assert.equal(N.meter(m), de, String(m));
    assert.equal(mitSprache('en', () => N.meter(m)), en, String(m));
  }
  // Every whole-metre half rounds up, across the whole range below and above 1 km.
  for (let m = 5; m < 1000; m += 10) assert.equal(N.meter(m), `${m + 5} m`);
  for (let m = 1050; m < 100000; m += 100) {
    const z = (m + 50) / 100;
    assert.equal(N.meter(m), `${Math.floor(z / 10)},${z % 10} km`);
  }
});

test('minuten: rounding, hours and the default speed', () => {
  const faelle = [
    // metres, km/h, text
    [5000, 40, '8 min'],
    [40000, 40, '1 h 0 min'],
    [100000, 40, '2 h 30 min'],
    [0, 40, '0 min'],
    [250, 30, '1 min'],         // exactly half a minute
    [250, 0, '1 min'],
    [250, undefined, '1 min'],
    [249, undefined, '0 min'],
    [29750, 30, '1 h 0 min'],   // 59.5 minutes
    [29749, 30, '59 min'],
    [75000, 60, '1 h 15 min'],
    [600000, 100, '6 h 0 min'],
  ];
  for (const [m, kmh, text] of faelle) assert.equal(N.minuten(m, kmh), text, `${m} ${kmh}`);
  assert.equal(mitSprache('en', () => N.minuten(100000, 40)), '2 h 30 min');
  // Whole-metre distances that give an exact half minute round up at the usual speeds.
  for (const kmh of [30, 40, 50, 60, 80, 100, 130]) {
    for (let k = 0; k < 300; k++) {
      const m = (k + 0.5) * kmh * 50 / 3;
      if (!Number.isInteger(m)) continue;
      assert.equal(N.minuten(m, kmh), k + 1 >= 60 ? `${Math.floor((k + 1) / 60)} h ${(k + 1) % 60} min` : `${k + 1} min`, `${m} ${kmh}`);
    }
  }
});

test('zoomNachAbstand: limits and the line between them', () => {
  const faelle = [[400, 15.2], [400.1, 15.2], [5000, 15.2], [30, 17.4], [29.9, 17.4], [0, 17.4], [-10, 17.4], [215, 16.3], [122.5, 16.85]];
  for (const [m, z] of faelle) assert.ok(Math.abs(N.zoomNachAbstand(m) - z) < 1e-12, `${m}: ${N.zoomNachAbstand(m)}`);
  assert.equal(N.zoomNachAbstand(400), 15.2);
  assert.equal(N.zoomNachAbstand(30), 17.4);
  let vorher = Infinity;
  for (let m = 0; m <= 500; m += 0.5) {
    const z = N.zoomNachAbstand(m);
    assert.ok(z <= vorher, String(m));
    vorher = z;
  }
});

test('offroute: spells, the 4000 ms delay and a start time in the future', () => {
  const z = { seit: 0 };
  const schritte = [
    // distance, now, off, seitMs, z.seit afterwards
    [150, 1000, false, 0, 0],
    [151, 1000, false, 0, 1000],
    [400, 4999, false, 3999, 1000],
    [151, 5000, true, 4000, 1000],
    [151, 9000, true, 8000, 1000],
    [150, 9500, false, 0, 0],
    [151, 10000, false, 0, 10000],
    [151, 12000, false, 2000, 10000],
    [20, 13000, false, 0, 0],
    [151, 14000, false, 0, 14000],
    [151, 17999, false, 3999, 14000],
    [151, 18000, true, 4000, 14000],
  ];
  for (const [d, jetzt, off, seitMs, seit] of schritte) {
    assert.deepEqual(N.offroute(z, d, jetzt), { off, seitMs }, `${d} m at ${jetzt}`);
    assert.equal(z.seit, seit, `${d} m at ${jetzt}`);
  }

  // "Ignorieren": the caller moves the start 60 s ahead.
  const ign = { seit: 20000 + 60000 };
  assert.deepEqual(N.offroute(ign, 300, 21000), { off: false, seitMs: -59000 });
  assert.equal(N.offroute(ign, 300, 83999).off, false);
  assert.deepEqual(N.offroute(ign, 300, 84000), { off: true, seitMs: 4000 });
  assert.deepEqual(N.offroute(ign, 100, 85000), { off: false, seitMs: 0 });
  assert.equal(ign.seit, 0);
});

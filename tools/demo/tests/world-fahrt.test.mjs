// The drive of the simulated position source (<build>/world/fahrt.json): along the paved demo
// roads from one town to the other, point after point of the same roads, with a plausible speed
// for every piece, and the very way the demo server routes to the end town.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { lineMetres, metres } from '../world/geo.mjs';
import { startDemoServer } from '../../../tests/lib/demo-server.mjs';
import { worldDir } from './lib/welt.mjs';

const lesen = (name) => JSON.parse(readFileSync(path.join(worldDir, name), 'utf8'));
const fahrt = lesen('fahrt.json');
const { kanten } = lesen('strassen.json');
const gazetteer = lesen('gazetteer.json');
const HOECHSTENS = { autobahn: 120, bundesstrasse: 90, landstrasse: 80, nebenstrasse: 60 };

// Every piece of every road, both ways: "lng,lat|lng,lat" → the road's class.
const stuecke = new Map();
for (const k of kanten) {
  for (let i = 1; i < k.punkte.length; i++) {
    stuecke.set(`${k.punkte[i - 1]}|${k.punkte[i]}`, k.klasse);
    stuecke.set(`${k.punkte[i]}|${k.punkte[i - 1]}`, k.klasse);
  }
}
const stadt = (name) => gazetteer.find((t) => t.name === name);

test('the drive runs from the start town to the end town, the two as the README names them', () => {
  const readme = readFileSync(path.resolve(import.meta.dirname, '../world/README.md'), 'utf8');
  assert.ok(readme.includes(`from **${fahrt.von}** to **${fahrt.nach}**`), 'README names the towns');
  const von = stadt(fahrt.von), nach = stadt(fahrt.nach);
  assert.ok(von && nach, 'both towns are in the gazetteer');
  assert.deepEqual(fahrt.punkte[0], [von.lng, von.lat]);
  assert.deepEqual(fahrt.punkte.at(-1), [nach.lng, nach.lat]);
  // Southern Germany, some way apart as the crow flies.
  for (const t of [von, nach]) assert.ok(t.land === 'DE' && t.lat < 49.8, `${t.name} ${t.lat}`);
  const luftlinie = metres(fahrt.punkte[0], fahrt.punkte.at(-1));
  assert.ok(luftlinie > 15000 && luftlinie < 40000, `${luftlinie} m`);
  assert.ok(Math.abs(lineMetres(fahrt.punkte) - fahrt.laenge_m) < 1, `${fahrt.laenge_m}`);
});

test('each piece of the drive is a piece of a paved road, with a speed that fits the road', () => {
  assert.equal(fahrt.kmh.length, fahrt.punkte.length - 1);
  for (let i = 1; i < fahrt.punkte.length; i++) {
    const klasse = stuecke.get(`${fahrt.punkte[i - 1]}|${fahrt.punkte[i]}`);
    assert.ok(klasse, `piece ${i - 1} (${fahrt.punkte[i - 1]} → ${fahrt.punkte[i]}) is on no road`);
    assert.notEqual(klasse, 'piste', `piece ${i - 1} is an unpaved track`);
    const v = fahrt.kmh[i - 1];
    assert.ok(Number.isFinite(v) && v >= 20 && v <= HOECHSTENS[klasse], `piece ${i - 1}: ${v} km/h on ${klasse}`);
  }
  // Not one speed throughout: slower through towns than between them.
  assert.ok(new Set(fahrt.kmh).size > 1);
  const minuten = fahrt.punkte.slice(1).reduce((s, p, i) => s + metres(fahrt.punkte[i], p) / (fahrt.kmh[i] / 3.6), 0) / 60;
  assert.ok(minuten > 10 && minuten < 60, `${minuten} minutes one way`);
});

test('no point comes twice: the drive never doubles back on itself', () => {
  const gesehen = new Set(fahrt.punkte.map(String));
  assert.equal(gesehen.size, fahrt.punkte.length);
});

// The demo server's router, asked from points along the drive, answers with the rest of the drive.
let demo, token;
before(async () => {
  demo = await startDemoServer({ port: 0 });
  const login = await fetch(`${demo.origin}/wp-json/quarvel/v1/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: 'demo@quarvel.test', password: 'quarvel-demo', geraet: 'Test' }),
  });
  token = (await login.json()).access_token;
});
after(() => demo?.stop());

test("the demo server's route to the end town from any point of the drive is the rest of the drive", async () => {
  const nach = stadt(fahrt.nach);
  const n = fahrt.punkte.length;
  // Points inside roads (a junction's point belongs to several roads alike) and the start town.
  for (const i of [0, 1, Math.floor(n / 3), Math.floor(n / 2) + 1, n - 3]) {
    const [lng, lat] = fahrt.punkte[i];
    const res = await fetch(`${demo.origin}/wp-json/tarnholm-community/v1/route-calculate`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ points: [{ lat, lng }, { lat: nach.lat, lng: nach.lng }], difficulty: 1 }),
    });
    assert.equal(res.status, 200, `route from point ${i}`);
    const route = (await res.json()).points.map((p) => [p.lng, p.lat]);
    assert.deepEqual(route, fahrt.punkte.slice(i), `route from point ${i}`);
  }
});

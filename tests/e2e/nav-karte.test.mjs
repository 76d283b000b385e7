// The route planner and the trip on the real map tab of /app.js in Chromium, against the demo server
// and its world: the sensor driven through DevTools, "Route" on the map, the framed route that the
// next fix does not take away, the search that waits for the first fix of a running watch, and the
// panels' place on a desktop window (readable width, round buttons free, the trip's buttons within
// reach while the hazard sheet is open).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen } from './lib/karte.mjs';
import { karteOeffnen, kamera, standortQuelle, lage, nah, fixOhneBewegung } from './lib/kartentab.mjs';
import { navAnfragen } from './lib/nav.mjs';

const DESKTOP = { width: 1280, height: 800 };
const suite = browserSuite({ timeout: 120_000, contextOptions: { viewport: DESKTOP, deviceScaleFactor: 1, locale: 'de-DE' } });
const demo = demoServerSuite();

const FREIBURG = { lat: 47.9959, lng: 7.85222 };
// Where the car is when the route is already framed: far off the route's frame.
const WEIT = { lat: 47.62, lng: 8.21 };
const ROUTE_INFO = /^Emmendingen, Baden-Württemberg, Deutschland · \d+,\d km · ca\. \d+ min$/;

const info = (page) => page.locator('.nav-blatt .nav-info');
const folgeAn = (page) => page.evaluate(() => document.querySelector('[aria-label="Mein Standort folgen"]').classList.contains('an'));
const ruhig = (page) => page.waitForFunction(() => !qvKarteTest.karte().isMoving());

// The map tab signed in, the camera stored at `c`, the sensor ready (no fix sent yet).
async function karte(c = [7.85, 48.0]) {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(c, 11) } });
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  await page.evaluate(() => qvKarteTest.ruhig());
  return { page, quelle };
}

async function suchen(page, text) {
  await page.locator('.nav-blatt input').fill(text);
  await page.getByRole('button', { name: 'Route suchen', exact: true }).click();
}

// "Route", a fix at Freiburg, a search for Emmendingen; resolves once the framed route is at rest.
async function routeGerahmt(page, quelle) {
  await quelle.fix(FREIBURG);
  await page.getByRole('button', { name: 'Route planen' }).click();
  await suchen(page, 'Emmendingen');
  await info(page).filter({ hasText: ROUTE_INFO }).waitFor();
  await ruhig(page);
}

// The rectangle of an element, and whether two overlap.
const rechteck = (page, sel) => page.locator(sel).first().evaluate((n) => {
  const r = n.getBoundingClientRect();
  return { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width };
});
const ueberlappen = (a, b) => a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;

// Every round map button is the topmost element at its own centre (so it takes a click).
const rundeFrei = (page) => page.evaluate(() => [...document.querySelectorAll('.ortsknopf')].map((k) => {
  const r = k.getBoundingClientRect();
  return [k.textContent, document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === k];
}));

test('a found route stays framed while fixes come in; "◎" brings the camera back to the car, "Los" follows again', async () => {
  const { page, quelle } = await karte();
  const konsole = beobachten(page);
  await routeGerahmt(page, quelle);
  assert.equal(await folgeAn(page), false, 'the follow button no longer shows following');
  const rahmen = await kamera(page);
  const linie = await page.evaluate(() => qvKarteTest.karte().getSource('qv-route').serialize().data.geometry.coordinates);
  const inRahmen = (p) => page.evaluate(([lng, lat]) => qvKarteTest.karte().getBounds().contains([lng, lat]), p);
  assert.ok(await inRahmen(linie[0]) && await inRahmen(linie.at(-1)), 'the route is framed');
  // The sheet stands beside the route on a wide window: no point of the line lies under it.
  assert.equal(await page.evaluate((pts) => {
    const k = qvKarteTest.karte();
    const f = k.getContainer().getBoundingClientRect();
    const b = document.querySelector('.nav-blatt').getBoundingClientRect();
    return pts.filter((p) => {
      const { x, y } = k.project(p);
      return f.left + x >= b.left && f.left + x <= b.right && f.top + y >= b.top && f.top + y <= b.bottom;
    }).length;
  }, linie), 0, 'no route point under the sheet');

  // The car drives on, far from the route's frame: the camera stays; no "Zentrieren" either.
  await fixOhneBewegung(page, quelle, WEIT, 'the camera stayed on the route');
  await fixOhneBewegung(page, quelle, { lat: WEIT.lat + 0.001, lng: WEIT.lng }, 'the camera stayed on the route');
  assert.equal(await page.locator('.zentrieren-unten:not([hidden])').count(), 0);
  await keepScreen(page, 'nav-karte-route-gerahmt-1280');
  await page.setViewportSize({ width: 900, height: 700 });
  await page.evaluate(() => qvKarteTest.ruhig());
  await keepScreen(page, 'nav-karte-route-gerahmt-900');
  await page.setViewportSize(DESKTOP);
  await ruhig(page);
  assert.ok(nah(rahmen.c[0], (await kamera(page)).c[0], 1e-6), 'a resize keeps the frame');

  // "◎" goes to the car and follows again; the next fix moves the camera.
  const zumAuto = page.evaluate((p) => qvKarteTest.naechstesMoveend(p), [WEIT.lng, WEIT.lat + 0.001]);
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  const k = await zumAuto;
  assert.ok(k.z >= 15, JSON.stringify(k));
  assert.equal(await folgeAn(page), true);
  const weiter = page.evaluate((p) => qvKarteTest.naechstesMoveend(p), [WEIT.lng, WEIT.lat + 0.002]);
  await quelle.fix({ lat: WEIT.lat + 0.002, lng: WEIT.lng });
  await weiter;

  // A new route holds the camera again; "Los" follows: the trip's camera goes to the car.
  await quelle.fix(FREIBURG);
  await suchen(page, 'Emmendingen');
  await info(page).filter({ hasText: ROUTE_INFO }).waitFor();
  await ruhig(page);
  assert.equal(await folgeAn(page), false);
  const zurFahrt = page.evaluate((p) => qvKarteTest.naechstesMoveend(p), [FREIBURG.lng, FREIBURG.lat]);
  await page.getByRole('button', { name: 'Los', exact: true }).click();
  await zurFahrt;
  assert.equal(await folgeAn(page), true);
  assert.equal(await page.evaluate(() => QvNav.laeuft()), true);
  await page.getByRole('button', { name: 'Beenden', exact: true }).click();
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('without a watch the planner asks for "◎"; a search before the first fix waits for it and then runs', async () => {
  const { page, quelle } = await karte();
  const konsole = beobachten(page);
  // "Route" starts the watch, "◎" ends it again before any fix: the planner asks for the position.
  await page.getByRole('button', { name: 'Route planen' }).click();
  assert.equal(await folgeAn(page), true);
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  assert.equal(await folgeAn(page), false);
  await suchen(page, 'Emmendingen');
  await info(page).filter({ hasText: /^Ich brauche deinen Standort\. Tippe zuerst auf ◎\.$/ }).waitFor();

  // With the watch running and no fix yet, the search waits. A newer search takes over from the
  // waiting one: only it goes out when the fix comes.
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  await suchen(page, 'Titisee');
  await info(page).filter({ hasText: /^Warte auf deinen Standort …$/ }).waitFor();
  await suchen(page, 'Emmendingen');
  await info(page).filter({ hasText: /^Warte auf deinen Standort …$/ }).waitFor();
  assert.deepEqual(await navAnfragen(demo), []);
  await quelle.fix(FREIBURG);
  await info(page).filter({ hasText: ROUTE_INFO }).waitFor();
  const anfragen = await navAnfragen(demo);
  assert.deepEqual(anfragen.map(([name, body]) => [name, name === 'geocode' ? body.query : body.points[0]]),
    [['geocode', 'Emmendingen'], ['route-calculate', FREIBURG]]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

for (const fenster of [DESKTOP, { width: 900, height: 600 }]) {
  test(`the panels at ${fenster.width} × ${fenster.height}: readable width anchored left, round buttons free, the trip's buttons reachable under the hazard sheet`, async () => {
    const { page, quelle } = await karte();
    await page.setViewportSize(fenster);
    await routeGerahmt(page, quelle);

    const blatt = await rechteck(page, '.nav-blatt');
    assert.equal(blatt.l, 12);
    assert.ok(blatt.w >= 420 && blatt.w <= 480, `sheet width ${blatt.w}`);
    assert.deepEqual(await rundeFrei(page), [['Zoom auto', true], ['Route', true], ['◎', true], ['Online', true]]);

    await page.getByRole('button', { name: 'Los', exact: true }).click();
    await page.locator('.nav-hud').waitFor();
    await page.getByRole('button', { name: 'Melden', exact: true }).click();
    await page.locator('.nav-melden').waitFor();
    const hud = await rechteck(page, '.nav-hud');
    const melden = await rechteck(page, '.nav-melden');
    const leiste = await rechteck(page, '.nav-leiste');
    assert.equal(hud.l, 12);
    assert.ok(hud.w >= 420 && hud.w <= 480, `panel width ${hud.w}`);
    assert.ok(melden.w >= 420 && melden.w <= 480, `hazard sheet width ${melden.w}`);
    assert.ok(!ueberlappen(melden, leiste), 'the hazard sheet leaves the button row free');
    assert.ok(!ueberlappen(melden, hud), 'the hazard sheet leaves the guidance panel free');
    assert.deepEqual(await rundeFrei(page), [['Zoom auto', true], ['Route', true], ['◎', true], ['Online', true]]);
    await keepScreen(page, `nav-karte-fahrt-melden-${fenster.width}`);

    // Both buttons of the row take real clicks while the sheet is open: "Melden" closes it again,
    // "Beenden" ends the trip.
    await page.getByRole('button', { name: 'Melden', exact: true }).click();
    assert.equal(await page.locator('.nav-melden').count(), 0);
    await page.getByRole('button', { name: 'Melden', exact: true }).click();
    await page.getByRole('button', { name: 'Beenden', exact: true }).click();
    assert.equal(await page.evaluate(() => QvNav.laeuft()), false);
    assert.equal(await page.locator('.nav-hud, .nav-leiste, .nav-melden').count(), 0);
  });
}

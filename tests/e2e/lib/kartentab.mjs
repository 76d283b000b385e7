// Helpers for the tests of the map tab and its pins: the app's own maps watched from the page (each
// map the app creates is recorded as it is made), the app opened signed in on the map tab, the
// position sensor driven through Chromium's DevTools protocol, and the pin tile requests the demo
// server saw.
import assert from 'node:assert/strict';
import { mitSpeicher } from './speicher.mjs';
import { angemeldet } from './mitglied.mjs';
import { anfragen } from '../../lib/sitzung.mjs';

export const KACHELN = '/wp-json/qvp-poi/v1/pois/kacheln';

// Runs in the page before any script: every map the app creates is kept in window.__karten, and
// window.qvKarteTest offers waits on the current one.
function kartenMitschnitt() {
  window.__karten = [];
  let echt;
  Object.defineProperty(window, 'maplibregl', {
    configurable: true,
    get: () => echt,
    set(v) {
      echt = v;
      const Map = v.Map;
      v.Map = class extends Map {
        constructor(o) {
          super(o);
          this.once('load', () => { this._qvGeladen = true; });
          window.__karten.push(this);
        }
      };
    },
  });
  // A wait in the page that does not end within two minutes fails instead of hanging the test.
  const befristet = (was, p) => Promise.race([p, new Promise((_, nein) => setTimeout(() => nein(new Error(`map: no ${was} within 120 s`)), 120000))]);
  window.qvKarteTest = {
    karte: () => window.__karten[window.__karten.length - 1],
    // Resolves once the current map has loaded and is idle, with its last frame on screen.
    ruhig() {
      const k = window.qvKarteTest.karte();
      return befristet('idle', (async () => {
        if (!k._qvGeladen) await new Promise((r) => k.once('load', r));
        if (!k.loaded() || k.isMoving()) await new Promise((r) => k.once('idle', r));
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      })());
    },
    // Resolves with the camera once the next move of the current map has ended; with `bei`
    // ([lng, lat]) once a move has ended there (a move cut short by the next one ends elsewhere).
    naechstesMoveend(bei) {
      const k = window.qvKarteTest.karte();
      return befristet('moveend', new Promise((r) => {
        const ende = () => {
          const c = k.getCenter();
          if (bei && (Math.abs(c.lng - bei[0]) > 1e-7 || Math.abs(c.lat - bei[1]) > 1e-7)) k.once('moveend', ende);
          else r({ c: c.toArray(), z: k.getZoom() });
        };
        k.once('moveend', ende);
      }));
    },
  };
}

export async function kartenBeobachten(context) {
  await context.addInitScript(kartenMitschnitt);
}

// The platform's online flag of a page, set through DevTools. Chromium reads it from the machine's
// network interfaces, and a test's own network namespace has loopback only, so the page would start
// offline. An emulated link (a latency of a microsecond) makes it online; offline fires the page's
// "offline" event and online its "online" event, as the platform does.
const netze = new WeakMap();
export function netz(page) {
  return netze.get(page);
}

async function netzAnbinden(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const setzen = (offline) => cdp.send('Network.emulateNetworkConditions', {
    offline, latency: offline ? 0 : 0.001, downloadThroughput: -1, uploadThroughput: -1,
  });
  netze.set(page, { an: () => setzen(false), aus: () => setzen(true) });
  await setzen(false);
}

// A new page of the app, online, at `url`.
export async function appSeite(context, url) {
  const page = await context.newPage();
  await netzAnbinden(context, page);
  await page.goto(url);
  return page;
}

// The app signed in at the demo server on the map tab with extra raw storage entries; resolves
// once the page has made its map.
export async function karteOeffnen(suite, demo, { speicher = {}, tab = 'karte' } = {}) {
  await kartenBeobachten(suite.context);
  await mitSpeicher(suite.context, { ...(await angemeldet(demo, { tab })), ...speicher });
  const page = await appSeite(suite.context, suite.server.url('/'));
  if (tab === 'karte') await page.waitForFunction(() => window.__karten.length > 0);
  return page;
}

// The current map's camera, rounded so that tests compare plain numbers.
export function kamera(page) {
  return page.evaluate(() => {
    const k = qvKarteTest.karte();
    return { c: k.getCenter().toArray(), z: k.getZoom() };
  });
}

// A sensor that reports positions: permission granted for the page's origin, fixes sent through the
// DevTools protocol (which, unlike the plain override, carries speed and heading).
export async function standortQuelle(context, page, origin) {
  await context.grantPermissions(['geolocation'], { origin });
  const cdp = await context.newCDPSession(page);
  return {
    fix: ({ lat, lng, speed, heading }) => cdp.send('Emulation.setGeolocationOverride', {
      latitude: lat, longitude: lng, accuracy: 5,
      ...(speed === undefined ? {} : { speed }), ...(heading === undefined ? {} : { heading }),
    }),
  };
}

// The pin tile requests the demo server saw, as keys "z/x/y", in the order of its log.
export async function kachelAnfragen(demo) {
  return (await anfragen(demo)).filter((a) => a.path === KACHELN).map((a) => {
    const q = new URLSearchParams(a.query);
    return `${q.get('z')}/${q.get('x')}/${q.get('y')}`;
  });
}

// A user's drag across the map, through the mouse.
export async function ziehen(page) {
  await page.mouse.move(400, 300);
  await page.mouse.down();
  await page.mouse.move(440, 320, { steps: 5 });
  await page.mouse.move(480, 340, { steps: 5 });
  await page.mouse.up();
}

// Sends a fix and resolves with the camera once the move it causes has ended.
export async function fixMitBewegung(page, quelle, fix) {
  const bewegt = page.evaluate((bei) => qvKarteTest.naechstesMoveend(bei), [fix.lng, fix.lat]);
  await quelle.fix(fix);
  return bewegt;
}

// Sends a fix that must not move the camera: a hint is put up first and the fix clears it; the
// camera is compared at rest before and after (a drag ends with a glide of its own).
export async function fixOhneBewegung(page, quelle, fix, was = 'the camera stayed') {
  const ruhig = () => page.waitForFunction(() => !qvKarteTest.karte().isMoving());
  await ruhig();
  const vorher = await kamera(page);
  await page.evaluate(() => {
    const h = document.querySelector('.kartenhinweis');
    h.textContent = 'wartet';
    h.hidden = false;
  });
  await quelle.fix(fix);
  await page.waitForFunction(() => document.querySelector('.kartenhinweis').hidden);
  await ruhig();
  assert.deepEqual(await kamera(page), vorher, was);
}

// A stored camera as the settings hold it; coordinates close enough to count as the same; the hint shown.
export const lage = (c, z) => JSON.stringify({ c, z });
export const nah = (a, b, eps = 1e-6) => Math.abs(a - b) < eps;
export const hinweisText = (page) => page.evaluate(() => {
  const h = document.querySelector('.kartenhinweis');
  return h && !h.hidden ? h.textContent : '';
});

// The centre [lng, lat] of tile x/y at level z: an 800 × 600 view at map zoom z + 2 sees only that tile.
export function kachelMitte(z, x, y) {
  const n = 2 ** z;
  const lat = (Math.atan(Math.sinh(Math.PI * (1 - (2 * (y + 0.5)) / n))) * 180) / Math.PI;
  return [((x + 0.5) / n) * 360 - 180, lat];
}

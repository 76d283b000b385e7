// The navigation screens in the real frame page of the asset server: a member signed in at the demo
// server, a real MapLibre map in the view area, the REST client of www/app/api.js, position fixes
// set by the test (the map follows them only when the test sets __nav.folgt), and recording stubs
// at the platform's edge (speech, audio, screen wake lock, the shell's message handler, the online
// flag). Time is the page clock: paused once the map has loaded, moved by the test.
import { appInnen } from './innen.mjs';
import { bibliothekenGeladen } from './harness.mjs';
import { angemeldet } from './mitglied.mjs';
import { waitFor } from '../../lib/warten.mjs';
import { TC } from '../../lib/sitzung.mjs';

// Runs in the page before its scripts: the stubs, recording into window.__nav.
function stubs({ shell }) {
  const log = { gesagt: [], toene: [], wake: [], shell: [], pausen: [], api: [], pos: null, folgt: false };
  window.__nav = log;
  window.SpeechSynthesisUtterance = class {
    constructor(text) { this.text = text; this.lang = ''; }
  };
  Object.defineProperty(window, 'speechSynthesis', {
    configurable: true,
    value: {
      speak: (u) => log.gesagt.push({ text: u.text, lang: u.lang }),
      cancel: () => log.gesagt.push({ cancel: true }),
    },
  });
  window.AudioContext = class {
    constructor() {
      this.destination = {};
      this.ton = { frequenz: null, gain: null, start: null, stop: null, zu: null };
      log.toene.push(this.ton);
    }
    createOscillator() {
      const t = this.ton;
      return { frequency: { set value(v) { t.frequenz = v; } }, connect() {}, start() { t.start = Date.now(); }, stop() { t.stop = Date.now(); } };
    }
    createGain() {
      const t = this.ton;
      return { gain: { set value(v) { t.gain = v; } }, connect() {} };
    }
    close() { this.ton.zu = Date.now(); return Promise.resolve(); }
  };
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: { request: async (art) => { log.wake.push(art); return { release: async () => { log.wake.push('release'); } }; } },
  });
  // The online flag: a loopback-only test machine counts as offline, so the test sets the flag and
  // raises the platform's events itself.
  let online = true;
  Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => online });
  log.netz = (an) => {
    online = an;
    window.dispatchEvent(new Event(an ? 'online' : 'offline'));
  };
  if (shell) window.webkit = { messageHandlers: { qvFahrt: { postMessage: (m) => log.shell.push(m) } } };
}

// Runs in the page: a map filling the view area, the navigation context over it as window.__ctx.
async function karteBauen({ stil }) {
  const ansicht = document.getElementById('ansicht');
  ansicht.replaceChildren();
  const box = document.createElement('div');
  box.style.cssText = 'position:absolute;inset:0';
  ansicht.append(box);
  const karte = new maplibregl.Map({
    container: box, style: stil, center: [7.85, 48.0], zoom: 11, attributionControl: false, fadeDuration: 0,
    preserveDrawingBuffer: true,
  });
  await new Promise((r) => karte.once('load', r));
  const log = window.__nav;
  window.__ctx = {
    karte, ansicht,
    // The real REST client; the names of the endpoints asked are noted as the calls are made.
    api: (url, o) => { log.api.push(url.slice(url.lastIndexOf('/') + 1)); return window.qvInnen.api(url, o); },
    position: () => log.pos || undefined,
    folgt: () => log.folgt,
    pauseFolgen: (f) => log.pausen.push(f),
  };
}

const GRUND = { version: 8, sources: {}, layers: [{ id: 'grund', type: 'background', paint: { 'background-color': '#f2efe9' } }] };

// Raster tiles of the demo world from the demo server's tile port, for screenshots.
export function rasterStil(demo) {
  return {
    version: 8,
    sources: { osm: { type: 'raster', tiles: [`${demo.tileOrigin}/{z}/{x}/{y}.png`], tileSize: 256, maxzoom: 19 } },
    layers: [{ id: 'osm', type: 'raster', source: 'osm' }],
  };
}

// The platform's online flag with its event: netz(page, false) goes offline, netz(page, true) back.
export const netz = (page, an) => page.evaluate((a) => window.__nav.netz(a), an);

// Installs the stubs (shell: whether the shell's qvFahrt handler exists) and the page clock on a
// fresh page of `context`, opens the frame page, signs the member in, and builds map and context.
export async function navSeite(context, server, demo, { shell = true, stil = GRUND, speicher = {} } = {}) {
  await context.addInitScript(stubs, { shell });
  const page = await context.newPage();
  await page.clock.install();
  await page.goto(server.url('/index.html'));
  await bibliothekenGeladen(page);
  await anmelden(page, demo, speicher);
  await page.evaluate(await appInnen(['api.js']));
  await page.evaluate(karteBauen, { stil });
  await anhalten(page);
  return page;
}

// Pauses the running page clock a second ahead of the page's time. The clock goes on until the
// pause arrives, which on a busy machine can take longer than that second: then it aims again,
// further ahead.
export async function anhalten(page) {
  for (let vorsprung = 1000; ; vorsprung *= 4) {
    try {
      return await page.clock.pauseAt(await page.evaluate((v) => Date.now() + v, vorsprung));
    } catch (e) {
      if (!/fast-forward to the past/.test(e.message) || vorsprung > 60_000) throw e;
    }
  }
}

// After a reload: the member's tokens are stored already; map and context anew.
export async function neuAufbauen(page, stil = GRUND) {
  await bibliothekenGeladen(page);
  await page.evaluate(await appInnen(['api.js']));
  await page.evaluate(karteBauen, { stil });
}

async function anmelden(page, demo, speicher) {
  const eintraege = await angemeldet(demo, { tab: 'karte' });
  // The access token stays valid for the page clock's whole run; renewal is the REST client's own matter.
  const tok = JSON.parse(eintraege.qv_tok);
  eintraege.qv_tok = JSON.stringify({ ...tok, bis: Date.now() + 24 * 3600 * 1000 });
  await page.evaluate((e) => { for (const [k, v] of Object.entries(e)) localStorage.setItem(k, v); }, { ...eintraege, ...speicher });
}

export const oeffnen = (page) => page.evaluate(() => QvNav.oeffnen(window.__ctx));

// Presses the visible button with this text in the view area.
export async function tippe(page, text) {
  const ok = await page.evaluate((t) => {
    const b = [...document.querySelectorAll('#ansicht button')].find((n) => n.textContent === t && !n.hidden);
    if (b) b.click();
    return Boolean(b);
  }, text);
  if (!ok) throw new Error(`no button "${text}"`);
}

// Types into the planner's field and presses "Route suchen" (or its English label).
export async function suche(page, text, knopf = 'Route suchen') {
  await page.evaluate((t) => { document.querySelector('.nav-blatt input').value = t; }, text);
  await tippe(page, knopf);
}

export const info = (page) => page.evaluate(() => document.querySelector('.nav-blatt .nav-info')?.textContent ?? null);

// Waits until the info line holds a text that `passt` accepts; returns it.
export async function infoBis(page, passt, was) {
  let t;
  await waitFor(async () => passt((t = await info(page))), was);
  return t;
}

// One fix and one second of page time (one guidance tick).
export async function schritt(page, pos, ms = 1000) {
  await page.evaluate((p) => { window.__nav.pos = p; }, pos);
  await page.clock.runFor(ms);
}

// What the guidance panel shows: [arrow, distance, title, remaining] or null.
export const anzeige = (page) => page.evaluate(() => {
  const h = document.querySelector('.nav-hud');
  return h && [h.querySelector('.nav-pfeil').textContent, ...[...h.querySelectorAll('.nav-text > *')].map((n) => n.textContent)];
});

// The speech log: spoken texts, with "—" for each cancel.
export const sprache = (page) => page.evaluate(() => window.__nav.gesagt.map((g) => (g.cancel ? '—' : g.text)));

// The recording stubs' logs.
export const protokoll = (page) => page.evaluate(() => {
  const { gesagt, toene, wake, shell, pausen } = window.__nav;
  return { gesagt, toene, wake, shell, pausen };
});

// Route lines and sources of the map.
export const linie = (page) => page.evaluate(() => {
  const k = window.__ctx.karte;
  const ids = k.getStyle().layers.map((l) => l.id);
  const q = k.getSource('qv-route');
  return {
    ebenen: ids.filter((id) => id.startsWith('qv-')),
    oben: ids.slice(-2),
    punkte: q ? q.serialize().data.geometry.coordinates.length : null,
    rand: k.getLayer('qv-route-rand') ? k.getPaintProperty('qv-route-rand', 'line-color') : null,
  };
});

// Requests of the page to the navigation endpoints, in order: [name, body].
export async function navAnfragen(demo) {
  return (await demo.log())
    .filter((a) => a.method === 'POST' && a.path.startsWith(TC))
    .map((a) => [a.path.slice(TC.length), JSON.parse(a.body)]);
}

// Points of a planted route: north from `start` for `laenge` metres every `abstand` metres, then
// optionally `danach` metres east. As {lat, lng} records.
const R = 6371000;
export function geradeRoute(start, laenge, { abstand = 10, danach = 0 } = {}) {
  const pts = [];
  const grad = (m) => (m / R) * 180 / Math.PI;
  for (let d = 0; d < laenge; d += abstand) pts.push({ lat: start.lat + grad(d), lng: start.lng });
  pts.push({ lat: start.lat + grad(laenge), lng: start.lng });
  const ende = pts[pts.length - 1];
  for (let d = abstand; d <= danach; d += abstand) {
    pts.push({ lat: ende.lat, lng: ende.lng + grad(d) / Math.cos(ende.lat * Math.PI / 180) });
  }
  return pts;
}

// A position `ost` metres east of `p`.
export function ostVon(p, ost) {
  return { lat: p.lat, lng: p.lng + ((ost / R) * 180 / Math.PI) / Math.cos(p.lat * Math.PI / 180) };
}

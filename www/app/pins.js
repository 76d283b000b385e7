// Pin layer: the community's places on the map tab's map. The server hands them out by square tiles
// two levels coarser than the map; every answer is appended to one GeoJSON collection, the two symbol
// layers show the features of the current tile level, the symbol images are drawn from KarteIcons
// when the map first asks for them, and the last 4000 features are kept for the next start.
import { rahmen, el, alsText } from './rahmen.js';
import { sp } from './speicher.js';
import { api, BASE } from './api.js';
import { zeige } from './wege.js';
import { hinweis } from './kartenhinweis.js';
import { kachelStufe, kachelSchluessel } from './kacheln.js';

// How many features the stored copy keeps, the most recent ones.
const CACHE_GROESSE = 4000;

// Pop-up labels of the place types.
export const ART = {
  stellplatz: 'Stellplatz', wasser: 'Wasser', tankstelle: 'Tankstelle', entsorgung: 'Entsorgung',
  dusche: 'Dusche', waesche: 'Waschplatz', workshop: 'Werkstatt', parts: 'Ersatzteile', spot: 'Spot',
  trail: 'Piste', offroad: 'Offroad', event: 'Treffen', treffpunkt: 'Treffpunkt', sehenswert: 'Sehenswert',
  nature_view: 'Aussicht', lostplace: 'Lost Place', faehre: 'Fähre',
};

const leer = () => ({ type: 'FeatureCollection', features: [] });

// Everything received while the view lives, and the tile keys "{z}/{x}/{y}" asked for and not failed.
// Each build of the map view replaces both (pinsNeu); a call of kachelnLaden keeps the ones it started with.
let punkteDaten = leer();
let geladen = new Set();

export function punkte() {
  return punkteDaten;
}

// ---- Reading what others hand us -------------------------------------------------------------

const istZahl = (v) => typeof v === 'number' && Number.isFinite(v);
const istOrt = (lat, lng) => istZahl(lat) && istZahl(lng) && Math.abs(lat) <= 90 && Math.abs(lng) <= 180;
const istAnzahl = (v) => Number.isSafeInteger(v) && v >= 1;

function istFeature(f) {
  if (!f || typeof f !== 'object') return false;
  const g = f.geometry;
  const p = f.properties;
  return f.type === 'Feature' && g && g.type === 'Point' && Array.isArray(g.coordinates) && g.coordinates.length === 2
    && istOrt(g.coordinates[1], g.coordinates[0]) && p && typeof p === 'object'
    && istAnzahl(p.n) && Number.isInteger(p.z) && p.z >= 0 && p.z <= 18;
}

// The stored collection, or an empty one when it is missing or not a feature collection; stored
// features that are not pin features are dropped.
function ausCache() {
  const c = sp('pins_cache');
  if (!c || typeof c !== 'object' || c.type !== 'FeatureCollection' || !Array.isArray(c.features)) return leer();
  return { type: 'FeatureCollection', features: c.features.filter(istFeature) };
}

// Starts a new view's pin state: the stored pins and no tile asked for yet.
export function pinsNeu() {
  punkteDaten = ausCache();
  geladen = new Set();
}

// Ends the pin loading of a map that is going away: answers still under way are dropped, also a refusal.
export function pinsStopp() {
  punkteDaten = leer();
  geladen = new Set();
}

// Forgets which tiles were asked for, so that the next kachelnLaden asks again (the network is back).
export function geladenLeeren() {
  geladen = new Set();
}

// The features of one tile answer at tile level z, appended to `ziel`. Entries that are not lists of
// the agreed shape, or whose coordinates are not numbers on the globe, are skipped.
export function antwortLesen(antwort, z, ziel) {
  const liste = (v) => (Array.isArray(v) ? v : []);
  const a = antwort && typeof antwort === 'object' ? antwort : {};
  for (const e of liste(a.p)) {
    if (!Array.isArray(e) || e.length < 3 || e.length > 5 || !istOrt(e[1], e[2])) continue;
    const properties = { id: e[0], n: 1, z };
    if (typeof e[3] === 'string' && e[3] !== '') properties.art = e[3];
    properties.name = alsText(e[4]);
    ziel.push({ type: 'Feature', geometry: { type: 'Point', coordinates: [e[2], e[1]] }, properties });
  }
  for (const e of liste(a.b)) {
    if (!Array.isArray(e) || e.length < 3 || e.length > 4 || !istOrt(e[0], e[1]) || !istAnzahl(e[2])) continue;
    ziel.push({
      type: 'Feature',
      geometry: { type: 'Point', coordinates: [e[1], e[0]] },
      properties: { n: e[2], z, g: buendelGruppe(e[3]) },
    });
  }
}

// ---- Tiles -----------------------------------------------------------------------------------

// Shows only the features of tile level z in both layers.
export function stufeZeigen(z, karte = rahmen.karte) {
  try {
    if (!karte || !karte.getLayer('buendel')) return;
    karte.setFilter('buendel', ['all', ['==', ['get', 'z'], z], ['>', ['get', 'n'], 1]]);
    karte.setFilter('punkt', ['all', ['==', ['get', 'z'], z], ['<=', ['get', 'n'], 1]]);
  } catch {
    // A map being torn down keeps whatever filter it had.
  }
}

// Asks the server for the tiles of the visible map that were not asked for yet. Once every request of
// this call has ended, the source shows the whole collection and the stored copy is renewed, if
// anything arrived and the map is still the current one.
export function kachelnLaden() {
  const karte = rahmen.karte;
  if (!karte) return Promise.resolve();
  const z = kachelStufe(karte.getZoom());
  const b = karte.getBounds();
  stufeZeigen(z, karte);
  const alle = kachelSchluessel(z, b.getWest(), b.getSouth(), b.getEast(), b.getNorth()) || [];
  const daten = punkteDaten;
  const angefragt = geladen;
  let neu = false;
  let abgemeldet = false;
  const anfragen = alle.filter((k) => !angefragt.has(k)).map(async (k) => {
    angefragt.add(k);
    const [, x, y] = k.split('/');
    try {
      const antwort = await api(`${BASE}qvp-poi/v1/pois/kacheln?z=${z}&x=${x}&y=${y}`);
      antwortLesen(antwort, z, daten.features);
      neu = true;
    } catch (e) {
      angefragt.delete(k);
      if (e && (e.message === 'abgemeldet' || e.status === 401)) abgemeldet = true;
      else if (rahmen.karte === karte && daten === punkteDaten) hinweis('Pins nicht erreichbar. Eventuell kein Netz.');
    }
  });
  if (!anfragen.length) return Promise.resolve();
  return Promise.all(anfragen).then(() => {
    // One sign-in screen for the call, not one per refused tile.
    if (rahmen.karte !== karte || daten !== punkteDaten) return;
    if (abgemeldet) zeige('login');
    if (!neu) return;
    const quelle = karte.getSource('pins');
    if (!quelle) return;
    quelle.setData(daten);
    sp('pins_cache', { type: 'FeatureCollection', features: daten.features.slice(-CACHE_GROESSE) });
  });
}

// ---- Symbols ---------------------------------------------------------------------------------

// The group of a cluster from its counts by type: the group whose running total first rose highest.
export function buendelGruppe(arten) {
  const icons = globalThis.KarteIcons;
  if (!icons || !arten || typeof arten !== 'object') return 'sonstiges';
  const summe = {};
  let beste = 'sonstiges';
  let besteSumme = 0;
  for (const [art, wert] of Object.entries(arten)) {
    const g = icons.gruppe(art);
    const n = wert === '' || wert === null ? 0 : Number(wert);
    summe[g] = (summe[g] || 0) + (Number.isFinite(n) ? n : 0);
    if (summe[g] > besteSumme) {
      besteSumme = summe[g];
      beste = g;
    }
  }
  return beste;
}

// The bitmap of a symbol image name ("c-{group}-{count}" or "p-{type}"), drawn at pixel ratio 2 from
// the generator's SVG through an image and a canvas. An image that does not load calls nothing.
export function bildBauen(id, fertig) {
  const icons = globalThis.KarteIcons;
  if (!icons) return;
  let svg;
  if (id.startsWith('c-')) {
    const teile = id.split('-');
    svg = icons.cluster(teile[1], Number(teile[2]));
  } else {
    svg = icons.marker(id.slice(2));
  }
  const breite = /\bwidth="(\d+)"/.exec(svg);
  const hoehe = /\bheight="(\d+)"/.exec(svg);
  const w = breite ? Number(breite[1]) : 36;
  const h = hoehe ? Number(hoehe[1]) : 42;
  const d = 2;
  const bild = new Image();
  bild.onload = () => {
    const leinwand = document.createElement('canvas');
    leinwand.width = w * d;
    leinwand.height = h * d;
    const ctx = leinwand.getContext('2d');
    ctx.drawImage(bild, 0, 0, w * d, h * d);
    const pixel = ctx.getImageData(0, 0, w * d, h * d);
    fertig({ width: w * d, height: h * d, data: new Uint8Array(pixel.data.buffer) });
  };
  bild.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
}

// ---- Install on a new map --------------------------------------------------------------------

const BUENDEL = {
  id: 'buendel',
  type: 'symbol',
  source: 'pins',
  filter: ['>', ['get', 'n'], 1],
  layout: {
    'icon-image': ['concat', 'c-', ['coalesce', ['get', 'g'], 'sonstiges'], '-', ['to-string', ['get', 'n']]],
    'icon-allow-overlap': true,
    'icon-ignore-placement': true,
  },
};

const PUNKT = {
  id: 'punkt',
  type: 'symbol',
  source: 'pins',
  filter: ['<=', ['get', 'n'], 1],
  layout: {
    'icon-anchor': 'bottom',
    'icon-image': ['concat', 'p-', ['to-string', ['coalesce', ['get', 'art'], 'x']]],
    'icon-allow-overlap': true,
    'icon-ignore-placement': true,
  },
};

function ortPopup(karte, e) {
  const f = e.features && e.features[0];
  if (!f) return;
  const { name, art } = f.properties;
  const inhalt = el('div', {}, [
    el('b', { text: typeof name === 'string' && name !== '' ? name : 'Ort' }),
    art ? el('div', { text: Object.hasOwn(ART, art) ? ART[art] : String(art) }) : null,
  ]);
  new maplibregl.Popup({ closeButton: false }).setLngLat(f.geometry.coordinates).setDOMContent(inhalt).addTo(karte);
}

function buendelZoom(karte, e) {
  const f = e.features && e.features[0];
  if (!f) return;
  karte.easeTo({ center: f.geometry.coordinates, zoom: Math.min(18, karte.getZoom() + 2.5) });
}

// Adds the pin source with the stored pins, the image handler, both layers and their clicks to a map
// whose style has loaded, and asks for the visible tiles.
export function pinsEinbauen(karte) {
  karte.addSource('pins', { type: 'geojson', data: punkteDaten });
  // Each name is drawn once per map, however often the renderer asks before the bitmap is ready.
  const inArbeit = new Set();
  karte.on('styleimagemissing', (e) => {
    const id = e.id;
    if (typeof id !== 'string' || !(id.startsWith('c-') || id.startsWith('p-'))) return;
    if (karte.hasImage(id) || inArbeit.has(id)) return;
    inArbeit.add(id);
    bildBauen(id, (bild) => {
      try {
        if (!karte.hasImage(id)) karte.addImage(id, bild, { pixelRatio: 2 });
      } catch {
        // The map was removed meanwhile.
      }
    });
  });
  karte.addLayer(BUENDEL);
  karte.addLayer(PUNKT);
  stufeZeigen(kachelStufe(karte.getZoom()), karte);
  karte.on('click', 'punkt', (e) => ortPopup(karte, e));
  karte.on('click', 'buendel', (e) => buendelZoom(karte, e));
  kachelnLaden();
}

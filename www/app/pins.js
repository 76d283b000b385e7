// Pin layer: the community's places on the map tab's map. The server hands them out by square tiles
// two levels coarser than the map; every answer is appended to one GeoJSON collection, the two symbol
// layers show the features of the current tile level, the symbol images are drawn from KarteIcons
// before the data that needs them reaches the map, and the last 4000 features are kept for the next start.
import { rahmen, el, alsText, sitzungBeendet } from './rahmen.js';
import { sp } from './einstellungen.js';
import { api, BASE } from './api.js';
import { hinweis } from './kartenhinweis.js';
import { kachelStufe, kachelSchluessel } from './kacheln.js';
import { istAbgewiesen } from './netz.js';
import { kartenBibliothek, symbole } from './bibliotheken.js';
import { gruppe } from '../karte-icons/ortsarten.js';
import { artZeile } from './artzeile.js';

// How many features the stored copy keeps, the most recent ones.
const CACHE_GROESSE = 4000;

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
function antwortLesen(antwort, z, ziel) {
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
function stufeZeigen(z, karte = rahmen.karte) {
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
      if (istAbgewiesen(e)) abgemeldet = true;
      else if (rahmen.karte === karte && daten === punkteDaten) hinweis('Pins nicht erreichbar. Eventuell kein Netz.', 'netz');
    }
  });
  if (!anfragen.length) return Promise.resolve();
  return Promise.all(anfragen).then(() => {
    // One sign-in screen for the call, not one per refused tile.
    if (rahmen.karte !== karte || daten !== punkteDaten) return;
    if (abgemeldet) sitzungBeendet();
    if (!neu) return;
    if (!karte.getSource('pins')) return;
    sp('pins_cache', { type: 'FeatureCollection', features: daten.features.slice(-CACHE_GROESSE) });
    return zeigen(karte, daten);
  });
}

// ---- Symbols ---------------------------------------------------------------------------------

// The group of a cluster from its counts by type: the group whose running total first rose highest.
export function buendelGruppe(arten) {
  if (!arten || typeof arten !== 'object') return 'sonstiges';
  const summe = {};
  let beste = 'sonstiges';
  let besteSumme = 0;
  for (const [art, wert] of Object.entries(arten)) {
    const g = gruppe(art);
    const n = wert === '' || wert === null ? 0 : Number(wert);
    summe[g] = (summe[g] || 0) + (Number.isFinite(n) ? n : 0);
    if (summe[g] > besteSumme) {
      besteSumme = summe[g];
      beste = g;
    }
  }
  return beste;
}

// The SVG of a symbol image name ("c-{group}-{count}" or "p-{type}") from the generator.
function svgVon(icons, id) {
  if (id.startsWith('c-')) {
    const teile = id.split('-');
    return icons.cluster(teile[1], Number(teile[2]));
  }
  return icons.marker(id.slice(2));
}

// Symbol bitmaps of this page by image name, each a pending { width, height, data } at pixel
// ratio 2: a name is drawn once and every map reuses it.
const bilder = new Map();

// Bitmaps for the names, those not drawn yet drawn together: their SVGs placed side by side in one
// sheet, decoded as one image at pixel ratio 2 and cut out of one canvas, so that a hundred images
// cost one decode instead of a hundred. Resolves with a Map of name → bitmap; a sheet that does
// not load fails, and its names are drawn afresh at the next call.
export function bilderBauen(namen) {
  const icons = symbole();
  if (!icons) return Promise.reject(new Error('Keine Symbole'));
  const neu = [...new Set(namen)].filter((id) => !bilder.has(id));
  if (neu.length) {
    const d = 2;
    const BOGEN = 1024;
    let x = 0;
    let y = 0;
    let zeile = 0;
    let teile = '';
    const lage = new Map();
    for (const id of neu) {
      const svg = svgVon(icons, id);
      const breite = /\bwidth="(\d+)"/.exec(svg);
      const hoehe = /\bheight="(\d+)"/.exec(svg);
      const w = breite ? Number(breite[1]) : 36;
      const h = hoehe ? Number(hoehe[1]) : 42;
      if (x > 0 && x + w > BOGEN) {
        x = 0;
        y += zeile + 1;
        zeile = 0;
      }
      lage.set(id, { x, y, w, h });
      teile += '<svg x="' + x + '" y="' + y + '"' + svg.slice(4);
      x += w + 1;
      zeile = Math.max(zeile, h);
    }
    const hoch = y + zeile;
    const bogen = '<svg xmlns="http://www.w3.org/2000/svg" width="' + BOGEN * d + '" height="' + hoch * d
      + '" viewBox="0 0 ' + BOGEN + ' ' + hoch + '">' + teile + '</svg>';
    const leinwand = new Promise((fertig, fehlschlag) => {
      const bild = new Image();
      bild.onload = () => {
        const c = document.createElement('canvas');
        c.width = BOGEN * d;
        c.height = hoch * d;
        const ctx = c.getContext('2d', { willReadFrequently: true });
        ctx.drawImage(bild, 0, 0);
        fertig(ctx);
      };
      bild.onerror = () => fehlschlag(new Error('Symbole nicht lesbar'));
      bild.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(bogen);
    });
    for (const [id, l] of lage) {
      const fertig = leinwand.then((ctx) => {
        const pixel = ctx.getImageData(l.x * d, l.y * d, l.w * d, l.h * d);
        return { width: l.w * d, height: l.h * d, data: new Uint8Array(pixel.data.buffer) };
      });
      fertig.catch(() => {
        if (bilder.get(id) === fertig) bilder.delete(id);
      });
      bilder.set(id, fertig);
    }
  }
  const gefragt = [...new Set(namen)];
  return Promise.all(gefragt.map((id) => bilder.get(id))).then((liste) => new Map(gefragt.map((id, i) => [id, liste[i]])));
}

// The image name a feature's layer asks for (as the layers' icon-image expressions build it), or
// null for a type the expressions would write otherwise.
function bildName(p) {
  if (p.n > 1) return typeof p.g === 'string' ? `c-${p.g}-${p.n}` : p.g == null ? `c-sonstiges-${p.n}` : null;
  return typeof p.art === 'string' ? `p-${p.art}` : p.art == null ? 'p-x' : null;
}

// The source's updates, one pending per map: each shows its collection once the images of all its
// symbols are on the map. An image that arrives after the data makes the map lay out every tile
// that uses it again, so the missing images are drawn first and the tiles are laid out once.
const anzeigen = new WeakMap();

function zeigen(karte, daten) {
  const vorher = anzeigen.get(karte) || Promise.resolve();
  const jetzt = vorher.then(async () => {
    for (let runde = 0; runde < 3; runde++) {
      const fehlend = new Set();
      for (const f of daten.features) {
        const id = bildName(f.properties);
        if (id && !fehlend.has(id) && !karte.hasImage(id)) fehlend.add(id);
      }
      if (!fehlend.size) break;
      for (const [id, bild] of await bilderBauen(fehlend)) {
        if (!karte.hasImage(id)) karte.addImage(id, bild, { pixelRatio: 2 });
      }
    }
    const quelle = karte.getSource('pins');
    if (quelle) quelle.setData(daten);
  }).catch(() => {
    // A map removed meanwhile, or symbols that could not be drawn: the map asks for them itself.
    try {
      karte.getSource('pins')?.setData(daten);
    } catch {
      // The map is gone.
    }
  });
  anzeigen.set(karte, jetzt);
  return jetzt;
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
  const zeile = artZeile(art);
  const inhalt = el('div', {}, [
    el('b', { text: typeof name === 'string' && name !== '' ? name : 'Ort' }),
    zeile === null ? null : el('div', { text: zeile }),
  ]);
  const bibliothek = kartenBibliothek();
  if (!bibliothek) return;
  new bibliothek.Popup({ closeButton: false }).setLngLat(f.geometry.coordinates).setDOMContent(inhalt).addTo(karte);
}

function buendelZoom(karte, e) {
  const f = e.features && e.features[0];
  if (!f) return;
  karte.easeTo({ center: f.geometry.coordinates, zoom: Math.min(18, karte.getZoom() + 2.5) });
}

// Adds the pin source with the stored pins, the image handler, both layers and their clicks to a map
// whose style has loaded, and asks for the visible tiles.
export function pinsEinbauen(karte) {
  // The stored pins follow in one update once their images are drawn.
  karte.addSource('pins', { type: 'geojson', data: leer() });
  zeigen(karte, punkteDaten);
  // Names the data did not foretell are drawn when the renderer asks, each once per map.
  const inArbeit = new Set();
  karte.on('styleimagemissing', (e) => {
    const id = e.id;
    if (typeof id !== 'string' || !(id.startsWith('c-') || id.startsWith('p-'))) return;
    if (karte.hasImage(id) || inArbeit.has(id)) return;
    inArbeit.add(id);
    bilderBauen([id]).then((b) => {
      try {
        if (!karte.hasImage(id)) karte.addImage(id, b.get(id), { pixelRatio: 2 });
      } catch {
        // The map was removed meanwhile.
      }
    }, () => {});
  });
  karte.addLayer(BUENDEL);
  karte.addLayer(PUNKT);
  stufeZeigen(kachelStufe(karte.getZoom()), karte);
  karte.on('click', 'punkt', (e) => ortPopup(karte, e));
  karte.on('click', 'buendel', (e) => buendelZoom(karte, e));
  kachelnLaden();
}

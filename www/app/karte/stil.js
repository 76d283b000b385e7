// The map tab's style: the stored camera, the online raster style, and the choice between it and the
// offline style made from the finished packages.
import { TILE_ORIGIN, TILE_ATTRIBUTION } from 'qv-konfig';
import { sp } from '../einstellungen.js';
import { bibliothekenBereit, offlineKarten } from '../bibliotheken.js';

// The camera of a first start.
const START = { c: [10, 51], z: 5 };

const DUNKEL = { 'raster-brightness-max': 0.42, 'raster-brightness-min': 0, 'raster-saturation': -0.35, 'raster-contrast': 0.1 };

const OFFLINE_OHNE_PAKET = 'Keine Offline-Karte geladen. Unter Konto › Offline-Karten laden.';
export const OHNE_NETZ_OHNE_PAKET = 'Du bist offline und hast keine Offline-Karte geladen (Konto › Offline-Karten).';

const istZahl = (v) => typeof v === 'number' && Number.isFinite(v);

// The stored camera, or the first start's when it is missing or not a camera.
export function kartenlage() {
  const l = sp('kartenlage');
  const c = l && typeof l === 'object' ? l.c : null;
  if (!Array.isArray(c) || c.length !== 2 || !istZahl(c[0]) || !istZahl(c[1]) || !istZahl(l.z)) return START;
  if (Math.abs(c[0]) > 180 || Math.abs(c[1]) > 90 || l.z < 0 || l.z > 24) return START;
  return { c: [c[0], c[1]], z: l.z };
}

function onlineStil(dunkel) {
  return {
    version: 8,
    sources: {
      osm: {
        type: 'raster',
        tiles: [TILE_ORIGIN + '/{z}/{x}/{y}.png'],
        tileSize: 256,
        maxzoom: 19,
        attribution: TILE_ATTRIBUTION,
      },
    },
    layers: [{ id: 'osm', type: 'raster', source: 'osm', paint: dunkel ? { ...DUNKEL } : {} }],
  };
}

// The page's address without query, fragment and file name; the offline style finds its files there.
function basis() {
  return new URL('./', location.href).href;
}

// The map style for a build and the mode button's label; a hint when offline was wanted in vain.
export async function stilWaehlen() {
  await bibliothekenBereit();
  const offlineGewollt = navigator.onLine === false || sp('offlinekarte') === true;
  const online = { stil: onlineStil(matchMedia('(prefers-color-scheme: dark)').matches), modus: 'Online', text: '' };
  const karten = offlineKarten();
  let pakete = [];
  try {
    if (offlineGewollt && karten) pakete = await karten.fertige();
    if (Array.isArray(pakete) && pakete.length > 0) return { stil: await karten.stil(pakete, basis()), modus: 'Offl.', text: '' };
  } catch {
    return online;
  }
  if (offlineGewollt) online.text = navigator.onLine === false ? OHNE_NETZ_OHNE_PAKET : OFFLINE_OHNE_PAKET;
  return online;
}

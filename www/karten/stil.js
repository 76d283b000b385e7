// The offline map style: the finished packages drawn with the basemap generator's "light" layers
// and German labels, each package a vector source read through the "pmtiles" protocol from the
// store, glyphs from the application's own files.
import { IdbQuelle } from './quelle.js';

const ATTRIBUTION = '<a href="https://www.openstreetmap.org/copyright" target="_blank" rel="noopener noreferrer">© OpenStreetMap-Mitwirkende</a>'
  + ' · <a href="https://protomaps.com" target="_blank" rel="noopener noreferrer">Protomaps</a>';
const GRUND = { id: 'grund', type: 'background', paint: { 'background-color': '#e9e6df' } };

// One protocol handler per page life, registered with the map library on first use.
let protokoll = null;
// Per package id, the record state its reader was made for.
const angemeldet = new Map();

function protokollHolen() {
  if (!protokoll) {
    protokoll = new pmtiles.Protocol();
    maplibregl.addProtocol('pmtiles', protokoll.tile);
  }
  return protokoll;
}

// A reader keeps the archive's header and directories: a package stored anew (another version, a
// size of its own, or loaded again after deletion) gets a new reader, so the map never reads new
// bytes through the old directories.
function quelleAnmelden(satz) {
  const stand = JSON.stringify([satz.version, satz.bytes, satz.geladen]);
  if (angemeldet.get(satz.id) === stand) return;
  protokollHolen().add(new pmtiles.PMTiles(new IdbQuelle(satz.id, satz.bytes)));
  angemeldet.set(satz.id, stand);
}

export async function stil(pakete, basis) {
  const s = {
    version: 8,
    glyphs: basis + 'fonts/{fontstack}/{range}.pbf',
    sources: {},
    layers: [{ ...GRUND, paint: { ...GRUND.paint } }],
  };
  const flavour = basemaps.namedFlavor('light');
  pakete.forEach((satz, i) => {
    const quelle = `pm${i}`;
    quelleAnmelden(satz);
    s.sources[quelle] = { type: 'vector', url: `pmtiles://${satz.id}`, attribution: ATTRIBUTION };
    for (const schicht of basemaps.layers(quelle, flavour, { lang: 'de' })) {
      if (schicht.type !== 'background') s.layers.push({ ...schicht, id: `${quelle}:${schicht.id}` });
    }
  });
  return s;
}

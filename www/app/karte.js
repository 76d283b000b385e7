// Map tab: a full-area map with four round buttons, the online raster map or the offline map made from
// the finished packages, the camera kept between starts, and following the position with a zoom that
// depends on the speed. The pin layer (pins.js) draws into the map; the route planner gets a context.
import { TILE_ORIGIN } from 'qv-konfig';
import { rahmen, el, leeren } from './rahmen.js';
import { sp } from './speicher.js';
import { api, angemeldet } from './api.js';
import { zeigeLogin } from './anmeldung.js';
import { hinweis, hinweisText } from './kartenhinweis.js';
import { pinsNeu, pinsEinbauen, kachelnLaden, geladenLeeren } from './pins.js';

export { hinweis };

// The camera of a first start.
const START = { c: [10, 51], z: 5 };
// User zoom gestures hold the speed zoom off for this long.
const NUTZER_ZOOM_MS = 8000;
// Following never shows less than this without the speed zoom.
const FOLGE_ZOOM = 15;
// Speed (km/h, below) → target zoom; 13.8 from 90 km/h.
const TEMPO_ZOOM = [[10, 17.2], [30, 16.4], [60, 15.4], [90, 14.6]];
const TEMPO_ZOOM_SCHNELL = 13.8;
// Share of the remaining way to the target zoom that each fix covers.
const GLAETTUNG = 0.3;

const OSM_NAMENSNENNUNG = '<a href="https://www.openstreetmap.org/copyright" target="_blank" rel="noopener noreferrer">© OpenStreetMap-Mitwirkende</a>';
const DUNKEL = { 'raster-brightness-max': 0.42, 'raster-brightness-min': 0, 'raster-saturation': -0.35, 'raster-contrast': 0.1 };

const OFFLINE_OHNE_PAKET = 'Keine Offline-Karte geladen. Unter Konto › Offline-Karten laden.';
const OHNE_NETZ_OHNE_PAKET = 'Du bist offline und hast keine Offline-Karte geladen (Konto › Offline-Karten).';

// ---- Pure rules ------------------------------------------------------------------------------

export function zielZoom(kmh) {
  for (const [bis, z] of TEMPO_ZOOM) if (kmh < bis) return z;
  return TEMPO_ZOOM_SCHNELL;
}

// The next smoothed speed zoom: the current zoom after a reset, else 30 % of the way to the target.
export function tempoSchritt(tempoZoom, aktuell, ziel) {
  return tempoZoom === null ? aktuell : tempoZoom + (ziel - tempoZoom) * GLAETTUNG;
}

const istZahl = (v) => typeof v === 'number' && Number.isFinite(v);

// The stored camera, or the first start's when it is missing or not a camera.
export function kartenlage() {
  const l = sp('kartenlage');
  const c = l && typeof l === 'object' ? l.c : null;
  if (!Array.isArray(c) || c.length !== 2 || !istZahl(c[0]) || !istZahl(c[1]) || !istZahl(l.z)) return START;
  if (Math.abs(c[0]) > 180 || Math.abs(c[1]) > 90 || l.z < 0 || l.z > 24) return START;
  return { c: [c[0], c[1]], z: l.z };
}

export function onlineStil(dunkel) {
  return {
    version: 8,
    sources: {
      osm: {
        type: 'raster',
        tiles: [TILE_ORIGIN + '/{z}/{x}/{y}.png'],
        tileSize: 256,
        maxzoom: 19,
        attribution: OSM_NAMENSNENNUNG,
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
async function stilWaehlen() {
  const offlineGewollt = navigator.onLine === false || sp('offlinekarte') === true;
  const online = { stil: onlineStil(matchMedia('(prefers-color-scheme: dark)').matches), modus: 'Online', text: '' };
  const karten = globalThis.QvKarten;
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

// ---- The map ---------------------------------------------------------------------------------

// Maps whose load event has come: only they carry the pin source and layers.
const fertigeKarten = new WeakSet();
const stilGeladen = (karte) => fertigeKarten.has(karte);

// The navigation context of the current build, made when a navigation screen needs it.
let kontextMachen = null;

export function kartenBauen(flaeche, start, stilObj) {
  const karte = new maplibregl.Map({ container: flaeche, center: start.c, zoom: start.z, attributionControl: false, style: stilObj });
  karte.addControl(new maplibregl.AttributionControl({ compact: true }), 'bottom-left');
  rahmen.karte = karte;
  // A tile or source that does not load leaves a gap and the map goes on (offline, a server away):
  // no trace in the console for each. Any other map error is still reported there.
  karte.on('error', (e) => {
    if (e && (e.tile || e.sourceId)) return;
    console.error(e && e.error ? e.error : e);
  });
  karte.on('load', () => {
    fertigeKarten.add(karte);
    pinsEinbauen(karte);
    navAnbinden(karte);
  });
  window.qvKarteWarten();
  karte.on('moveend', () => {
    const mitte = karte.getCenter();
    sp('kartenlage', { c: [mitte.lng, mitte.lat], z: karte.getZoom() });
    if (stilGeladen(karte)) kachelnLaden();
  });
  return karte;
}

// A planner or trip that is open moves onto the new map.
function navAnbinden(karte) {
  const nav = globalThis.QvNav;
  try {
    if (navFragen('beschaeftigt') && typeof nav.anbinden === 'function' && rahmen.karte === karte && kontextMachen) {
      nav.anbinden(kontextMachen());
    }
  } catch {
    // The navigation screens keep their own state; the map works without them.
  }
}

function navVorhanden() {
  const nav = globalThis.QvNav;
  return Boolean(nav) && typeof nav.oeffnen === 'function';
}

// The answer of a navigation screens' query (beschaeftigt, laeuft); false without the screens.
function navFragen(name) {
  const nav = globalThis.QvNav;
  try {
    return Boolean(nav) && typeof nav[name] === 'function' && Boolean(nav[name]());
  } catch {
    return false;
  }
}

// A map the view no longer shows, released with its drawing context.
function kartenEntfernen() {
  if (!rahmen.karte) return;
  try {
    rahmen.karte.remove();
  } catch {
    // A map that fails to tear down is dropped all the same.
  }
  rahmen.karte = null;
}

// Builds counted, so that a style chosen after a newer build has started makes no map.
let bauNummer = 0;

export function zeigeKarte() {
  try {
    if (typeof window.qvFolgenStopp === 'function') window.qvFolgenStopp();
  } catch {
    // The previous build's watch is gone either way.
  }
  const nummer = ++bauNummer;
  kartenEntfernen();
  const ansicht = rahmen.ansicht;
  leeren(ansicht);

  // State of this build.
  let folgen = false;
  let beobachter = null;
  let letzte = null;
  let nutzerZoom = 0;
  let tempoZoom = null;
  let autoZoom = sp('autozoom') !== false;
  let zentr = null;
  // A route shown by the planner holds the camera on it: the watch runs on, the follow button is
  // plain, and "◎" or "Los" brings the camera back to the position.
  let gehalten = false;
  // Searches of the planner that wait for the first fix of the running watch.
  const wartende = [];

  const flaeche = el('div', { id: 'kartenflaeche' });
  const kasten = el('div', { class: 'kartenhinweis', hidden: '' });
  const zoomKnopf = el('button', {
    class: 'ortsknopf', style: 'bottom:136px;font-size:11px;font-weight:700', 'aria-label': 'Auto-Zoom umschalten',
    text: autoZoom ? 'Zoom auto' : 'Zoom fest',
  });
  const routeKnopf = el('button', {
    class: 'ortsknopf', style: 'bottom:196px;font-size:12px;font-weight:700', 'aria-label': 'Route planen', text: 'Route',
  });
  const folgeKnopf = el('button', { class: 'ortsknopf', 'aria-label': 'Mein Standort folgen', text: '◎' });

  function zentrierenVerbergen() {
    if (zentr) zentr.hidden = true;
  }

  function zentrierenZeigen() {
    if (!zentr) {
      zentr = el('button', { class: 'zentrieren-unten', hidden: '', text: 'Zentrieren', onclick: zentrieren });
      ansicht.appendChild(zentr);
    }
    zentr.hidden = false;
  }

  function mitfuehren(fix) {
    const { latitude, longitude, speed } = fix.coords;
    letzte = [longitude, latitude];
    const karte = rahmen.karte;
    if (!folgen || !karte) return;
    if (navFragen('laeuft')) return;
    let z = karte.getZoom();
    if (autoZoom && Date.now() - nutzerZoom > NUTZER_ZOOM_MS && istZahl(speed) && speed >= 0) {
      tempoZoom = tempoSchritt(tempoZoom, z, zielZoom(speed * 3.6));
      z = tempoZoom;
    } else if (z < FOLGE_ZOOM) {
      z = FOLGE_ZOOM;
    }
    karte.easeTo({ center: letzte, zoom: z, duration: 600 });
  }

  function folgenStart() {
    if (!navigator.geolocation) {
      hinweis('Standort nicht verfügbar.');
      return;
    }
    folgen = true;
    tempoZoom = null;
    zentrierenVerbergen();
    folgeKnopf.classList.add('an');
    if (beobachter !== null) return;
    beobachter = navigator.geolocation.watchPosition(
      (fix) => {
        const c = fix && fix.coords;
        // A fix off the globe is not a position.
        if (!c || !istZahl(c.latitude) || !istZahl(c.longitude) || Math.abs(c.latitude) > 90 || Math.abs(c.longitude) > 180) return;
        hinweis('');
        mitfuehren(fix);
        for (const weiter of wartende.splice(0)) weiter(position());
      },
      (fehler) => {
        if (fehler && fehler.code === 1) {
          hinweis('Standort ist aus. Du kannst ihn in den iPhone-Einstellungen erlauben.');
          folgenStopp();
        }
      },
      { enableHighAccuracy: true, maximumAge: 2000, timeout: 20000 },
    );
  }

  function folgenStopp() {
    folgen = false;
    gehalten = false;
    for (const weiter of wartende.splice(0)) weiter(null);
    if (beobachter !== null) {
      navigator.geolocation.clearWatch(beobachter);
      beobachter = null;
    }
    folgeKnopf.classList.remove('an');
    zentrierenVerbergen();
  }

  function pausieren(e) {
    if (!folgen || !e || !e.originalEvent) return;
    folgen = false;
    zentrierenZeigen();
  }

  function zentrieren() {
    zentrierenVerbergen();
    folgen = true;
    gehalten = false;
    tempoZoom = null;
    folgeKnopf.classList.add('an');
    const karte = rahmen.karte;
    if (letzte && karte) karte.easeTo({ center: letzte, zoom: Math.max(FOLGE_ZOOM, karte.getZoom()), duration: 500 });
  }

  function position() {
    return letzte ? { lat: letzte[1], lng: letzte[0] } : null;
  }

  function kontext() {
    return {
      karte: rahmen.karte,
      ansicht,
      api,
      position,
      folgt: () => folgen,
      pauseFolgen: (an) => {
        if (an) {
          if (beobachter === null) return;
          folgen = false;
          gehalten = true;
          folgeKnopf.classList.remove('an');
          zentrierenVerbergen();
          return;
        }
        if (beobachter === null) {
          folgenStart();
          return;
        }
        folgen = true;
        gehalten = false;
        folgeKnopf.classList.add('an');
        zentrierenVerbergen();
      },
      // While the watch runs and has no fix yet: the first fix's position, or null when the watch
      // stops before it comes. Without a running watch (or with a position): null at once.
      positionAbwarten: () => {
        if (letzte || beobachter === null) return null;
        return new Promise((weiter) => wartende.push(weiter));
      },
    };
  }

  zoomKnopf.addEventListener('click', () => {
    autoZoom = !autoZoom;
    sp('autozoom', autoZoom);
    zoomKnopf.textContent = autoZoom ? 'Zoom auto' : 'Zoom fest';
    tempoZoom = null;
  });
  routeKnopf.addEventListener('click', () => {
    if (!navVorhanden()) {
      hinweis('Navigation ist nicht verfügbar.');
      return;
    }
    if (!angemeldet()) {
      zeigeLogin();
      return;
    }
    if (beobachter === null) folgenStart();
    globalThis.QvNav.oeffnen(kontext());
  });
  folgeKnopf.addEventListener('click', () => {
    if (gehalten) zentrieren();
    else if (beobachter !== null) folgenStopp();
    else folgenStart();
  });

  window.qvFolgenStopp = folgenStopp;
  window.qvKarteWarten = () => {
    const karte = rahmen.karte;
    if (!karte) return;
    karte.on('dragstart', pausieren);
    karte.on('zoomstart', (e) => {
      if (!e || !e.originalEvent) return;
      nutzerZoom = Date.now();
      pausieren(e);
    });
  };
  kontextMachen = kontext;
  ansicht.append(zoomKnopf, routeKnopf, flaeche, kasten, folgeKnopf);

  pinsNeu();
  const start = kartenlage();

  return stilWaehlen().then(({ stil, modus, text }) => {
    if (nummer !== bauNummer) return;
    const modusKnopf = el('button', {
      class: 'ortsknopf', style: 'bottom:76px;font-size:11px;font-weight:700', 'aria-label': 'Offline-Karte umschalten', text: modus,
    });
    modusKnopf.addEventListener('click', () => {
      sp('offlinekarte', sp('offlinekarte') !== true);
      zeigeKarte();
    });
    ansicht.insertBefore(modusKnopf, zentr);
    if (text) hinweis(text);
    kartenBauen(flaeche, start, stil);
  });
}

// ---- Window events ---------------------------------------------------------------------------

// Going offline rebuilds the plain map (offline packages may take over); a planner or trip stays.
// Coming back online clears a network hint and asks for the visible pin tiles again.
export function netzBeobachten() {
  window.addEventListener('offline', () => {
    if (rahmen.karte && !document.hidden && !navFragen('beschaeftigt')) zeigeKarte();
  });
  window.addEventListener('online', () => {
    if (/nicht erreichbar|kein netz/i.test(hinweisText())) hinweis('');
    const karte = rahmen.karte;
    if (karte && stilGeladen(karte)) {
      geladenLeeren();
      kachelnLaden();
    }
  });
}

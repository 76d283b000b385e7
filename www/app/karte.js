// Map tab: a full-area map with four round buttons, the online raster map or the offline map made from
// the finished packages, the camera kept between starts, and following the position with a zoom that
// depends on the speed. The pin layer (pins.js) draws into the map; the route planner gets a context.
import { TILE_ORIGIN, TILE_ATTRIBUTION } from 'qv-konfig';
import { rahmen, el, leeren } from './rahmen.js';
import { sp } from './einstellungen.js';
import { api, angemeldet } from './api.js';
import { zeige } from './wege.js';
import { hinweis, hinweisText } from './kartenhinweis.js';
import { pinsNeu, pinsEinbauen, pinsStopp, kachelnLaden, geladenLeeren } from './pins.js';
import { NUTZER_ZOOM_MS, zielZoom, tempoSchritt } from './folgezoom.js';
import { istAbgewiesen } from './netz.js';
import { bibliothekenBereit, kartenBibliothek, offlineKarten, navigation, navFrage } from './bibliotheken.js';

// The camera of a first start.
const START = { c: [10, 51], z: 5 };
// Following never shows less than this without the speed zoom.
const FOLGE_ZOOM = 15;

const DUNKEL = { 'raster-brightness-max': 0.42, 'raster-brightness-min': 0, 'raster-saturation': -0.35, 'raster-contrast': 0.1 };

const OFFLINE_OHNE_PAKET = 'Keine Offline-Karte geladen. Unter Konto › Offline-Karten laden.';
const OHNE_NETZ_OHNE_PAKET = 'Du bist offline und hast keine Offline-Karte geladen (Konto › Offline-Karten).';
const OHNE_WEBGL = 'Die Karte kann auf diesem Gerät nicht angezeigt werden (WebGL fehlt).';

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
async function stilWaehlen() {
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


// ---- The map ---------------------------------------------------------------------------------

// Maps whose load event has come: only they carry the pin source and layers.
const fertigeKarten = new WeakSet();
const stilGeladen = (karte) => fertigeKarten.has(karte);

// Creates the map in `flaeche` and wires it; `gesten` maps map events to the build's handlers of the
// user's gestures. Without a drawing context for maps (no WebGL) the area says so and there is no map.
function kartenBauen(flaeche, start, stilObj, gesten = {}) {
  const bibliothek = kartenBibliothek();
  let karte;
  try {
    karte = new bibliothek.Map({ container: flaeche, center: start.c, zoom: start.z, attributionControl: false, style: stilObj });
  } catch {
    leeren(flaeche);
    flaeche.appendChild(el('div', { class: 'seite' }, [el('p', { class: 'klein', text: OHNE_WEBGL })]));
    return null;
  }
  karte.addControl(new bibliothek.AttributionControl({ compact: true }), 'bottom-left');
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
  for (const [ereignis, f] of Object.entries(gesten)) karte.on(ereignis, f);
  karte.on('moveend', () => {
    const mitte = karte.getCenter();
    sp('kartenlage', { c: [mitte.lng, mitte.lat], z: karte.getZoom() });
    if (stilGeladen(karte)) kachelnLaden();
  });
  return karte;
}

// ---- The navigation screens ------------------------------------------------------------------

// The navigation context of the current build, made when a navigation screen needs it.
let kontextMachen = null;

// A planner or trip that is open moves onto the new map (or, with none yet, onto the new view).
function navAnbinden(karte) {
  if (rahmen.karte !== karte || !kontextMachen) return;
  navAn(kontextMachen());
}

function navAn(ctx) {
  const nav = navigation();
  try {
    if (navFrage('beschaeftigt') && typeof nav.anbinden === 'function') nav.anbinden(ctx);
  } catch {
    // The navigation screens keep their own state; the map works without them.
  }
}

// The REST client as the navigation screens get it: a refused session shows the sign-in screen.
function navApi(url, o) {
  return api(url, o).catch((e) => {
    if (istAbgewiesen(e)) zeige('login');
    throw e;
  });
}

// The context a planner or trip holds while the map tab is not shown: no map, no camera, and panels
// kept in an element outside the document, so that nothing of theirs shows over another screen.
function kontextOhneKarte() {
  return {
    karte: null, ansicht: el('div'), api: navApi, position, folgt: () => false, pauseFolgen: () => {},
  };
}

// Ends the planner or trip and the location watch: nothing of the map tab lives on behind the
// sign-in screen.
export function navigationBeenden() {
  const nav = navigation();
  try {
    if (nav && typeof nav.beenden === 'function') nav.beenden();
  } catch {
    // The navigation screens keep their own state.
  }
  watchStoppen();
}

// ---- The location watch ----------------------------------------------------------------------

// The page's one location watch and its last position ([lng, lat]). The watch belongs to the map tab
// and outlives a build of it only while a trip runs (or the shown tab is built anew).
let beobachter = null;
let letzte = null;
// The build of the map tab that is shown, or null while another screen is.
let bau = null;
// Set just before the shown map tab is built anew: whether the new build follows (the watch stays).
let folgenWeiter = null;
// Searches of the planner that wait for the first fix of the running watch.
const wartende = [];

function position() {
  return letzte ? { lat: letzte[1], lng: letzte[0] } : null;
}

function watchStarten() {
  if (beobachter !== null) return;
  beobachter = navigator.geolocation.watchPosition(fixAngekommen, watchFehler, {
    enableHighAccuracy: true, maximumAge: 2000, timeout: 20000,
  });
}

function watchStoppen() {
  if (beobachter === null) return;
  try {
    navigator.geolocation.clearWatch(beobachter);
  } catch {
    // The watch is forgotten all the same.
  }
  beobachter = null;
  for (const weiter of wartende.splice(0)) weiter(null);
}

function fixAngekommen(fix) {
  const c = fix && fix.coords;
  // A fix off the globe is not a position.
  if (!c || !istZahl(c.latitude) || !istZahl(c.longitude) || Math.abs(c.latitude) > 90 || Math.abs(c.longitude) > 180) return;
  letzte = [c.longitude, c.latitude];
  for (const weiter of wartende.splice(0)) weiter(position());
  if (bau) bau.fix(fix);
  // A trip that ended while another screen was shown no longer needs the watch.
  else if (!navFrage('laeuft')) watchStoppen();
}

function watchFehler(fehler) {
  if (!fehler || fehler.code !== 1) return;
  if (bau) bau.verweigert();
  else watchStoppen();
}

// ---- The map tab -----------------------------------------------------------------------------

// Builds counted, so that a style chosen after a newer build has started (or after the tab was left)
// makes no map.
let bauNummer = 0;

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

// Builds the map tab; returns its leave operation.
export function zeigeKarte() {
  const nummer = ++bauNummer;
  kartenEntfernen();
  const ansicht = rahmen.ansicht;
  leeren(ansicht);

  // State of this build.
  let folgen = false;
  let nutzerZoom = 0;
  let tempoZoom = null;
  let autoZoom = sp('autozoom') !== false;
  let zentr = null;
  let modus = null;
  // A route shown by the planner holds the camera on it: the watch runs on, the follow button is
  // plain, and "◎" or "Los" brings the camera back to the position.
  let gehalten = false;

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
    const { speed } = fix.coords;
    const karte = rahmen.karte;
    if (!folgen || !karte) return;
    if (navFrage('laeuft')) return;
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
    watchStarten();
  }

  function folgenStopp() {
    folgen = false;
    watchStoppen();
    gehalten = false;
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

  function kontext() {
    return {
      karte: rahmen.karte,
      ansicht,
      api: navApi,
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

  // The same tab built anew (mode button, going offline): following stays as it is.
  function neuBauen() {
    folgenWeiter = beobachter !== null ? folgen : null;
    zeige('karte');
  }

  zoomKnopf.addEventListener('click', () => {
    autoZoom = !autoZoom;
    sp('autozoom', autoZoom);
    zoomKnopf.textContent = autoZoom ? 'Zoom auto' : 'Zoom fest';
    tempoZoom = null;
  });
  routeKnopf.addEventListener('click', async () => {
    // A tap while the page is still loading waits for the guidance.
    await bibliothekenBereit();
    if (nummer !== bauNummer) return;
    const nav = navigation();
    if (!nav || typeof nav.oeffnen !== 'function') {
      hinweis('Navigation ist nicht verfügbar.');
      return;
    }
    if (!angemeldet()) {
      zeige('login');
      return;
    }
    if (beobachter === null) folgenStart();
    nav.oeffnen(kontext());
  });
  folgeKnopf.addEventListener('click', () => {
    if (gehalten) zentrieren();
    else if (beobachter !== null) folgenStopp();
    else folgenStart();
  });

  kontextMachen = kontext;
  const dieserBau = {
    fix(f) {
      hinweis('');
      mitfuehren(f);
    },
    verweigert() {
      hinweis('Standort ist aus. Du kannst ihn in den Systemeinstellungen erlauben.');
      folgenStopp();
    },
    modus: () => modus,
    neuBauen,
  };
  bau = dieserBau;
  ansicht.append(zoomKnopf, routeKnopf, flaeche, kasten, folgeKnopf);

  // A watch that outlived the previous build (a running trip, or this tab built anew) goes on here:
  // during a trip the camera follows again.
  const weiter = folgenWeiter;
  folgenWeiter = null;
  if (beobachter !== null) {
    folgen = weiter === null ? true : weiter;
    folgeKnopf.classList.add('an');
    if (!folgen) zentrierenZeigen();
  }
  // The planner's or trip's panels come back at once; the route line once the map has loaded.
  navAn(kontext());

  pinsNeu();
  const start = kartenlage();

  stilWaehlen().then(({ stil, modus: m, text }) => {
    if (nummer !== bauNummer) return;
    modus = m;
    const modusKnopf = el('button', {
      class: 'ortsknopf', style: 'bottom:76px;font-size:11px;font-weight:700', 'aria-label': 'Offline-Karte umschalten', text: m,
    });
    modusKnopf.addEventListener('click', () => {
      sp('offlinekarte', sp('offlinekarte') !== true);
      neuBauen();
    });
    ansicht.insertBefore(modusKnopf, zentr);
    if (text) hinweis(text);
    kartenBauen(flaeche, start, stil, {
      dragstart: pausieren,
      zoomstart: (e) => {
        if (!e || !e.originalEvent) return;
        nutzerZoom = Date.now();
        pausieren(e);
      },
    });
  });

  // Leaving: the map goes with its pin loading; the watch stops unless a trip runs or the tab is
  // built anew; a planner or trip moves out of the view.
  return function verlassen() {
    bauNummer += 1;
    if (bau === dieserBau) bau = null;
    if (kontextMachen === kontext) kontextMachen = null;
    pinsStopp();
    kartenEntfernen();
    if (folgenWeiter === null && !navFrage('laeuft')) watchStoppen();
    navAn(kontextOhneKarte());
  };
}

// ---- Window events ---------------------------------------------------------------------------

// Going offline rebuilds the shown map tab only when the offline map would replace the online one;
// without packages it says so. Never while a planner or trip is open or another screen is shown.
// Coming back online clears a network hint and asks for the visible pin tiles again.
export function netzBeobachten() {
  window.addEventListener('offline', async () => {
    const b = bau;
    if (!b || document.hidden || navFrage('beschaeftigt') || b.modus() !== 'Online') return;
    await bibliothekenBereit();
    const karten = offlineKarten();
    let pakete = [];
    try {
      if (karten) pakete = await karten.fertige();
    } catch {
      return;
    }
    if (bau !== b || navFrage('beschaeftigt')) return;
    if (Array.isArray(pakete) && pakete.length > 0) b.neuBauen();
    else hinweis(OHNE_NETZ_OHNE_PAKET);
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

// The trip guidance: the guidance panel and button row, the tick once a second, announcements, the
// camera, arrival, the off-route warning with its recalculation, and the end of the trip.
import { el } from '../app/bausteine.js';
import { K, nav, schliessen } from './zustand.js';
import { L } from './texte.js';
import { routeRechnen } from './route.js';
import { linieZeichnen, linieWeg } from './linie.js';
import { merken, vergessen } from './gespeichert.js';
import { sag, schweigen, ton, wachSperre, wachSperreLoesen, shellMelden } from './geraet.js';
import { ansage } from './ansage.js';
import { meldenUmschalten } from './melden.js';

const TAKT_MS = 1000;
const VORBEI_M = 15;          // a manoeuvre this far behind still counts as the next one
const ANKUNFT_M = 25;
const KMH = 40;
const GLAETTUNG = 0.3;
const KAMERA_MS = 700;
const WARNUNG_ZU_M = 60;
const ABSTAND_MS = 25000;     // smallest spacing of automatic recalculations
const IGNORIEREN_MS = 60000;

export function fahrtStart() {
  const planer = nav.st;
  if (!planer || !planer.route) return;
  const { route, ziel } = planer;
  schliessen();

  const pfeil = el('div', { class: 'nav-pfeil', text: '↑' });
  const bis = el('strong');
  const titel = el('span');
  const rest = el('small');
  const hud = el('div', { class: 'nav-hud', 'data-nav': 'fahrt' }, [pfeil, el('div', { class: 'nav-text' }, [bis, titel, rest])]);
  const leiste = el('div', { class: 'nav-leiste' }, [
    el('button', { text: L('Melden'), onclick: () => meldenUmschalten() }),
    el('button', { text: L('Beenden'), onclick: () => fahrtEnde() }),
  ]);
  nav.ctx.ansicht.append(hud, leiste);

  const fahrt = {
    route, ziel, hud, leiste,
    anzeige: { pfeil, bis, titel, rest },
    index: 0,
    off: { seit: 0 },
    letzteRechnung: 0,
    angesagt: new Set(),
    warn: null,
    aktiv: true,
    timer: null,
    wake: null,
    zoom: undefined,
    rechnet: false,
    melden: null,
    standortEnde: standortHalten(),
  };
  nav.st = fahrt;
  nav.ctx.pauseFolgen(false);
  wachSperre(fahrt);
  shellMelden('start');
  merken(ziel, route.pts);
  window.addEventListener('online', wiederOnline);
  fahrt.timer = setInterval(tick, TAKT_MS);
  sag(L('Navigation gestartet.'));
  tick();
}

// The trip's own subscription to the context's position source, so that the watch runs for as long
// as the trip does, whichever screen is shown; returns its end, or null for a context without a source.
// The tick reads the last fix through the context, so the fixes need no handling here.
function standortHalten() {
  const standort = nav.ctx.standort;
  return standort ? standort.abonnieren(() => {}) : null;
}

export function tick() {
  const fahrt = nav.st;
  if (!fahrt || !fahrt.aktiv) return;
  const pos = nav.ctx.position();
  if (!pos) return;
  const { route } = fahrt;
  const n = K.naechster(route.pts, pos, fahrt.index);
  fahrt.index = n.index;
  const naechstes = route.man.find((m) => m.d >= n.progress - VORBEI_M) || route.man[route.man.length - 1];
  const bisM = Math.max(0, naechstes.d - n.progress);
  const rest = Math.max(0, route.laenge - n.progress);

  const a = fahrt.anzeige;
  a.pfeil.textContent = K.pfeil(naechstes.angle, naechstes.finish);
  a.bis.textContent = K.meter(bisM);
  a.titel.textContent = naechstes.title;
  a.rest.textContent = `${L('Noch')} ${K.meter(rest)} · ${L('ca.')} ${K.minuten(rest, KMH)}`;

  const satz = ansage(naechstes, bisM, fahrt.angesagt);
  if (satz) sag(satz);

  // Arrival counts whichever manoeuvre is next: a turn within the last metres of the route would
  // otherwise stay "next" to the end and the trip would never arrive.
  if (rest < ANKUNFT_M) {
    fahrtEnde();
    sag(L('Du hast dein Ziel erreicht.'));
    return;
  }

  try {
    zoomNachfuehren(fahrt, bisM, pos);
  } catch {
    // a map the map tab has just removed: the camera waits for the next view
  }

  if (K.offroute(fahrt.off, n.distance, Date.now()).off) warnfeld(fahrt);
  else if (fahrt.warn && n.distance < WARNUNG_ZU_M) warnungZu(fahrt);
}

function zoomNachfuehren(fahrt, bisM, pos) {
  if (!nav.ctx.folgt()) return;
  const karte = nav.ctx.karte;
  const ziel = K.zoomNachAbstand(bisM);
  fahrt.zoom = fahrt.zoom === undefined ? karte.getZoom() : fahrt.zoom + (ziel - fahrt.zoom) * GLAETTUNG;
  karte.easeTo({ center: [pos.lng, pos.lat], zoom: fahrt.zoom, duration: KAMERA_MS });
}

function warnfeld(fahrt) {
  if (!fahrt.warn) {
    ton();
    sag(L('Route verlassen. Route wird neu berechnet.'));
    fahrt.warn = el('div', { class: 'nav-warn', role: 'alert' }, [
      el('strong', { text: L('Route verlassen') }),
      el('p', { class: 'nav-info' }),
      el('div', { class: 'nav-warn-knoepfe' }, [
        el('button', { class: 'nav-gross', text: L('Neu berechnen'), onclick: () => neuRechnen(true) }),
        el('button', { text: L('Ignorieren'), onclick: () => ignorieren(fahrt) }),
      ]),
    ]);
    nav.ctx.ansicht.appendChild(fahrt.warn);
  }
  neuRechnen(false);
}

function warnungZu(fahrt) {
  if (fahrt.warn) fahrt.warn.remove();
  fahrt.warn = null;
}

function ignorieren(fahrt) {
  warnungZu(fahrt);
  fahrt.off.seit = Date.now() + IGNORIEREN_MS;
}

function status(fahrt, text) {
  const zeile = fahrt.warn && fahrt.warn.querySelector('.nav-info');
  if (zeile) zeile.textContent = text;
}

async function neuRechnen(vonHand) {
  const fahrt = nav.st;
  if (!fahrt || !fahrt.aktiv) return;
  const jetzt = Date.now();
  const pos = nav.ctx.position();
  if (!pos || fahrt.rechnet) return;
  if (!vonHand && jetzt - fahrt.letzteRechnung < ABSTAND_MS) return;
  if (!navigator.onLine) {
    status(fahrt, L('Kein Netz, ich versuche es erneut.'));
    return;
  }
  fahrt.letzteRechnung = jetzt;
  fahrt.rechnet = true;
  status(fahrt, L('Neue Route wird berechnet …'));
  try {
    const route = await routeRechnen(pos, fahrt.ziel);
    if (!fahrt.aktiv) return;
    fahrt.route = route;
    fahrt.index = 0;
    fahrt.off.seit = 0;
    fahrt.angesagt.clear();
    merken(fahrt.ziel, route.pts);
    warnungZu(fahrt);
    sag(L('Neue Route.'));
  } catch {
    if (fahrt.aktiv) status(fahrt, L('Das hat nicht geklappt, ich versuche es gleich erneut.'));
    return;
  } finally {
    fahrt.rechnet = false;
  }
  try {
    linieZeichnen(fahrt.route.pts);
  } catch {
    // a map that is not ready: the line comes when the trip is bound to the next map
  }
}

function wiederOnline() {
  const fahrt = nav.st;
  if (fahrt && fahrt.aktiv && fahrt.warn) neuRechnen(true);
}

// By "Beenden" or on arrival. The saved route goes and the shell hears "stop" even without a trip.
// A trip ended because the member has to sign in again keeps its saved route.
export function fahrtEnde({ gespeichertLassen = false } = {}) {
  if (!gespeichertLassen) vergessen();
  shellMelden('stop');
  const st = nav.st;
  if (!st) return;
  st.aktiv = false;
  clearInterval(st.timer);
  st.timer = null;
  wachSperreLoesen(st.wake);
  st.wake = null;
  if (st.standortEnde) st.standortEnde();
  st.standortEnde = null;
  schweigen();
  window.removeEventListener('online', wiederOnline);
  schliessen();
  linieWeg();
  nav.st = null;
}

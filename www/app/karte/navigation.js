// The map tab's bridge to the navigation screens: the context they are handed, its form while the
// tab is not shown, an open planner or trip moved onto each new view and map, and their end when the
// member has to sign in again.
import { rahmen, el } from '../rahmen.js';
import { api } from '../api.js';
import { zeige } from '../wege.js';
import { istAbgewiesen } from '../netz.js';
import { navigation, navFrage } from '../bibliotheken.js';
import { standort } from '../standort.js';
import { folgt, pauseFolgen } from './folgen.js';

// The view area of the map tab while it is shown, else null.
let ansichtGezeigt = null;

function position() {
  const fix = standort.letzte();
  return fix ? { lat: fix.lat, lng: fix.lng } : null;
}

// The REST client as the navigation screens get it: a refused session shows the sign-in screen.
function navApi(url, o) {
  return api(url, o).catch((e) => {
    if (istAbgewiesen(e)) zeige('login');
    throw e;
  });
}

// The context of the shown map tab with its map of this moment. A trip holds the position through
// `standort`, the page's one position source.
export function kontext() {
  return { karte: rahmen.karte, ansicht: ansichtGezeigt, api: navApi, position, folgt, pauseFolgen, standort };
}

// The context a planner or trip holds while the map tab is not shown: no map, no camera, and panels
// kept in an element outside the document, so that nothing of theirs shows over another screen.
function kontextOhneKarte() {
  return {
    karte: null, ansicht: el('div'), api: navApi, position, folgt: () => false, pauseFolgen: () => {}, standort,
  };
}

function navAn(ctx) {
  const nav = navigation();
  try {
    if (navFrage('beschaeftigt') && typeof nav.anbinden === 'function') nav.anbinden(ctx);
  } catch {
    // The navigation screens keep their own state; the map works without them.
  }
}

// The map tab shows `ansicht`, or (null) is left: a planner or trip that is open moves its panels
// onto the new view at once, or out of the document.
export function navAnsicht(ansicht) {
  ansichtGezeigt = ansicht;
  navAn(ansicht ? kontext() : kontextOhneKarte());
}

// A new map of the shown tab has loaded: the planner or trip draws its route line onto it.
export function navAnbinden(karte) {
  if (rahmen.karte !== karte || !ansichtGezeigt) return;
  navAn(kontext());
}

// Ends the planner or trip, and with the trip its hold on the position: nothing of the map tab lives
// on behind the sign-in screen.
export function navigationBeenden() {
  const nav = navigation();
  try {
    if (nav && typeof nav.beenden === 'function') nav.beenden();
  } catch {
    // The navigation screens keep their own state.
  }
}

// Map tab: a full-area map with four round buttons and a hint line. Its parts live in karte/: the
// style choice (stil.js), the map object (bauen.js), following the position (folgen.js), the bridge
// to the navigation screens (navigation.js) and the reactions to the network (netzwechsel.js). The
// pin layer (pins.js) draws into the map.
import { rahmen, el, leeren } from './rahmen.js';
import { sp } from './einstellungen.js';
import { angemeldet } from './api.js';
import { zeige } from './wege.js';
import { hinweis } from './kartenhinweis.js';
import { pinsNeu, pinsStopp } from './pins.js';
import { bibliothekenBereit, navigation } from './bibliotheken.js';
import { kartenlage, stilWaehlen } from './karte/stil.js';
import { kartenBauen, kartenEntfernen } from './karte/bauen.js';
import {
  folgenZeigen, folgenLoesen, folgenStart, folgenAus, folgeKnopfTipp, zentrieren, pausieren, nutzerZoomt, autoZoomUmschalten,
} from './karte/folgen.js';
import { kontext, navAnsicht } from './karte/navigation.js';

// Builds counted, so that a style chosen after a newer build has started (or after the tab was left)
// makes no map.
let bauNummer = 0;
// The build shown ({ modus(), neuBauen() }), or null while another screen is.
let gezeigt = null;
// True while the shown tab is built anew (mode button, going offline): following stays as it is.
let umbauen = false;

export const gezeigteKarte = () => gezeigt;

// The same tab built anew through the router: the leave operation runs, then the new build.
function neuBauen() {
  umbauen = true;
  try {
    zeige('karte');
  } finally {
    umbauen = false;
  }
}

// Builds the map tab; returns its leave operation.
export function zeigeKarte() {
  const nummer = ++bauNummer;
  kartenEntfernen();
  const ansicht = rahmen.ansicht;
  leeren(ansicht);
  let modus = null;

  // The round buttons on the right, the map, the hint line over it; "◎" at the bottom, the mode
  // button above it once the style is chosen, "Zentrieren" at the bottom centre on first use.
  const zoomKnopf = el('button', { class: 'ortsknopf knopf-zoom', 'aria-label': 'Auto-Zoom umschalten', onclick: autoZoomUmschalten });
  const routeKnopf = el('button', { class: 'ortsknopf knopf-route', 'aria-label': 'Route planen', text: 'Route', onclick: route });
  const flaeche = el('div', { id: 'kartenflaeche' });
  const kasten = el('div', { class: 'kartenhinweis', hidden: '' });
  const folgeKnopf = el('button', { class: 'ortsknopf', 'aria-label': 'Mein Standort folgen', text: '◎', onclick: folgeKnopfTipp });
  let zentr = null;
  ansicht.append(zoomKnopf, routeKnopf, flaeche, kasten, folgeKnopf);

  // How following shows: the follow button on, "Zentrieren" while paused, the zoom mode's label.
  function folgenAnzeigen({ zustand, an, autoZoom }) {
    folgeKnopf.classList.toggle('an', an);
    zoomKnopf.textContent = autoZoom ? 'Zoom auto' : 'Zoom fest';
    if (zustand === 'hintergrund' && !zentr) {
      zentr = el('button', { class: 'zentrieren-unten', hidden: '', text: 'Zentrieren', onclick: zentrieren });
      ansicht.appendChild(zentr);
    }
    if (zentr) zentr.hidden = zustand !== 'hintergrund';
  }

  async function route() {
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
    folgenStart();
    nav.oeffnen(kontext());
  }

  const dieserBau = { modus: () => modus, neuBauen };
  gezeigt = dieserBau;
  folgenZeigen(folgenAnzeigen);
  // The planner's or trip's panels come back at once; the route line once the map has loaded.
  navAnsicht(ansicht);

  pinsNeu();
  const start = kartenlage();
  stilWaehlen().then(({ stil, modus: m, text }) => {
    if (nummer !== bauNummer) return;
    modus = m;
    const modusKnopf = el('button', { class: 'ortsknopf knopf-modus', 'aria-label': 'Offline-Karte umschalten', text: m, onclick: modusTipp });
    ansicht.insertBefore(modusKnopf, zentr);
    if (text) hinweis(text);
    kartenBauen(flaeche, start, stil, { dragstart: pausieren, zoomstart: nutzerZoomt });
  });

  // Leaving: the map goes with its pin loading, following ends unless the tab is built anew, and a
  // planner or trip moves out of the view (a trip keeps its own hold on the position).
  return function verlassen() {
    bauNummer += 1;
    if (gezeigt === dieserBau) gezeigt = null;
    folgenLoesen(folgenAnzeigen);
    if (!umbauen) folgenAus();
    pinsStopp();
    kartenEntfernen();
    navAnsicht(null);
  };
}

// The mode button: the other map wished for, and the tab built anew.
function modusTipp() {
  sp('offlinekarte', sp('offlinekarte') !== true);
  neuBauen();
}

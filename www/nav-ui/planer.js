// The route planner: the sheet over the map with the destination search, the route line and "Los".
import { el, alsText } from '../app/bausteine.js';
import { K, nav, schliessen } from './zustand.js';
import { L, freundlich } from './texte.js';
import { TC, routeRechnen, routeAus, position } from './route.js';
import { linieZeichnen, linieWeg, fit } from './linie.js';
import { gespeicherteFahrt } from './gespeichert.js';
import { fahrtStart } from './fahrt.js';

const KMH = 40;

export function planerOeffnen() {
  schliessen();
  const gespeichert = gespeicherteFahrt();
  const eingabe = el('input', {
    type: 'search', placeholder: L('Ziel: Ort oder Adresse'), 'aria-label': L('Ziel'), autocomplete: 'off',
    onkeydown: (e) => { if (e.key === 'Enter') suchen(); },
  });
  const info = el('p', { class: 'nav-info' });
  const los = el('button', { class: 'nav-gross', text: L('Los'), hidden: '', onclick: () => fahrtStart() });
  const blatt = el('div', { class: 'nav-blatt', 'data-nav': 'planer' }, [
    el('strong', { text: L('Route planen') }),
    gespeichert && el('button', { class: 'nav-gross', text: L('Letzte Fahrt fortsetzen'), onclick: () => fortsetzen(gespeichert) }),
    eingabe,
    el('button', { class: 'nav-gross', text: L('Route suchen'), onclick: () => suchen() }),
    info,
    los,
    el('button', { class: 'nav-leise', text: L('Schließen'), onclick: () => { schliessen(); linieWeg(); } }),
  ]);
  const planer = { blatt };
  nav.ctx.ansicht.appendChild(blatt);
  nav.st = planer;

  function suchen() {
    zielSuchen(planer, eingabe.value, info, los);
  }
}

// One search; an answer that arrives after its planner was closed (or left for a trip) is dropped.
async function zielSuchen(planer, eingabe, info, los) {
  const suche = {};
  planer.suche = suche;
  const offen = () => nav.st === planer && planer.blatt !== null;
  const zeige = (t) => { if (offen()) info.textContent = t; };
  const text = eingabe.trim();
  if (text.length < 3) return zeige(L('Bitte einen Ort oder eine Adresse eingeben.'));
  if (!navigator.onLine) {
    return zeige(L('Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.'));
  }
  let start = nav.ctx.position();
  // A watch that has not reported yet: the search goes on with its first fix, unless a newer
  // search or the closing of the planner came first.
  for (let warten; !start && (warten = ersterFix()); ) {
    zeige(L('Warte auf deinen Standort …'));
    los.hidden = true;
    await warten;
    start = nav.ctx.position();
    if (!offen() || planer.suche !== suche) return;
  }
  if (!start) return zeige(L('Ich brauche deinen Standort. Tippe zuerst auf ◎.'));
  zeige(L('Suche …'));
  los.hidden = true;
  try {
    const ort = await nav.ctx.api(TC + 'geocode', { method: 'POST', body: { query: text } });
    const ziel = ort && position(ort.latitude, ort.longitude);
    if (!ziel) throw new Error(L('Ort nicht gefunden.'));
    if (!offen()) return;
    zeige(L('Route wird berechnet …'));
    const route = await routeRechnen(start, ziel);
    if (!offen()) return;
    planer.ziel = ziel;
    planer.name = alsText(ort.display_name) || text;
    planer.route = route;
    zeige(`${planer.name} · ${K.meter(route.laenge)} · ${L('ca.')} ${K.minuten(route.laenge, KMH)}`);
    los.hidden = false;
    // The framed route stays in view: following waits for "Los" or "◎".
    nav.ctx.pauseFolgen(true);
    linieZeichnen(route.pts);
    fit(route.pts);
  } catch (e) {
    zeige(freundlich(e));
  }
}

// The wait for the next fix of the context's position source while its watch runs, or null (no watch,
// or a context without a position source).
function ersterFix() {
  const standort = nav.ctx.standort;
  return standort && standort.aktiv() ? standort.naechsterFix() : null;
}

// "Letzte Fahrt fortsetzen": the saved trip goes straight from the planner to the guidance.
function fortsetzen(gespeichert) {
  const planer = nav.st;
  if (!planer || !planer.blatt) return;
  planer.route = routeAus(gespeichert.pts);
  planer.ziel = gespeichert.ziel;
  linieZeichnen(planer.route.pts);
  fit(planer.route.pts);
  fahrtStart();
}

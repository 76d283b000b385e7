// Frame: the view area, the tab bar and the small operations every screen is built with.
import { el, leeren } from './bausteine.js';
import { freigeben, zurueck, zeige } from './wege.js';
import { istNetzfehler, istAbgemeldet } from './netz.js';
import { abmeldeGrundNehmen } from './api.js';

export { el, alsText, leeren } from './bausteine.js';

// The shared state of the frame. The view area #ansicht and the tab bar #leiste are looked up when
// they are first used, not when the module loads. `karte` is the current map of the map tab: the map
// tab creates it and its leave operation removes it.
const knoten = {};
export const rahmen = {
  get ansicht() {
    return knoten.ansicht || (knoten.ansicht = $('#ansicht'));
  },
  get leiste() {
    return knoten.leiste || (knoten.leiste = $('#leiste'));
  },
  karte: null,
};

const SVG_NS = 'http://www.w3.org/2000/svg';

export function $(sel, root) {
  return (root || document).querySelector(sel);
}

// Whatever screen held the view is released first (a map, its watch, running downloads).
export function seite(inhalt) {
  freigeben();
  leeren(rahmen.ansicht);
  const s = el('div', { class: 'seite' }, inhalt);
  rahmen.ansicht.appendChild(s);
  return s;
}

// The back button of a sub-screen ("‹ Konto"): back to where the sub-screen was opened from.
export function zurueckKnopf(text) {
  return el('button', { class: 'zurueck', text, onclick: () => zurueck() });
}

export function feld(id, label, typ = 'text', ac = 'off') {
  return [
    el('label', { for: id, text: label }),
    el('input', { id, type: typ, autocomplete: ac, autocapitalize: 'none', autocorrect: 'off' }),
  ];
}

export function wert(id) {
  const n = document.getElementById(id);
  return (n && n.value) || '';
}

// The German text of a failure as a screen shows it: a request that reached no server or ran out
// of time, an ended session, or the failure's own message (the server's words or "Fehler {status}").
export function fehlerText(e) {
  if (istNetzfehler(e)) return 'Keine Verbindung. Bitte Netz prüfen.';
  if (istAbgemeldet(e)) return 'Du bist abgemeldet. Bitte melde dich neu an.';
  return e && typeof e.message === 'string' ? e.message : '';
}

// The session has ended (a refused renewal): the app shows sign-in once, however many requests
// learn it (the router leaves a sign-in screen that is shown as it is). When the app itself had to
// end it (the tokens could not be stored), the error line of the screen shown says why.
export function sitzungBeendet() {
  zeige('login');
  const grund = abmeldeGrundNehmen();
  const zeile = grund && $('.fehler', rahmen.ansicht);
  if (zeile) zeile.textContent = grund;
}

// A failure on a screen: an ended session shows sign-in, anything else its text in `zeile`, as long
// as that line is still on the screen.
export function fehlerZeigen(zeile, e) {
  if (istAbgemeldet(e)) sitzungBeendet();
  else if (zeile && zeile.isConnected) zeile.textContent = fehlerText(e);
}

// The button's work writes into the error line of the screen that holds the button, never into
// the line of a screen shown later.
export async function knopfLauf(knopf, fn) {
  const s = knopf.closest('.seite');
  const zeile = s ? $('.fehler', s) : null;
  knopf.disabled = true;
  if (zeile) zeile.textContent = '';
  try {
    await fn();
  } catch (e) {
    fehlerZeigen(zeile, e);
  } finally {
    knopf.disabled = false;
  }
}

// Enter in a field of screen `s` presses its main button `knopf`, as in a form.
export function mitEnter(s, knopf) {
  s.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing || e.target.tagName !== 'INPUT' || knopf.disabled) return;
    e.preventDefault();
    knopf.click();
  });
}

export function logo() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 64 64');
  svg.setAttribute('class', 'logo');
  const sechseck = document.createElementNS(SVG_NS, 'polygon');
  sechseck.setAttribute('points', '32,3 57,17.5 57,46.5 32,61 7,46.5 7,17.5');
  sechseck.setAttribute('fill', '#1f5b47');
  // The letter Q: an oval ring with a tail to the lower right, kept inside x 24..42, y 19..45.
  const q = document.createElementNS(SVG_NS, 'path');
  q.setAttribute('d', 'M33 19a9 11 0 1 0 0 22a9 11 0 1 0 0-22zM35 35l7 10');
  q.setAttribute('fill', 'none');
  q.setAttribute('stroke', '#fff');
  q.setAttribute('stroke-width', '6');
  q.setAttribute('stroke-linecap', 'butt');
  svg.append(sechseck, q);
  return svg;
}

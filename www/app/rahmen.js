// Frame: the view area, the tab bar and the small operations every screen is built with.
import { el, leeren } from './bausteine.js';
import { freigeben, zurueck } from './wege.js';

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

// Every screen whose work can fail puts its error line first in the document, so the first one is the right one.
export function fehler(t) {
  const n = $('.fehler');
  if (n) n.textContent = t ?? '';
}

// What a request that reached no server rejects with, in the wording of each browser engine
// (Chromium, WebKit, Gecko).
const NETZFEHLER = ['Failed to fetch', 'Load failed', 'NetworkError when attempting to fetch resource.'];

// Whether a failure is a request that reached no server.
export function istNetzfehler(e) {
  return NETZFEHLER.includes(e && e.message);
}

export async function knopfLauf(knopf, fn) {
  knopf.disabled = true;
  fehler();
  try {
    await fn();
  } catch (e) {
    fehler(istNetzfehler(e) ? 'Keine Verbindung. Bitte Netz prüfen.' : e && e.message);
  } finally {
    knopf.disabled = false;
  }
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

// Frame: the view area, the tab bar and the small operations every screen is built with.

// The shared state of the frame. The view area #ansicht and the tab bar #leiste are looked up once,
// when the app loads (the frame page runs its scripts at the end of the body). `karte` is the current
// map of the map tab: the map tab creates it, `tab` removes it when another tab is chosen.
export const rahmen = { ansicht: $('#ansicht'), leiste: $('#leiste'), karte: null };

const SVG_NS = 'http://www.w3.org/2000/svg';

export function $(sel, root) {
  return (root || document).querySelector(sel);
}

// Builds an element; "text" and string children are set as plain text, so nothing is ever parsed as markup.
export function el(tag, attr, kinder) {
  const n = document.createElement(tag);
  for (const [k, v] of Object.entries(attr || {})) {
    if (k === 'text') n.textContent = v;
    else if (k.startsWith('on')) n.addEventListener(k.slice(2), v);
    else n.setAttribute(k, v);
  }
  for (const kind of kinder || []) {
    // Absent entries let screens write `bedingung && el(...)` or `x ? el(...) : null` in place.
    if (kind === undefined || kind === null || kind === false || kind === '') continue;
    n.appendChild(typeof kind === 'string' ? document.createTextNode(kind) : kind);
  }
  return n;
}

// Text from a server answer as a screen may show it: strings as they are, numbers written out,
// anything else empty.
export function alsText(v) {
  if (typeof v === 'string') return v;
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}

export function leeren(n) {
  while (n.firstChild) n.removeChild(n.firstChild);
}

export function seite(inhalt) {
  leeren(rahmen.ansicht);
  const s = el('div', { class: 'seite' }, inhalt);
  rahmen.ansicht.appendChild(s);
  return s;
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

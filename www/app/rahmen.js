// Frame: the view area, the tab bar and the small operations every screen is built with.

// The view area #ansicht and the tab bar #leiste, looked up once when the app loads (los.js).
let ansicht = null;
let leiste = null;

// The current map of the map tab; the map tab creates it, `tab` removes it when another tab is chosen.
let karte = null;

const SVG_NS = 'http://www.w3.org/2000/svg';

function $(sel, root) {
  return (root || document).querySelector(sel);
}

// Builds an element; "text" and string children are set as plain text, so nothing is ever parsed as markup.
function el(tag, attr, kinder) {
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

function leeren(n) {
  while (n.firstChild) n.removeChild(n.firstChild);
}

function seite(inhalt) {
  leeren(ansicht);
  const s = el('div', { class: 'seite' }, inhalt);
  ansicht.appendChild(s);
  return s;
}

function feld(id, label, typ = 'text', ac = 'off') {
  return [
    el('label', { for: id, text: label }),
    el('input', { id, type: typ, autocomplete: ac, autocapitalize: 'none', autocorrect: 'off' }),
  ];
}

function wert(id) {
  const n = document.getElementById(id);
  return (n && n.value) || '';
}

// Every screen whose work can fail puts its error line first in the document, so the first one is the right one.
function fehler(t) {
  const n = $('.fehler');
  if (n) n.textContent = t ?? '';
}

// What a request that reached no server rejects with, in the wording of each browser engine
// (Chromium, WebKit, Gecko).
const NETZFEHLER = ['Failed to fetch', 'Load failed', 'NetworkError when attempting to fetch resource.'];

async function knopfLauf(knopf, fn) {
  knopf.disabled = true;
  fehler();
  try {
    await fn();
  } catch (e) {
    const text = e && e.message;
    fehler(NETZFEHLER.includes(text) ? 'Keine Verbindung. Bitte Netz prüfen.' : text);
  } finally {
    knopf.disabled = false;
  }
}

function logo() {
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

// The view operations are function declarations, so they are known here although their files come later.
const TAB = { karte: zeigeKarte, handbuch: zeigeHandbuch, konto: zeigeKonto };

function tab(n) {
  sp('tab', n);
  for (const b of leiste.querySelectorAll('button')) b.classList.toggle('an', b.dataset.tab === n);
  if (karte && n !== 'karte') {
    try {
      karte.remove();
    } catch {
      // A map that fails to tear down is dropped all the same.
    }
    karte = null;
  }
  TAB[n]();
}

function start() {
  if (!angemeldet()) {
    zeigeLogin();
    return;
  }
  leiste.hidden = false;
  const n = sp('tab');
  tab(typeof n === 'string' && Object.hasOwn(TAB, n) ? n : 'karte');
}

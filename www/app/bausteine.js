// The building blocks shared by the app and the navigation screens: elements built from plain text,
// server text as a screen may show it, and the community server's REST root. Nothing here touches
// the document when the module loads.
import { SERVER_ORIGIN } from 'qv-konfig';

// The REST root of the community server, fixed at build time.
export const BASE = SERVER_ORIGIN + '/wp-json/';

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

// Tabs: the one table from tab to view, the tab switch and the start. A new tab view is one module
// (one screen) imported here and named in TAB.
import { rahmen } from './rahmen.js';
import { sp } from './speicher.js';
import { angemeldet } from './api.js';
import { zeigeLogin } from './anmeldung.js';
import { zeigeKarte } from './karte.js';
import { zeigeHandbuch } from './handbuch.js';
import { zeigeKonto } from './konto.js';

export const TAB = { karte: zeigeKarte, handbuch: zeigeHandbuch, konto: zeigeKonto };

export function tab(n) {
  sp('tab', n);
  for (const b of rahmen.leiste.querySelectorAll('button')) b.classList.toggle('an', b.dataset.tab === n);
  if (rahmen.karte && n !== 'karte') {
    try {
      rahmen.karte.remove();
    } catch {
      // A map that fails to tear down is dropped all the same.
    }
    rahmen.karte = null;
  }
  TAB[n]();
}

export function start() {
  if (!angemeldet()) {
    zeigeLogin();
    return;
  }
  rahmen.leiste.hidden = false;
  const n = sp('tab');
  tab(typeof n === 'string' && Object.hasOwn(TAB, n) ? n : 'karte');
}

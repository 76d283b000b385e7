// Tabs: the tab switch and the start. The tabs' screens are destinations of the router (wege.js),
// registered by main.js under the tab names.
import { rahmen } from './rahmen.js';
import { sp } from './einstellungen.js';
import { angemeldet } from './api.js';
import { zeige } from './wege.js';

export const TAB = ['karte', 'handbuch', 'konto'];

export function tab(n) {
  sp('tab', n);
  for (const b of rahmen.leiste.querySelectorAll('button')) b.classList.toggle('an', b.dataset.tab === n);
  zeige(n);
}

export function start() {
  if (!angemeldet()) {
    zeige('login');
    return;
  }
  rahmen.leiste.hidden = false;
  const n = sp('tab');
  tab(typeof n === 'string' && TAB.includes(n) ? n : 'karte');
}

// The map's one-line hint: shown at the top of the map tab, hidden when empty. The map tab and the
// pin layer both write it; without a hint box in the document (another tab is shown) nothing happens.
// A hint may carry a kind (e.g. 'netz': caused by a missing network), so that whoever reacts to a
// cause clears the hints of that kind only, whatever their text.
import { $ } from './rahmen.js';

// Hint box → the kind of the hint it shows.
const arten = new WeakMap();

export function hinweis(t, art = '') {
  const kasten = $('.kartenhinweis');
  if (!kasten) return;
  kasten.textContent = t || '';
  kasten.hidden = !t;
  arten.set(kasten, t ? art : '');
}

// Hides the hint if it is one of kind `art`.
export function hinweisWeg(art) {
  const kasten = $('.kartenhinweis');
  if (kasten && !kasten.hidden && arten.get(kasten) === art) hinweis('');
}

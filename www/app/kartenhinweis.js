// The map's one-line hint: shown at the top of the map tab, hidden when empty. The map tab and the
// pin layer both write it; without a hint box in the document (another tab is shown) nothing happens.
import { $ } from './rahmen.js';

export function hinweis(t) {
  const kasten = $('.kartenhinweis');
  if (!kasten) return;
  kasten.textContent = t || '';
  kasten.hidden = !t;
}

// The text the hint box shows, or '' when it is hidden or missing.
export function hinweisText() {
  const kasten = $('.kartenhinweis');
  return kasten && !kasten.hidden ? kasten.textContent : '';
}

// The entry of /nav-ui.js: the route planner and the trip guidance, published as QvNav. They take
// the navigation core from the global QvNavKern (/nav.js runs first), the one instance the page
// shares, and do not import it a second time.
import { nav, laeuft, beschaeftigt, PANELE } from './zustand.js';
import { spracheWaehlen } from './texte.js';
import { planerOeffnen } from './planer.js';
import { linieZeichnen } from './linie.js';

function oeffnen(ctx) {
  nav.ctx = ctx;
  spracheWaehlen();
  if (!laeuft()) planerOeffnen();
}

// After the map view was built anew (tab change, mode switch): the open planner or the running trip
// moves its panels and its route line onto the new view and map, and works with the new context.
function anbinden(ctx) {
  nav.ctx = ctx;
  const st = nav.st;
  if (!st) return;
  for (const k of PANELE) if (st[k]) ctx.ansicht.appendChild(st[k]);
  if (st.route) {
    try {
      linieZeichnen(st.route.pts);
    } catch {
      // a map whose style is not ready: the line comes with the next recalculation
    }
  }
}

window.QvNav = { oeffnen, laeuft, beschaeftigt, anbinden };

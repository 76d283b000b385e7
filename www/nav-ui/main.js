// The entry of /nav-ui.js: the route planner and the trip guidance, published as QvNav. They take
// the navigation core from the global QvNavKern (/nav.js runs first), the one instance the page
// shares, and do not import it a second time.
import { nav, laeuft, beschaeftigt, schliessen, PANELE } from './zustand.js';
import { spracheWaehlen } from './texte.js';
import { planerOeffnen } from './planer.js';
import { linieZeichnen, linieWeg } from './linie.js';
import { fahrtEnde } from './fahrt.js';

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

// The map tab gives way to the sign-in screen: a running trip ends (its saved route stays, so that it
// can be resumed), an open planner closes.
function beenden() {
  if (laeuft()) {
    fahrtEnde({ gespeichertLassen: true });
    return;
  }
  schliessen();
  linieWeg();
}

window.QvNav = { oeffnen, laeuft, beschaeftigt, anbinden, beenden };

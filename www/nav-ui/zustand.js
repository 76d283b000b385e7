// What the navigation screens share: the navigation core of the page, the latest context of the map
// tab, and the one navigation record (the planner's or the trip's), with the closing of its panels.

// The core is the page's one instance (/nav.js runs first); its language setting lives in it.
export const K = globalThis.QvNavKern;

// ctx: {karte, ansicht, api, position, folgt, pauseFolgen, standort} from the map tab, the latest one
// handed over; `standort` is the page's position source (subscriptions, the next fix), absent in a
// context without one.
// st: the planner record {blatt, ziel, name, route} or the trip record of fahrt.js, or null.
export const nav = { ctx: null, st: null };

// The record's fields that hold panels in the view area, in the order they are appended.
export const PANELE = ['blatt', 'hud', 'leiste', 'warn', 'melden'];

export function laeuft() {
  return Boolean(nav.st && nav.st.aktiv);
}

export function beschaeftigt() {
  return nav.st !== null;
}

// Removes every panel of the record from the page; the record itself goes unless a trip runs.
// The route line stays: only "Schließen" and the end of a trip remove it.
export function schliessen() {
  const st = nav.st;
  if (!st) return;
  for (const k of PANELE) {
    if (st[k]) {
      st[k].remove();
      st[k] = null;
    }
  }
  if (!laeuft()) nav.st = null;
}

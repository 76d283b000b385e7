// Router: the one table from destination to screen, and the leave operation of the screen shown.
// Screens reach each other only through `zeige`, so no screen imports another. A screen is an
// operation that fills the view area; one that holds resources (a map, a location watch, downloads)
// returns its leave operation, which runs before the next screen replaces the view.

// name → { zeige, bleibt }; `bleibt`: showing the destination while it is shown changes nothing.
const ziele = new Map();
// The destination shown and the one shown before it (for `zurueck`).
let aktuell = null;
let vorher = null;
// The leave operation of the screen shown, or null.
let verlassen = null;

// Registers destinations: { name: zeige } or { name: { zeige, bleibt } }.
export function eintragen(tabelle) {
  for (const [name, wert] of Object.entries(tabelle)) {
    ziele.set(name, typeof wert === 'function' ? { zeige: wert, bleibt: false } : { bleibt: false, ...wert });
  }
}

// Runs the leave operation of the screen shown (once) and forgets it; `naechstes` names the destination
// that replaces it, or is absent.
export function freigeben(naechstes) {
  const v = verlassen;
  verlassen = null;
  if (typeof v !== 'function') return;
  try {
    v(naechstes);
  } catch {
    // A screen that fails to clean up is replaced all the same.
  }
}

// Shows a destination. The previous screen's leave operation runs first; what the new screen returns
// is kept as the next one. Unknown names change nothing.
export function zeige(name, ...argumente) {
  const ziel = ziele.get(name);
  if (!ziel) return undefined;
  if (ziel.bleibt && aktuell === name) return undefined;
  freigeben(name);
  if (aktuell !== name) vorher = aktuell;
  aktuell = name;
  const ergebnis = ziel.zeige(...argumente);
  if (typeof ergebnis === 'function') verlassen = ergebnis;
  return ergebnis;
}

// Back from a sub-screen to the destination it was opened from (a tab when there is none).
export function zurueck(ersatz = 'konto') {
  return zeige(vorher && vorher !== aktuell ? vorher : ersatz);
}

// The destination shown, or null before the first.
export function gezeigt() {
  return aktuell;
}

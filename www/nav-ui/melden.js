// The hazard report sheet of a trip: a kind, the current position, and the server's "meldung".
import { el, leeren } from '../app/bausteine.js';
import { nav } from './zustand.js';
import { L } from './texte.js';
import { TC } from './route.js';

const ARTEN = [['sperrung', 'Weg gesperrt'], ['stau', 'Stau'], ['furt', 'Furt zu tief'], ['sonstiges', 'Sonstiges']];
const ZU_NACH_MS = 2500;

// "Melden": opens the sheet, or closes the open one.
export function meldenUmschalten() {
  const fahrt = nav.st;
  if (!fahrt || !fahrt.aktiv) return;
  if (fahrt.melden) {
    fahrt.melden.remove();
    fahrt.melden = null;
    return;
  }
  const blatt = el('div', { class: 'nav-blatt nav-melden' }, [
    el('strong', { text: L('Was ist los?') }),
    ...ARTEN.map(([art, name]) => el('button', { text: L(name), onclick: () => melden(blatt, art) })),
    el('button', { class: 'nav-leise', text: L('Abbrechen'), onclick: () => weg(blatt) }),
  ]);
  nav.ctx.ansicht.appendChild(blatt);
  fahrt.melden = blatt;
}

function weg(blatt) {
  blatt.remove();
  if (nav.st && nav.st.melden === blatt) nav.st.melden = null;
}

function ergebnis(blatt, text) {
  leeren(blatt);
  blatt.appendChild(el('p', { text }));
  setTimeout(() => weg(blatt), ZU_NACH_MS);
}

async function melden(blatt, art) {
  const pos = nav.ctx.position();
  if (!pos) return ergebnis(blatt, L('Ich habe gerade keinen Standort.'));
  try {
    await nav.ctx.api(TC + 'meldung', { method: 'POST', body: { art, lat: pos.lat, lng: pos.lng } });
    ergebnis(blatt, L('Danke, du hilfst den anderen.'));
  } catch {
    ergebnis(blatt, L('Das hat gerade nicht geklappt. Bitte gleich noch einmal.'));
  }
}

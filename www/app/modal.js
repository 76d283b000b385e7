// The app's own cards over the whole window (the server's pop-ups, confirmations): the frame behind
// is inert while a card is open, Tab and Shift+Tab stay in the card, Escape closes it, and the focus
// goes back where it was. The page never uses the engine's alert, confirm or prompt.
import { el } from './bausteine.js';

// Opens an empty card labelled `titel`; the caller fills `karte`, then calls `zeigen(fokus)`, which
// focuses `fokus` or else the card's first control.
// `schliessen()` removes it once, whoever calls it; `beimSchliessen` runs then; `offen()` tells
// whether it is still open.
export function modalOeffnen(titel, beimSchliessen = () => {}) {
  const karte = el('div', { class: 'qv-tp-k' });
  const huelle = el('div', { class: 'qv-tp', role: 'dialog', 'aria-modal': 'true', 'aria-label': titel }, [karte]);
  const app = document.getElementById('app');
  const vorher = document.activeElement;
  let offen = true;
  const taste = (e) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      schliessen();
    } else if (e.key === 'Tab') {
      fokusHalten(karte, e);
    }
  };
  function schliessen() {
    if (!offen) return;
    offen = false;
    document.removeEventListener('keydown', taste, true);
    if (app) app.inert = false;
    huelle.remove();
    beimSchliessen();
    if (vorher && vorher.isConnected && typeof vorher.focus === 'function') vorher.focus();
  }
  function zeigen(fokus) {
    karte.tabIndex = -1;
    document.body.appendChild(huelle);
    if (app) app.inert = true;
    document.addEventListener('keydown', taste, true);
    (fokus || karte.querySelector('button:not(:disabled), textarea') || karte).focus();
  }
  return { huelle, karte, zeigen, schliessen, offen: () => offen };
}

// Asks the member: resolves with true for the button `ja` (also Enter, which it holds the focus
// for) and false for `nein`, Escape or a card that goes otherwise.
export function bestaetigen({ titel, text, ja, nein = 'Abbrechen' }) {
  return new Promise((antworten) => {
    let antwort = false;
    const modal = modalOeffnen(titel, () => antworten(antwort));
    const knopf = (beschriftung, haupt, wert) => el('button', {
      type: 'button', class: haupt ? 'qv-tp-pri' : 'qv-tp-sec', text: beschriftung,
      onclick: () => {
        antwort = wert;
        modal.schliessen();
      },
    });
    const jaKnopf = knopf(ja, true, true);
    modal.karte.append(
      el('b', { class: 'qv-tp-t', text: titel }),
      text ? el('div', { class: 'qv-tp-x', text }) : null,
      el('div', { class: 'qv-tp-z' }, [knopf(nein, false, false), jaKnopf]),
    );
    modal.zeigen(jaKnopf);
  });
}

// Tab and Shift+Tab go round the card's own controls and never leave it.
function fokusHalten(karte, e) {
  const ziele = [...karte.querySelectorAll('button, textarea, input, a[href]')].filter((n) => !n.disabled);
  e.preventDefault();
  if (ziele.length === 0) {
    karte.focus();
    return;
  }
  const i = ziele.indexOf(document.activeElement);
  const n = e.shiftKey ? (i <= 0 ? ziele.length - 1 : i - 1) : (i < 0 || i === ziele.length - 1 ? 0 : i + 1);
  ziele[n].focus();
}

// Server pop-ups for testers: the schedule that asks the community server whether a card is due,
// the card itself and the answer sent back. Titles, texts and labels all come from the server and
// are set as plain text; the server alone decides what is due and when.
import { alsText, el, leeren, sitzungBeendet } from './rahmen.js';
import { istAbgemeldet } from './netz.js';
import { angemeldet, api, V1 } from './api.js';
import { tab } from './tabs.js';
import { navFrage } from './bibliotheken.js';
import { modalOeffnen } from './modal.js';

const ERSTE_FRAGE_MS = 8000;
const NACH_RUECKKEHR_MS = 4000;
const ABSTAND_MS = 30 * 60 * 1000;
const NOCHMAL_MS = 20000;
const DANKE_MS = 1600;
const SATZ_MAX = 300;

// A card is open; the time of the last poll (0: none yet, or the next trigger may ask at once);
// the one quick retry after a failed poll is used (for the page's whole life).
let popOffen = false;
let popLetzte = 0;
let popNochmal = false;

// An answer's object, or an empty one when it is anything else.
function objekt(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

// Guidance comes from another script; without it, or when it fails to answer, no trip is running.
const fahrtLaeuft = () => navFrage('laeuft');

// Armed once at load: a poll 8 s after load, 4 s after the page becomes visible again, and every 30 minutes.
export function popPlan() {
  setTimeout(popFrage, ERSTE_FRAGE_MS);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') setTimeout(popFrage, NACH_RUECKKEHR_MS);
  });
  setInterval(popFrage, ABSTAND_MS);
}

async function popFrage() {
  if (popOffen || !angemeldet() || fahrtLaeuft() || document.hidden) return;
  if (Date.now() - popLetzte < ABSTAND_MS) return;
  // Set before asking, so that triggers firing while the request is under way do nothing.
  popLetzte = Date.now();
  let d;
  try {
    d = objekt(await api(V1 + 'popup', { nurJson: true }));
  } catch (e) {
    // 401 and 403: the feature is off for this member; the next poll comes after 30 minutes at the earliest.
    if (e && (e.status === 401 || e.status === 403)) return;
    // A refused renewal: the session has ended, and nothing is asked again until a sign-in.
    if (istAbgemeldet(e)) {
      sitzungBeendet();
      return;
    }
    popLetzte = 0;
    if (!popNochmal) {
      popNochmal = true;
      setTimeout(popFrage, NOCHMAL_MS);
    }
    return;
  }
  const p = d.popup;
  if (p !== null && typeof p === 'object' && !Array.isArray(p) && !popOffen && !fahrtLaeuft()) popZeige(p, objekt(d.texte));
}

// The tab for a task's target: the account, the fault finder or the map; anything else changes nothing.
export function popZiel(ziel) {
  const z = typeof ziel === 'string' ? ziel : '';
  if (z.startsWith('/tarnholm/konto')) tab('konto');
  else if (z.startsWith('/tarnholm/handbuch') || z.startsWith('/tarnholm/wissen')) tab('handbuch');
  else if (z.startsWith('/tarnholm/')) tab('karte');
}

function popZeige(p, T) {
  const label = (k) => alsText(objekt(T)[k]);
  const feld = (k) => alsText(p[k]);
  popOffen = true;

  // The card holds the keyboard while it is open; Escape closes it at any time without sending
  // anything, as "later" would.
  const { huelle, karte, zeigen, schliessen, offen } = modalOeffnen(feld('titel'), () => {
    popOffen = false;
  });
  const senden = (aktion, extra) =>
    api(V1 + 'popup/antwort', { method: 'POST', body: { id: p.id, art: p.art, aktion, ...extra } });
  // Answers whose outcome nobody waits for close the card before the server has answered.
  const sendenUndSchliessen = (aktion) => {
    senden(aktion).catch(() => {});
    schliessen();
  };
  const knopf = (text, haupt, onclick) =>
    el('button', { type: 'button', class: haupt ? 'qv-tp-pri' : 'qv-tp-sec', text, onclick });
  const alleSperren = () => {
    for (const k of huelle.querySelectorAll('button')) k.disabled = true;
  };
  const titel = (text) => el('b', { class: 'qv-tp-t', text });
  const absatz = (text) => el('div', { class: 'qv-tp-x', text });

  // Feedback and consent wait for the server's `ok`; until then the member may try again.
  const statusZeile = el('div', { class: 'qv-tp-x qv-tp-f', role: 'status' });
  const mitBestaetigung = (zeile, beiOk) => async (aktion, extra) => {
    const knoepfe = [...zeile.querySelectorAll('button')];
    statusZeile.textContent = '';
    for (const k of knoepfe) k.disabled = true;
    let ok = false;
    try {
      ok = objekt(await senden(aktion, extra)).ok === true;
    } catch {
      ok = false;
    }
    for (const k of knoepfe) k.disabled = false;
    if (ok) beiOk();
    else statusZeile.textContent = label('fehler');
  };

  if (p.art === 'aufgabe') {
    const zeile = el('div', { class: 'qv-tp-z' });
    // Accepting waits for the answer, then goes to the target; a failure closes only.
    const los = async () => {
      alleSperren();
      try {
        await senden('los');
      } catch {
        schliessen();
        return;
      }
      // A card closed meanwhile (Escape) goes nowhere.
      if (!offen()) return;
      schliessen();
      popZiel(p.ziel);
    };
    zeile.append(
      knopf(label('los'), true, los),
      knopf(label('spaeter'), false, () => sendenUndSchliessen('spaeter')),
      knopf(label('nicht'), false, () => sendenUndSchliessen('nicht')),
    );
    const widerruf = feld('widerruf');
    karte.append(...[
      feld('gruss') && el('div', { class: 'qv-tp-g', text: feld('gruss') }),
      titel(feld('titel')),
      absatz(feld('text')),
      zeile,
      widerruf && el('button', {
        type: 'button',
        class: 'qv-tp-sec qv-tp-wid',
        text: widerruf,
        onclick: () => {
          alleSperren();
          senden('widerruf').catch(() => {}).then(schliessen);
        },
      }),
    ].filter(Boolean));
  } else if (p.art === 'feedback') {
    const satz = el('textarea', {
      class: 'qv-tp-satz', rows: '2', maxlength: String(SATZ_MAX), placeholder: label('satz'), 'aria-label': label('satz'),
    });
    const zeile = el('div', { class: 'qv-tp-z' });
    const antworten = mitBestaetigung(zeile, () => {
      leeren(karte);
      karte.appendChild(absatz(label('danke')));
      setTimeout(schliessen, DANKE_MS);
    });
    zeile.append(
      knopf(label('hoch'), true, () => antworten('hoch', { satz: satz.value })),
      knopf(label('runter'), false, () => antworten('runter', { satz: satz.value })),
      knopf(label('spaeter'), false, schliessen),
    );
    karte.append(...[titel(label('klappt')), feld('titel') && absatz(feld('titel')), satz, statusZeile, zeile].filter(Boolean));
  } else if (p.art === 'einwilligung') {
    const zeile = el('div', { class: 'qv-tp-z' });
    const antworten = mitBestaetigung(zeile, schliessen);
    zeile.append(knopf(feld('ja'), true, () => antworten('ja')), knopf(feld('nein'), false, () => antworten('nein')));
    karte.append(titel(feld('titel')), absatz(feld('text')), statusZeile, zeile);
  } else {
    karte.append(
      titel(feld('titel')),
      absatz(feld('text')),
      el('div', { class: 'qv-tp-z' }, [knopf(label('ok'), true, () => sendenUndSchliessen('ok'))]),
    );
  }
  zeigen();
}

// The beta tester card of the account screen and the participation terms. Admission and terms are
// the server's; the card shows what it answers.
import { alsText, el, leeren, seite, zurueckKnopf, fehlerText, fehlerZeigen, sitzungBeendet } from './rahmen.js';
import { istNetzfehler, istAbgemeldet } from './netz.js';
import { api, V1 } from './api.js';
import { zeige } from './wege.js';
import { MODELL } from './plattform.js';
import { DATENSCHUTZ_ERSATZ, oeffne } from './rechtliches.js';
import { webAdresse } from './adressen.js';

// An answer's object, or an empty one when it is anything else.
function objekt(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

// The card at once, filled when the server has told the member's status.
export function betaKarte() {
  const karte = el('div', { class: 'karte' }, [el('p', { class: 'klein', text: 'Beta wird geprüft …' })]);
  api(V1 + 'me/tester').then((d) => {
    zeichneKarte(karte, objekt(d).tester);
  }, () => {
    leeren(karte);
    karte.appendChild(el('p', { class: 'klein', text: 'Beta-Status gerade nicht erreichbar (kein Netz?).' }));
  });
  return karte;
}

function haken(id, satz) {
  const box = el('input', { type: 'checkbox', id });
  return [el('label', { class: 'haken', for: id }, [box, ' ' + satz]), box];
}

function zeichneKarte(karte, tester) {
  const t = objekt(tester);
  const bed = objekt(t.bedingungen);
  const inKraft = bed.an === true;
  leeren(karte);
  karte.appendChild(el('b', { text: 'Beta-Test' }));

  if (t.status === 'aktiv') {
    karte.appendChild(el('p', { text: 'Du bist Betatester. Danke, dass du mithilfst!' }));
    if (inKraft && bed.zugestimmt !== true) {
      karte.append(
        el('p', { class: 'klein', text: 'Es gibt neue Teilnahmebedingungen. Bitte lies sie und bestätige.' }),
        el('button', { class: 'knopf zweit', text: 'Bedingungen lesen', onclick: () => zeige('bedingungen') }),
      );
    }
    return;
  }
  if (t.status === 'warte') {
    karte.appendChild(el('p', { text: 'Du stehst auf der Warteliste. Wir melden uns, sobald ein Platz frei ist.' }));
    return;
  }

  const [dsZeile, dsBox] = haken('bt-ds', 'Ich habe die Datenschutzhinweise gelesen.');
  const [bedZeile, bedBox] = inKraft ? haken('bt-bed', 'Ich stimme den Teilnahmebedingungen zu.') : [null, null];
  const anmelden = el('button', { class: 'knopf', text: 'Als Betatester anmelden' });
  const zeile = el('div', { class: 'fehler' });
  karte.append(...[
    el('p', { class: 'klein', text: 'Quarvel ist in der Beta. Du kannst dich als Betatester anmelden und mithelfen.' }),
    dsZeile,
    el('button', {
      class: 'link',
      text: 'Datenschutz lesen',
      onclick: (e) => oeffne('datenschutz', webAdresse(bed.datenschutz) || DATENSCHUTZ_ERSATZ, e.currentTarget),
    }),
    bedZeile,
    inKraft && el('button', { class: 'link', text: 'Bedingungen lesen', onclick: () => zeige('bedingungen') }),
    anmelden,
    zeile,
  ].filter(Boolean));

  anmelden.addEventListener('click', async () => {
    if (!dsBox.checked || (inKraft && !bedBox.checked)) {
      zeile.textContent = 'Bitte setze die Haken.';
      return;
    }
    anmelden.disabled = true;
    zeile.textContent = '';
    try {
      const d = await api(V1 + 'me/tester', {
        method: 'POST',
        body: { ds_ok: true, bed_ok: Boolean(bedBox && bedBox.checked), modell: MODELL },
      });
      zeichneKarte(karte, objekt(d).tester);
    } catch (e) {
      anmelden.disabled = false;
      if (istAbgemeldet(e)) sitzungBeendet();
      else zeile.textContent = istNetzfehler(e) ? 'Keine Verbindung. Bitte später noch einmal.' : e.message;
    }
  });
}

export function zeigeBedingungen() {
  const inhalt = el('div', {}, [el('p', { class: 'klein', text: 'Lade …' })]);
  const zeile = el('div', { class: 'fehler' });
  seite([zurueckKnopf('‹ Konto'), el('h1', { text: 'Teilnahmebedingungen' }), inhalt, zeile]);

  api(V1 + 'me/bedingungen').then((d) => {
    const b = objekt(objekt(d).bedingungen);
    const abschnitte = Array.isArray(b.abschnitte) ? b.abschnitte.map(objekt) : [];
    leeren(inhalt);
    for (const a of abschnitte) inhalt.append(el('h2', { text: alsText(a.titel) }), el('p', { text: alsText(a.text) }));
    if (abschnitte.length === 0) {
      inhalt.appendChild(el('p', { class: 'klein', text: 'Aktuell gibt es keine Teilnahmebedingungen zu bestätigen.' }));
    }
    if (b.an === true && b.zugestimmt !== true) {
      const zustimmen = el('button', { class: 'knopf', text: 'Ich stimme zu' });
      zustimmen.addEventListener('click', async () => {
        zustimmen.disabled = true;
        try {
          await api(V1 + 'me/bedingungen', { method: 'POST', body: { zugestimmt: true } });
          zeige('konto');
        } catch (e) {
          zustimmen.disabled = false;
          fehlerZeigen(zeile, e);
        }
      });
      inhalt.appendChild(zustimmen);
    } else if (b.an === true) {
      inhalt.appendChild(el('p', { class: 'klein', text: 'Du hast diesen Bedingungen zugestimmt.' }));
    }
  }, (e) => {
    if (istAbgemeldet(e)) {
      sitzungBeendet();
      return;
    }
    leeren(inhalt);
    inhalt.appendChild(el('p', { class: 'klein', text: istNetzfehler(e) ? 'Keine Verbindung.' : fehlerText(e) }));
  });
}

// Sign-in: the five screens of a member who is not signed in. The server checks every input; the
// screens only trim the e-mail address and the code and send passwords exactly as typed. Enter in a
// field presses the screen's main button.
import { rahmen, el, seite, feld, wert, knopfLauf, logo, mitEnter } from './rahmen.js';
import { api, V1, geraet, tokenSpeichern } from './api.js';
import { start } from './tabs.js';

function anmeldeAnfrage(pfad, body) {
  return api(V1 + pfad, { method: 'POST', body, auth: false });
}

function zurueckKnopf() {
  const k = el('button', { class: 'zurueck', text: '‹ Zurück' });
  k.addEventListener('click', () => zeigeLogin());
  return k;
}

export function zeigeLogin() {
  rahmen.leiste.hidden = true;
  const anmelden = el('button', { class: 'knopf', text: 'Anmelden' });
  const neu = el('button', { class: 'link', text: 'Neu hier? Konto anlegen' });
  const vergessen = el('button', { class: 'link', text: 'Passwort vergessen' });
  const s = seite([
    logo(),
    el('h1', { text: 'Quarvel' }),
    el('p', { class: 'klein', text: 'Melde dich an, um Karte, Handbuch und Treffpunkte zu nutzen.' }),
    ...feld('em', 'E-Mail', 'email', 'username'),
    ...feld('pw', 'Passwort', 'password', 'current-password'),
    anmelden,
    el('div', { class: 'fehler' }),
    neu,
    vergessen,
  ]);

  mitEnter(s, anmelden);
  anmelden.addEventListener('click', () => knopfLauf(anmelden, async () => {
    const em = wert('em').trim();
    let antwort;
    try {
      antwort = await anmeldeAnfrage('auth/login', { email: em, password: wert('pw'), geraet: geraet() });
    } catch (e) {
      // An account that still waits for its code is no error: the member goes on to the code entry.
      if (e.code === 'tkw_unbestaetigt') {
        zeigeCode(em);
        return;
      }
      throw e;
    }
    tokenSpeichern(antwort);
    start();
  }));
  neu.addEventListener('click', () => zeigeRegistrieren());
  vergessen.addEventListener('click', () => zeigeReset());
}

function zeigeRegistrieren() {
  const senden = el('button', { class: 'knopf', text: 'Code per E-Mail senden' });
  const s = seite([
    zurueckKnopf(),
    el('h1', { text: 'Konto anlegen' }),
    el('p', { class: 'klein', text: 'Du bekommst einen 6-stelligen Code per E-Mail.' }),
    ...feld('em', 'E-Mail', 'email', 'username'),
    ...feld('pw', 'Passwort (mindestens 8 Zeichen)', 'password', 'new-password'),
    senden,
    el('div', { class: 'fehler' }),
  ]);

  mitEnter(s, senden);
  senden.addEventListener('click', () => knopfLauf(senden, async () => {
    const em = wert('em').trim();
    await anmeldeAnfrage('auth/register', { email: em, password: wert('pw'), geraet: geraet() });
    zeigeCode(em);
  }));
}

function zeigeCode(em) {
  const [codeLabel, code] = feld('cd', '6-stelliger Code', 'text', 'one-time-code');
  code.setAttribute('inputmode', 'numeric');
  const bestaetigen = el('button', { class: 'knopf', text: 'Bestätigen' });
  const nochmal = el('button', { class: 'link', text: 'Neuen Code senden' });
  const zeile = el('div', { class: 'fehler' });
  const s = seite([
    zurueckKnopf(),
    el('h1', { text: 'Code eingeben' }),
    el('p', { class: 'klein', text: `Wir haben einen Code an ${em} geschickt. Er gilt 15 Minuten.` }),
    codeLabel,
    code,
    bestaetigen,
    zeile,
    nochmal,
  ]);
  mitEnter(s, bestaetigen);

  bestaetigen.addEventListener('click', () => knopfLauf(bestaetigen, async () => {
    tokenSpeichern(await anmeldeAnfrage('auth/confirm', { email: em, code: wert('cd').trim(), geraet: geraet() }));
    start();
  }));
  // Button work too: one request per click, and a failure in German like every other.
  nochmal.addEventListener('click', () => knopfLauf(nochmal, async () => {
    await anmeldeAnfrage('auth/resend-code', { email: em });
    zeile.textContent = 'Neuer Code ist unterwegs.';
  }));
}

function zeigeReset() {
  const senden = el('button', { class: 'knopf', text: 'Code senden' });
  const s = seite([
    zurueckKnopf(),
    el('h1', { text: 'Passwort vergessen' }),
    ...feld('em', 'E-Mail', 'email', 'username'),
    senden,
    el('div', { class: 'fehler' }),
  ]);

  mitEnter(s, senden);
  senden.addEventListener('click', () => knopfLauf(senden, async () => {
    const em = wert('em').trim();
    await anmeldeAnfrage('auth/password-reset-request', { email: em });
    zeigeResetCode(em);
  }));
}

function zeigeResetCode(em) {
  const aendern = el('button', { class: 'knopf', text: 'Passwort ändern' });
  const s = seite([
    zurueckKnopf(),
    el('h1', { text: 'Neues Passwort' }),
    ...feld('cd', 'Code aus der E-Mail', 'text', 'one-time-code'),
    ...feld('pw', 'Neues Passwort', 'password', 'new-password'),
    aendern,
    el('div', { class: 'fehler' }),
  ]);

  mitEnter(s, aendern);
  aendern.addEventListener('click', () => knopfLauf(aendern, async () => {
    await anmeldeAnfrage('auth/password-reset', { email: em, code: wert('cd').trim(), password: wert('pw') });
    zeigeLogin();
  }));
}

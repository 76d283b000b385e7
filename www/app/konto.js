// Account tab: who is signed in, the beta card, offline loading of the fault finder, the member's
// data, sign-out, the legal pages and account deletion.
import { el, feld, knopfLauf, seite, wert, zurueckKnopf } from './rahmen.js';
import { sp } from './speicher.js';
import { api, V1 } from './api.js';
import { zeige } from './wege.js';
import { alleLaden } from './pakete.js';
import { betaKarte } from './beta.js';
import { DATENSCHUTZ_ERSATZ, IMPRESSUM_ERSATZ, oeffne } from './rechtliches.js';
import { GEONAMES_DOMAIN } from 'qv-konfig';

// "Name · Adresse", or the address alone when there is no name.
function kopfzeile(konto) {
  const k = konto !== null && typeof konto === 'object' ? konto : {};
  return [k.name, k.email].filter((t) => typeof t === 'string' && t !== '').join(' · ');
}

function offlineZeile() {
  const k = sp('konto');
  return k && typeof k.email === 'string' && k.email !== '' ? `${k.email} (offline)` : 'Offline';
}

export function zeigeKonto() {
  const kopf = el('p', { class: 'klein', text: 'Lade …' });
  const laden = el('button', { class: 'knopf zweit', text: 'Alle Fahrzeuge offline laden' });
  const status = el('p', { class: 'klein' });
  seite([
    el('h1', { text: 'Konto' }),
    el('div', { class: 'karte' }, [kopf]),
    betaKarte(),
    el('button', { class: 'knopf zweit', text: 'Offline-Karten', onclick: () => zeige('kartenpakete') }),
    laden,
    status,
    el('button', { class: 'knopf zweit', text: 'Meine Daten ansehen', onclick: () => zeige('daten') }),
    el('button', { class: 'knopf zweit', text: 'Abmelden', onclick: () => abmelden() }),
    el('h2', { text: 'Rechtliches' }),
    el('button', { class: 'link', text: 'Datenschutzerklärung', onclick: () => oeffne('datenschutz', DATENSCHUTZ_ERSATZ) }),
    el('button', { class: 'link', text: 'Impressum', onclick: () => oeffne('impressum', IMPRESSUM_ERSATZ) }),
    el('p', {
      class: 'klein',
      text: `Ortsdaten: GeoNames (${GEONAMES_DOMAIN}), CC BY 4.0. Karte: © OpenStreetMap-Mitwirkende.`,
    }),
    el('button', { class: 'knopf gefahr', text: 'Konto löschen', onclick: () => zeige('loeschen') }),
  ]);
  laden.addEventListener('click', () => knopfLauf(laden, () => alleLaden(status)));

  api(V1 + 'me').then((d) => {
    kopf.textContent = kopfzeile(d && d.konto);
  }, () => {
    kopf.textContent = offlineZeile();
  });
}

function lokalAbmelden() {
  sp('tok', null);
  sp('konto', null);
  zeige('login');
}

// The server is told first, so that the request still carries the token; whatever it answers, also
// without a network, the device is signed out.
async function abmelden() {
  try {
    await api(V1 + 'auth/logout', { method: 'POST' });
  } catch {
    // Signed out here all the same.
  }
  lokalAbmelden();
}

export function zeigeDaten() {
  const block = el('pre', { class: 'klein daten', text: 'Lade …' });
  seite([zurueckKnopf('‹ Konto'), el('h1', { text: 'Meine Daten' }), block]);
  api(V1 + 'me/daten').then((d) => {
    block.textContent = JSON.stringify(d, null, 2);
  }, (e) => {
    block.textContent = e.message;
  });
}

export function zeigeLoeschen() {
  const loeschen = el('button', { class: 'knopf gefahr', text: 'Konto endgültig löschen' });
  seite([
    zurueckKnopf('‹ Konto'),
    el('h1', { text: 'Konto löschen' }),
    el('p', { text: 'Dein Konto, deine Daten und alle angemeldeten Geräte werden gelöscht. Das lässt sich nicht rückgängig machen.' }),
    ...feld('pw', 'Passwort', 'password', 'current-password'),
    ...feld('wt', 'Zur Bestätigung LÖSCHEN eintippen', 'text', 'off'),
    loeschen,
    el('div', { class: 'fehler' }),
  ]);
  loeschen.addEventListener('click', () => knopfLauf(loeschen, async () => {
    await api(V1 + 'me/loeschen', { method: 'POST', body: { password: wert('pw'), wort: wert('wt').trim() } });
    lokalAbmelden();
  }));
}

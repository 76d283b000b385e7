// Account tab: who is signed in, the beta card, offline loading of the fault finder, the member's
// data, sign-out, the legal pages and account deletion.
import { el, feld, knopfLauf, seite, wert } from './rahmen.js';
import { sp } from './speicher.js';
import { api, V1 } from './api.js';
import { zeigeLogin } from './anmeldung.js';
import { alleLaden } from './handbuch.js';
import { betaKarte } from './beta.js';
import { zeigeKartenPakete } from './kartenpakete.js';
import { GEONAMES_DOMAIN, LEGAL_ORIGIN } from 'qv-konfig';

// The legal pages used when the app configuration cannot be had or names none.
export const DATENSCHUTZ_ERSATZ = LEGAL_ORIGIN + '/quarvel/datenschutz/';
const IMPRESSUM_ERSATZ = LEGAL_ORIGIN + '/impressum/';

// The back button of the account's sub-screens.
export function zurueckZumKonto() {
  return el('button', { class: 'zurueck', text: '‹ Konto', onclick: () => zeigeKonto() });
}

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
    el('button', { class: 'knopf zweit', text: 'Offline-Karten', onclick: () => zeigeKartenPakete() }),
    laden,
    status,
    el('button', { class: 'knopf zweit', text: 'Meine Daten ansehen', onclick: () => zeigeDaten() }),
    el('button', { class: 'knopf zweit', text: 'Abmelden', onclick: () => abmelden() }),
    el('h2', { text: 'Rechtliches' }),
    el('button', { class: 'link', text: 'Datenschutzerklärung', onclick: () => oeffne('datenschutz', DATENSCHUTZ_ERSATZ) }),
    el('button', { class: 'link', text: 'Impressum', onclick: () => oeffne('impressum', IMPRESSUM_ERSATZ) }),
    el('p', {
      class: 'klein',
      text: `Ortsdaten: GeoNames (${GEONAMES_DOMAIN}), CC BY 4.0. Karte: © OpenStreetMap-Mitwirkende.`,
    }),
    el('button', { class: 'knopf gefahr', text: 'Konto löschen', onclick: () => zeigeLoeschen() }),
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
  zeigeLogin();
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

// Only web addresses are opened; anything else from the server is as good as no address.
export function webAdresse(v) {
  if (typeof v !== 'string' || v === '') return null;
  try {
    const u = new URL(v);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}

// Opens a legal page in the system's browser: as a link meant for a new window, which the shell
// hands to the system instead of opening a window.
export async function oeffne(key, fallback) {
  let ziel = fallback;
  try {
    const d = await api(V1 + 'app/config', { auth: false });
    const links = d && d.links;
    const adresse = links !== null && typeof links === 'object' ? webAdresse(links[key]) : null;
    if (adresse) ziel = adresse;
  } catch {
    // The fallback page then.
  }
  const link = el('a', { href: ziel, target: '_blank', rel: 'noopener noreferrer', hidden: '' });
  document.body.appendChild(link);
  link.click();
  link.remove();
}

export function zeigeDaten() {
  const block = el('pre', { class: 'klein daten', text: 'Lade …' });
  seite([zurueckZumKonto(), el('h1', { text: 'Meine Daten' }), block]);
  api(V1 + 'me/daten').then((d) => {
    block.textContent = JSON.stringify(d, null, 2);
  }, (e) => {
    block.textContent = e.message;
  });
}

export function zeigeLoeschen() {
  const loeschen = el('button', { class: 'knopf gefahr', text: 'Konto endgültig löschen' });
  seite([
    zurueckZumKonto(),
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

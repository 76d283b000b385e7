// Account tab: who is signed in, the beta card, offline loading of the fault finder, the member's
// data, sign-out, the legal pages and account deletion.
import { el, feld, knopfLauf, leeren, seite, wert, zurueckKnopf, fehlerText, sitzungBeendet } from './rahmen.js';
import { istAbgemeldet, mitFrist } from './netz.js';
import { sp, sprache } from './einstellungen.js';
import { api, V1 } from './api.js';
import { frageSchale } from './schale.js';
import { zeige } from './wege.js';
import { alleLaden } from './datenpakete.js';
import { betaKarte } from './beta.js';
import { GEKUERZT, datenBaum } from './datenansicht.js';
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

// The load of all models outlives the account screen, and only one runs at a time: while it runs,
// its progress goes to the button and status line of the account screen shown now.
const allesLaden = { lauf: null, text: '', knopf: null, zeile: null };

function allesLadenStarten() {
  if (allesLaden.lauf) return;
  const melden = (t) => {
    allesLaden.text = t;
    allesLaden.zeile.textContent = t;
  };
  allesLaden.knopf.disabled = true;
  allesLaden.lauf = alleLaden(melden).finally(() => {
    allesLaden.lauf = null;
    allesLaden.knopf.disabled = false;
  });
}

// The guidance language: "Systemsprache" leaves it to the system; any stored tag that does not
// begin with "en" speaks German.
function sprachWahl() {
  const wahl = el('select', { id: 'sprache' }, [
    el('option', { value: '', text: 'Systemsprache' }),
    el('option', { value: 'de', text: 'Deutsch' }),
    el('option', { value: 'en', text: 'English' }),
  ]);
  const tag = sprache().toLowerCase();
  wahl.value = tag === '' ? '' : tag.startsWith('en') ? 'en' : 'de';
  wahl.addEventListener('change', () => sprache(wahl.value));
  return [el('label', { for: 'sprache', text: 'Sprache der Ansagen' }), wahl];
}

export function zeigeKonto() {
  const kopf = el('p', { class: 'klein', text: 'Lade …' });
  const laden = el('button', { class: 'knopf zweit', text: 'Alle Fahrzeuge offline laden' });
  const status = el('p', { class: 'klein' });
  const link = (text, key, fallback) => el('button', { class: 'link', text, onclick: (e) => oeffne(key, fallback, e.currentTarget) });
  seite([
    el('h1', { text: 'Konto' }),
    el('div', { class: 'karte' }, [kopf]),
    betaKarte(),
    el('button', { class: 'knopf zweit', text: 'Offline-Karten', onclick: () => zeige('kartenpakete') }),
    laden,
    status,
    ...sprachWahl(),
    el('button', { class: 'knopf zweit', text: 'Meine Daten ansehen', onclick: () => zeige('daten') }),
    el('button', { class: 'knopf zweit', text: 'Abmelden', onclick: () => abmelden() }),
    el('h2', { text: 'Rechtliches' }),
    link('Datenschutzerklärung', 'datenschutz', DATENSCHUTZ_ERSATZ),
    link('Impressum', 'impressum', IMPRESSUM_ERSATZ),
    el('p', {
      class: 'klein',
      text: `Ortsdaten: GeoNames (${GEONAMES_DOMAIN}), CC BY 4.0. Karte: © OpenStreetMap-Mitwirkende.`,
    }),
    el('button', { class: 'knopf gefahr', text: 'Konto löschen', onclick: () => zeige('loeschen') }),
  ]);
  allesLaden.knopf = laden;
  allesLaden.zeile = status;
  if (allesLaden.lauf) {
    laden.disabled = true;
    status.textContent = allesLaden.text;
  }
  laden.addEventListener('click', allesLadenStarten);

  api(V1 + 'me').then((d) => {
    kopf.textContent = kopfzeile(d && d.konto);
  }, (e) => {
    if (istAbgemeldet(e)) sitzungBeendet();
    else kopf.textContent = offlineZeile();
  });
}

// Signs out on this computer: the tokens and what belongs to the member here (the account record,
// the saved trip, a half-typed problem report) go; offline maps and fault-finder packages stay.
function lokalAbmelden() {
  sp('tok', null);
  sp('konto', null);
  try {
    localStorage.removeItem('qv_navroute');
  } catch {
    // storage unavailable: nothing stored to forget
  }
  const bericht = document.getElementById('qv-shot');
  if (bericht) bericht.remove();
  zeige('login');
}

// Signs out at once; the server is told in the background with the tokens captured here, so the
// member never waits for it. An expired access token is renewed for the logout alone (the answer
// is not stored). A second click finds nobody signed in and sends nothing.
function abmelden() {
  const t = sp('tok');
  lokalAbmelden();
  if (t && typeof t.r === 'string' && t.r !== '') abmeldungSenden(t).catch(() => {});
}

async function abmeldungSenden(t) {
  let a = t.a;
  if (typeof t.bis !== 'number' || t.bis < Date.now()) {
    const neu = await mitFrist(V1 + 'auth/refresh', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: t.r }),
    }, (antwort) => (antwort.ok ? antwort.json() : null));
    if (!neu || typeof neu.access_token !== 'string') return;
    a = neu.access_token;
  }
  await mitFrist(V1 + 'auth/logout', {
    method: 'POST',
    headers: { Accept: 'application/json', Authorization: 'Bearer ' + a },
  }, () => undefined);
}

// One node of the data tree as elements; server text only ever goes in as text.
function datenKnoten(k) {
  if (k.art === 'gekuerzt') return el('p', { class: 'gekuerzt', text: GEKUERZT });
  const kopf = k.titel === null ? null : el(k.art === 'wert' ? 'span' : 'div', { class: 'schluessel', text: k.titel });
  if (k.art === 'wert') return el('div', { class: 'zeile' }, [kopf, el('span', { class: 'wert', text: k.text })]);
  const inhalt = k.art === 'liste'
    ? el('ol', { class: 'eintraege' }, k.kinder.map((kind) => el('li', {}, [datenKnoten(kind)])))
    : el('div', { class: 'inhalt' }, k.kinder.map(datenKnoten));
  return el('div', { class: 'gruppe' }, [kopf, inhalt]);
}

// The suggested name of the saved data: today's date by the local calendar.
function datenDatei(jetzt = new Date()) {
  const zwei = (n) => String(n).padStart(2, '0');
  return `quarvel-meine-daten-${jetzt.getFullYear()}-${zwei(jetzt.getMonth() + 1)}-${zwei(jetzt.getDate())}.json`;
}

// The whole answer, not the shortened view, goes to the file; the shell writes it where the member
// chooses, as the page has no access to files.
async function datenSpeichern(antwort) {
  await frageSchale('speichern', {
    titel: 'Meine Daten speichern',
    name: datenDatei(),
    filter: { name: 'JSON-Dateien', muster: ['*.json'] },
    text: JSON.stringify(antwort, null, 2),
  });
}

export function zeigeDaten() {
  const block = el('div', { class: 'klein daten', text: 'Lade …' });
  const speichern = el('button', { class: 'knopf zweit', text: 'Als Datei speichern', disabled: '' });
  seite([zurueckKnopf('‹ Konto'), el('h1', { text: 'Meine Daten' }), speichern, el('div', { class: 'fehler' }), block]);
  api(V1 + 'me/daten').then((antwort) => {
    leeren(block);
    for (const k of datenBaum(antwort).kinder) block.appendChild(datenKnoten(k));
    speichern.addEventListener('click', () => knopfLauf(speichern, () => datenSpeichern(antwort)));
    speichern.disabled = false;
  }, (e) => {
    if (istAbgemeldet(e)) sitzungBeendet();
    else block.textContent = fehlerText(e);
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

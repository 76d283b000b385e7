// Offline map manager (Konto › Offline-Karten): the packages of the server's catalogue with their
// state on this device, then those stored here that the catalogue does not list, and the space all
// of them take; a tap downloads, pauses, resumes or deletes. The work is the package store's
// (QvKarten); this screen only shows it.
import { el, seite, leeren, alsText, zurueckKnopf, fehlerText } from './rahmen.js';
import { versionGleich } from '../karten/stuecke.js';
import { mb, ladeZeile, belegteBytes } from './groessen.js';
import { bibliothekenBereit, offlineKarten } from './bibliotheken.js';
import { bestaetigen } from './modal.js';

const PAUSIERT = 'Pausiert. Tippen zum Fortsetzen.';

// The store is looked up when it is needed, once the page has loaded it; any failure, also its
// absence, is a rejected result.
async function karten(art, ...argumente) {
  await bibliothekenBereit();
  const speicher = offlineKarten();
  if (!speicher) throw new Error('Offline-Karten sind nicht verfügbar.');
  return speicher[art](...argumente);
}

// The downloads started here, by package id: { text, knopf, zeile } with the status line's text and
// the entry that shows it now. They outlive redraws of the list and the screen itself, so that every
// drawing of the list shows each running download and pauses it on a tap.
const laeufe = new Map();
// The stop flag shared by the downloads started here (the store reads it between pieces), and
// whether the back button set it.
let abbruch = { stop: false };
// The screen shown last: { info, liste, platz, belegt, nummer }.
let schirm = null;

export function zeigeKartenPakete() {
  // A new stop flag per opening; downloads still running from an earlier opening keep theirs and
  // share it with the ones started now, so that a tap or the back button pauses every one of them.
  if (laeufe.size === 0) abbruch = { stop: false };
  const zurueck = zurueckKnopf('‹ Konto');
  zurueck.addEventListener('click', () => {
    abbruch.stop = true;
    abbruch.verlassen = true;
  });
  const info = el('p', { class: 'klein', text: 'Lade Liste …' });
  const liste = el('div', { class: 'liste' });
  const platz = el('p', { class: 'klein' });
  seite([
    zurueck,
    el('h1', { text: 'Offline-Karten' }),
    el('p', {
      class: 'klein',
      text: 'Lade die Länder, in denen du unterwegs bist, am besten im WLAN. Danach funktioniert die Karte ohne Netz. Die Pakete brauchen Platz auf diesem Computer.',
    }),
    info,
    liste,
    platz,
  ]);
  schirm = { info, liste, platz, belegt: null, nummer: 0 };
  zeichne(schirm);
}

async function zeichne(s) {
  // Of overlapping drawings (two downloads ending at once) only the newest fills the list.
  const nummer = ++s.nummer;
  let katalogFehler = false;
  const katalog = karten('katalog').catch((e) => {
    katalogFehler = true;
    s.info.textContent = 'Kartenliste nicht erreichbar: ' + fehlerText(e);
    return null;
  });
  let k, saetze;
  try {
    [k, saetze] = await Promise.all([katalog, karten('installiert')]);
  } catch {
    // Without the records the state of no package is known: the list is not drawn.
    return;
  }
  if (nummer !== s.nummer) return;
  const pakete = k && Array.isArray(k.pakete) ? k.pakete : [];
  leeren(s.liste);
  if (pakete.length > 0) s.info.textContent = '';
  else if (!katalogFehler) s.info.textContent = 'Noch keine Karten verfügbar.';
  for (const p of pakete) s.liste.appendChild(paketKnopf(p, saetze.find((satz) => satz.id === p.id)));
  // Stored here but not in the catalogue (or no catalogue): shown, and deleted on a tap.
  const imKatalog = new Set(pakete.map((p) => p.id));
  for (const satz of saetze) if (!imKatalog.has(satz.id)) s.liste.appendChild(nurHierKnopf(satz, !katalogFehler));
  s.belegt = new Map(saetze.map((satz) => [satz.id, belegteBytes(satz)]));
  platzZeigen(s);
}

function platzZeigen(s) {
  let summe = 0;
  for (const b of s.belegt.values()) summe += b;
  s.platz.textContent = `Alle Pakete zusammen: ${mb(summe)}`;
}

// One entry of the list: the name and its status line. While a download of the package runs, the
// entry shows its progress and a tap pauses it; otherwise a tap does `tippen`.
function eintrag(id, name, text, tippen) {
  const zeile = el('small', { text });
  const knopf = el('button', {}, [name, zeile]);
  const lauf = laeufe.get(id);
  if (lauf) anzeigen(lauf, knopf, zeile);
  knopf.addEventListener('click', () => {
    if (laeufe.has(id)) abbruch.stop = true;
    else tippen(knopf, zeile);
  });
  return knopf;
}

function anzeigen(lauf, knopf, zeile) {
  lauf.knopf = knopf;
  lauf.zeile = zeile;
  knopf.dataset.lauf = '1';
  zeile.textContent = lauf.text;
}

function paketKnopf(p, satz) {
  const name = alsText(p.name);
  const gleich = Boolean(satz && versionGleich(satz.version, p.version));
  const geladen = gleich && satz.fertig === true;
  const text = geladen ? `Geladen · ${mb(p.bytes)}` : mb(p.bytes) + (satz && satz.stuecke > 0 ? ' · angefangen' : '');
  return eintrag(p.id, name, text, (knopf, zeile) => {
    if (geladen) loeschenFragen(p.id, name, zeile);
    else herunterladen(p, gleich ? belegteBytes(satz) : 0, knopf, zeile);
  });
}

function nurHierKnopf(satz, katalogDa) {
  const name = alsText(satz.name) || alsText(satz.id);
  const bytes = Number.isSafeInteger(satz.bytes) ? satz.bytes : 0;
  const stand = satz.fertig === true ? `Geladen · ${mb(bytes)}` : mb(bytes) + (satz.stuecke > 0 ? ' · angefangen' : '');
  const text = katalogDa ? `${stand} · nicht mehr in der Kartenliste` : stand;
  return eintrag(satz.id, name, text, (knopf, zeile) => loeschenFragen(satz.id, name, zeile));
}

async function loeschenFragen(id, name, zeile) {
  const loeschen = await bestaetigen({
    titel: 'Offline-Karte löschen?', text: `${name} von diesem Computer löschen?`, ja: 'Löschen',
  });
  if (!loeschen) return;
  try {
    await karten('loeschen', id);
  } catch (e) {
    zeile.textContent = 'Fehler: ' + fehlerText(e);
    return;
  }
  neuZeichnen();
}

// `schon`: the bytes of this version stored already, where a resumed download starts.
async function herunterladen(p, schon, knopf, zeile) {
  const lauf = { text: ladeZeile(schon, p.bytes), knopf: null, zeile: null };
  laeufe.set(p.id, lauf);
  anzeigen(lauf, knopf, zeile);
  abbruch.stop = false;
  abbruch.verlassen = false;
  const flagge = abbruch;
  let ende = null;
  try {
    await karten('laden', p, (a, g) => {
      lauf.text = ladeZeile(a, g);
      lauf.zeile.textContent = lauf.text;
      if (schirm && schirm.belegt) {
        schirm.belegt.set(p.id, a);
        platzZeigen(schirm);
      }
    }, abbruch);
  } catch (e) {
    ende = e && e.message === 'Abgebrochen' ? PAUSIERT : 'Fehler: ' + fehlerText(e);
  }
  laeufe.delete(p.id);
  delete lauf.knopf.dataset.lauf;
  // Paused by leaving the screen: a screen opened again meanwhile shows what is stored, as it
  // would have had the download ended before.
  if (ende && !(ende === PAUSIERT && flagge.verlassen)) lauf.zeile.textContent = ende;
  else neuZeichnen();
}

// A screen that was left meanwhile is not drawn again.
function neuZeichnen() {
  if (schirm && schirm.liste.isConnected) zeichne(schirm);
}

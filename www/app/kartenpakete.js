// Offline map manager (Konto › Offline-Karten): the packages of the server's catalogue with their
// state on this device; a tap downloads, pauses, resumes or deletes. The work is the package
// store's (window.QvKarten); this screen only shows it.
import { el, seite, leeren, alsText } from './rahmen.js';
import { zurueckZumKonto } from './konto.js';
import { versionGleich } from '../karten/stuecke.js';

const GIB = 1073741824;
const MIB = 1048576;

// Size text of a byte count: from 1 GiB on in GB with one decimal and a decimal comma, below in
// whole MB; binary units, halves rounded up.
export function mb(b) {
  if (b >= GIB) return `${(Math.round((b * 10) / GIB) / 10).toFixed(1).replace('.', ',')} GB`;
  return `${Math.round(b / MIB)} MB`;
}

// The status line while a download runs: a of g bytes stored.
export function ladeZeile(a, g) {
  return `Lädt … ${Math.round((a * 100) / g)} % (${mb(a)} von ${mb(g)}) · Tippen zum Pausieren`;
}

const PAUSIERT = 'Pausiert. Tippen zum Fortsetzen.';

// The store is looked up when it is needed; any failure, also its absence, is a rejected result.
async function karten(art, ...argumente) {
  return window.QvKarten[art](...argumente);
}

export function zeigeKartenPakete() {
  // One stop flag per opening, shared by every download started here.
  const abbruch = { stop: false };
  const zurueck = zurueckZumKonto();
  zurueck.addEventListener('click', () => { abbruch.stop = true; });
  const info = el('p', { class: 'klein', text: 'Lade Liste …' });
  const liste = el('div', { class: 'liste' });
  seite([
    zurueck,
    el('h1', { text: 'Offline-Karten' }),
    el('p', {
      class: 'klein',
      text: 'Lade die Länder, in denen du unterwegs bist, am besten im WLAN. Danach funktioniert die Karte ohne Netz. Die Pakete brauchen Platz auf dem iPhone.',
    }),
    info,
    liste,
  ]);
  zeichne({ info, liste, abbruch });
}

async function zeichne(ansicht) {
  const { info, liste } = ansicht;
  let katalogFehler = false;
  const katalog = karten('katalog').catch((e) => {
    katalogFehler = true;
    info.textContent = 'Kartenliste nicht erreichbar: ' + (e && e.message);
    return null;
  });
  let k, saetze;
  try {
    [k, saetze] = await Promise.all([katalog, karten('installiert')]);
  } catch {
    // Without the records the state of no package is known: the list is not drawn.
    return;
  }
  const pakete = k && Array.isArray(k.pakete) ? k.pakete : [];
  leeren(liste);
  if (pakete.length > 0) info.textContent = '';
  else if (!katalogFehler) info.textContent = 'Noch keine Karten verfügbar.';
  for (const p of pakete) liste.appendChild(paketKnopf(p, saetze.find((s) => s.id === p.id), ansicht));
}

function paketKnopf(p, satz, ansicht) {
  const name = alsText(p.name);
  const geladen = Boolean(satz && satz.fertig === true && versionGleich(satz.version, p.version));
  const zeile = el('small', {
    text: geladen ? `Geladen · ${mb(p.bytes)}` : mb(p.bytes) + (satz && satz.stuecke > 0 ? ' · angefangen' : ''),
  });
  const knopf = el('button', {}, [name, zeile]);
  knopf.addEventListener('click', () => {
    if (geladen) loeschenFragen(p, name, zeile, ansicht);
    else if (knopf.dataset.lauf === '1') ansicht.abbruch.stop = true;
    else herunterladen(p, knopf, zeile, ansicht);
  });
  return knopf;
}

async function loeschenFragen(p, name, zeile, ansicht) {
  if (!window.confirm(`${name} vom iPhone löschen?`)) return;
  try {
    await karten('loeschen', p.id);
  } catch (e) {
    zeile.textContent = 'Fehler: ' + (e && e.message);
    return;
  }
  neuZeichnen(ansicht);
}

async function herunterladen(p, knopf, zeile, ansicht) {
  knopf.dataset.lauf = '1';
  ansicht.abbruch.stop = false;
  try {
    await karten('laden', p, (a, g) => { zeile.textContent = ladeZeile(a, g); }, ansicht.abbruch);
  } catch (e) {
    zeile.textContent = e && e.message === 'Abgebrochen' ? PAUSIERT : 'Fehler: ' + (e && e.message);
    return;
  } finally {
    delete knopf.dataset.lauf;
  }
  neuZeichnen(ansicht);
}

// A screen that was left meanwhile is not drawn again.
function neuZeichnen(ansicht) {
  if (ansicht.liste.isConnected) zeichne(ansicht);
}

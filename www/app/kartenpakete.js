// Offline map manager (Konto › Offline-Karten): the packages of the server's catalogue with their
// state on this device; a tap downloads, pauses, resumes or deletes. The work is the package
// store's (window.QvKarten); this screen only shows it.
import { el, seite, leeren, alsText, zurueckKnopf } from './rahmen.js';
import { versionGleich } from '../karten/stuecke.js';
import { mb, ladeZeile } from './groessen.js';

const PAUSIERT = 'Pausiert. Tippen zum Fortsetzen.';

// The store is looked up when it is needed; any failure, also its absence, is a rejected result.
async function karten(art, ...argumente) {
  return window.QvKarten[art](...argumente);
}

export function zeigeKartenPakete() {
  // One stop flag per opening, shared by every download started here.
  const abbruch = { stop: false };
  const zurueck = zurueckKnopf('‹ Konto');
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

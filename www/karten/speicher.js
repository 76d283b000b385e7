// The offline map package store: the catalogue of the community server, the package records, and
// downloads in ranged requests of one piece each, kept piece by piece in the indexed database, so
// that a download can pause and resume between pieces and a package is never held in memory whole.
import { SERVER_ORIGIN } from 'qv-konfig';
import { STUECK, anzahl, bereich, stueckSchluessel, stueckNummer, versionGleich, paketGueltig } from './stuecke.js';
import { transaktion, metaSchreiben, alleSaetze } from './datenbank.js';
import { mitFrist, ohneStillstand } from '../app/netz.js';

const KATALOG = SERVER_ORIGIN + '/karten/index.json';
const MB = 1048576;
// The free space a download wants beyond the package's size.
const SPIELRAUM = 1.2;

// The catalogue; entries without an id or a size in whole bytes are left out.
export async function katalog() {
  const k = await mitFrist(KATALOG, { cache: 'no-cache' }, async (antwort) => {
    if (antwort.status < 200 || antwort.status > 299) throw new Error(`Keine Kartenliste (Status ${antwort.status})`);
    try {
      return await antwort.json();
    } catch (e) {
      if (e && e.name === 'TimeoutError') throw e;
      return null;
    }
  });
  if (k === null || typeof k !== 'object' || !Array.isArray(k.pakete)) throw new Error('Kartenliste ungültig');
  return { ...k, pakete: k.pakete.filter(paketGueltig) };
}

export function installiert() {
  return alleSaetze();
}

export async function fertige() {
  return (await alleSaetze()).filter((s) => s.fertig === true);
}

// Fails when the platform's storage estimate leaves less than the package's size and some room.
async function speicherPruefen(bytes) {
  const speicher = globalThis.navigator && navigator.storage;
  if (!speicher || typeof speicher.estimate !== 'function') return;
  const { quota, usage } = await speicher.estimate();
  const frei = (quota || 0) - (usage || 0);
  if (quota && frei < bytes * SPIELRAUM) {
    throw new Error(`Nicht genug Speicher (frei etwa ${Math.round(frei / MB)} MB, nötig ${Math.round(bytes * SPIELRAUM / MB)} MB).`);
  }
}

// ---- Downloads -------------------------------------------------------------------------------

// The downloads running in this page, by package id: { paket, teilnehmer, ende }. A second
// download of a package that is running joins it: its progress callback is called too, its stop
// flag pauses the run too, and it ends with the run.
const laufend = new Map();

export function laden(paket, fortschritt, abbruch) {
  const teilnehmer = { fortschritt, abbruch };
  const lauf = laufend.get(paket.id);
  if (lauf && versionGleich(lauf.paket.version, paket.version) && lauf.paket.bytes === paket.bytes && lauf.paket.url === paket.url) {
    lauf.teilnehmer.add(teilnehmer);
    return lauf.ende;
  }
  // A run for another version of the package writes the same pieces: this one starts after it.
  const vorher = lauf ? lauf.ende.catch(() => {}) : Promise.resolve();
  const neu = { paket, teilnehmer: new Set([teilnehmer]) };
  neu.ende = vorher.then(() => ladenLauf(neu)).finally(() => {
    if (laufend.get(paket.id) === neu) laufend.delete(paket.id);
  });
  laufend.set(paket.id, neu);
  return neu.ende;
}

const gestoppt = (lauf) => lauf.abgesagt === true || [...lauf.teilnehmer].some((t) => t.abbruch && t.abbruch.stop === true);

function melden(lauf, a, g) {
  for (const t of lauf.teilnehmer) {
    try {
      if (t.fortschritt) t.fortschritt(a, g);
    } catch {
      // One screen's failing display must not stop the download of the others.
    }
  }
}

async function ladenLauf(lauf) {
  const { paket } = lauf;
  const [, saetze] = await Promise.all([speicherPruefen(paket.bytes), alleSaetze()]);
  const alt = saetze.find((s) => s.id === paket.id);
  const neuBegonnen = !alt || !versionGleich(alt.version, paket.version);
  const satz = neuBegonnen
    ? { id: paket.id, name: paket.name, bytes: paket.bytes, version: paket.version, bbox: paket.bbox, fertig: false, stuecke: 0 }
    : alt;
  satz.url = paket.url;

  const zahl = anzahl(satz.bytes);
  if (satz.stuecke >= zahl) {
    // Every piece was stored by an earlier run; only the record is left to complete.
    Object.assign(satz, vollstaendig(satz, zahl));
    await speichern(satz);
    return;
  }
  // The next piece is fetched while the current one is written: one piece ahead, never more. A
  // piece whose request has left is stored even when a pause comes meanwhile; a pause lets no new
  // request leave.
  let voraus = null;
  const holen = (n) => {
    const abbrechen = new AbortController();
    const daten = stueckHolen(satz, n, abbrechen.signal);
    daten.catch(() => {});
    return { n, daten, abbrechen };
  };
  try {
    // The first missing piece is on its way while the record is written.
    if (!gestoppt(lauf)) voraus = holen(satz.stuecke);
    await metaSchreiben(satz);
    for (let n = satz.stuecke; ; n++) {
      const unterwegs = voraus && voraus.n === n ? voraus : null;
      voraus = null;
      if (!unterwegs && gestoppt(lauf)) throw new Error('Abgebrochen');
      const daten = await (unterwegs || holen(n)).daten;
      const letztes = n + 1 === zahl;
      if (!letztes && !gestoppt(lauf)) voraus = holen(n + 1);
      const danach = letztes ? vollstaendig(satz, zahl) : { ...satz, stuecke: n + 1 };
      await speichern(danach, { n, daten });
      Object.assign(satz, danach);
      melden(lauf, Math.min(satz.bytes, (n + 1) * STUECK), satz.bytes);
      if (letztes) return;
    }
  } finally {
    // A failed write leaves the piece fetched ahead unused.
    voraus?.abbrechen.abort();
  }
}

// The record of a package whose `zahl` pieces are all stored.
const vollstaendig = (satz, zahl) => ({ ...satz, stuecke: zahl, fertig: true, geladen: Date.now() });

// Stores the record, with the piece `stueck` ({ n, daten }) it counts, in one transaction, so that
// the record never counts a piece that is not stored. A complete record takes the pieces of an
// older, larger version beyond its count with it: they would never be read again.
function speichern(satz, stueck) {
  return transaktion(['stuecke', 'meta'], 'readwrite', (tx) => {
    if (stueck) tx.objectStore('stuecke').put(stueck.daten, stueckSchluessel(satz.id, stueck.n));
    tx.objectStore('meta').put(satz);
    if (satz.fertig) restLoeschen(tx, satz.id, satz.stuecke);
  });
}

// Piece n of the package, fetched in one ranged request, as a Blob of exactly its length: stored so,
// a read of a few bytes later reads those bytes alone, not the whole piece.
// The piece goes into the database, so the browser's HTTP cache keeps no copy: a cache that holds
// ranges of an older file under the same address answers the new version's first piece with the
// part it could check instead of the whole range (Chromium does), and the download would fail.
async function stueckHolen(satz, n, signal) {
  const { von, bis } = bereich(n, satz.bytes);
  // A piece may take long on a slow line, but not a body that stalls.
  const antwort = await ohneStillstand(satz.url, { headers: { Range: `bytes=${von}-${bis}` }, cache: 'no-store', signal });
  if (!(antwort.status === 206 || (antwort.status === 200 && anzahl(satz.bytes) === 1))) {
    antwort.body?.cancel().catch(() => {});
    throw new Error(`Server liefert keine Teilstücke (Status ${antwort.status})`);
  }
  const daten = await koerperLesen(antwort, bis - von + 1);
  if (!daten) throw new Error(`Stück ${n} unvollständig`);
  return daten;
}

// The body as a Blob of the expected length, or null when it is shorter or longer or breaks off: a
// longer body is not read on. The parts go into the Blob as they came, with no copy of the whole
// piece in between.
async function koerperLesen(antwort, laenge) {
  const teile = [];
  let stelle = 0;
  const leser = antwort.body.getReader();
  try {
    for (;;) {
      const { done, value } = await leser.read();
      if (done) break;
      if (stelle + value.length > laenge) {
        leser.cancel().catch(() => {});
        return null;
      }
      teile.push(value);
      stelle += value.length;
    }
  } catch (e) {
    // A stalled body is a network failure; otherwise the connection broke off within the body.
    if (e && e.name === 'TimeoutError') throw e;
    return null;
  }
  if (stelle !== laenge) return null;
  const stueck = new Blob(teile);
  // The Blob holds its own copy: the parts' memory goes back now, not when the collector next runs
  // (it would otherwise keep every piece of a package until then).
  for (const teil of teile) {
    if (typeof teil.buffer.transfer === 'function' && !teil.buffer.detached) teil.buffer.transfer(0);
  }
  return stueck;
}

// ---- Deleting ------------------------------------------------------------------------------

// Within transaction `tx`: deletes the pieces of package `id` from number `ab` on, whatever count
// a record gives.
function restLoeschen(tx, id, ab) {
  const s = tx.objectStore('stuecke');
  s.getAllKeys(IDBKeyRange.bound(id + ':', id + ':\uffff')).onsuccess = (e) => {
    for (const k of e.target.result) if (stueckNummer(id, k) >= ab) s.delete(k);
  };
}

// Deletes the package's pieces and its record in one transaction; any piece that an older version
// left beyond the record's count goes too. A download of the package that is running is stopped
// after its current piece first, so that it cannot write its record again afterwards.
export async function loeschen(id) {
  const lauf = laufend.get(id);
  if (lauf) {
    lauf.abgesagt = true;
    await lauf.ende.catch(() => {});
  }
  const satz = (await alleSaetze()).find((s) => s.id === id);
  const zahl = satz ? anzahl(satz.bytes) : 0;
  await transaktion(['stuecke', 'meta'], 'readwrite', (tx) => {
    const s = tx.objectStore('stuecke');
    for (let n = 0; n < zahl; n++) s.delete(stueckSchluessel(id, n));
    restLoeschen(tx, id, zahl);
    tx.objectStore('meta').delete(id);
  });
}

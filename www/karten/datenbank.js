// The indexed database `qv_karten`: the package records in `meta` (key path `id`) and the pieces
// in `stuecke` (keys "{id}:{n}", given on each write). Opened once per page life; an opening that
// failed stays failed, so every later operation fails with the same error.

const NAME = 'qv_karten';
const VERSION = 1;

let oeffnung = null;

function oeffnen() {
  return new Promise((fertig, fehlschlag) => {
    let anfrage;
    try {
      anfrage = indexedDB.open(NAME, VERSION);
    } catch (e) {
      // No indexed database at all (some private modes): the platform's own error.
      fehlschlag(e);
      return;
    }
    anfrage.onupgradeneeded = () => {
      const db = anfrage.result;
      db.createObjectStore('meta', { keyPath: 'id' });
      db.createObjectStore('stuecke');
    };
    anfrage.onsuccess = () => {
      const db = anfrage.result;
      // A newer version opened elsewhere must not wait for this page forever.
      db.onversionchange = () => db.close();
      fertig(db);
    };
    anfrage.onerror = () => fehlschlag(anfrage.error || new Error('Kartenspeicher nicht verfügbar'));
  });
}

export function datenbank() {
  if (!oeffnung) oeffnung = oeffnen();
  return oeffnung;
}

// Runs `arbeit(tx)` in one transaction over `speicher`. Completes when the transaction completes,
// with the result of the request (or the list of requests) that `arbeit` returns; fails with the
// transaction's error when it errs or is aborted.
export async function transaktion(speicher, modus, arbeit) {
  const db = await datenbank();
  return new Promise((fertig, fehlschlag) => {
    let tx;
    let anfragen;
    try {
      tx = db.transaction(speicher, modus);
      tx.oncomplete = () => fertig(Array.isArray(anfragen) ? anfragen.map((a) => a.result) : anfragen?.result);
      tx.onerror = () => fehlschlag(tx.error || new Error(ABBRUCH));
      tx.onabort = () => fehlschlag(tx.error || new Error(ABBRUCH));
      anfragen = arbeit(tx);
    } catch (e) {
      fehlschlag(e);
      try { tx?.abort(); } catch { /* already finished */ }
    }
  });
}

// The message of a transaction that was aborted without an error of its own.
const ABBRUCH = 'Kartenspeicher: Vorgang nicht abgeschlossen';

export function metaSchreiben(satz) {
  return transaktion('meta', 'readwrite', (tx) => { tx.objectStore('meta').put(satz); });
}

// All package records in key order.
export function alleSaetze() {
  return transaktion('meta', 'readonly', (tx) => tx.objectStore('meta').getAll());
}

// The values under the given keys of `stuecke`, read side by side in one transaction; a missing
// key gives undefined.
export function stueckeLesen(schluessel) {
  return transaktion('stuecke', 'readonly', (tx) => {
    const s = tx.objectStore('stuecke');
    return schluessel.map((k) => s.get(k));
  });
}

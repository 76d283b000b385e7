// Size texts of the offline map manager.
import { STUECK } from '../karten/stuecke.js';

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

// The bytes a package record holds in the store: all of a finished package, else its counted pieces.
export function belegteBytes(satz) {
  const bytes = Number.isSafeInteger(satz.bytes) && satz.bytes > 0 ? satz.bytes : 0;
  if (satz.fertig === true) return bytes;
  const stuecke = Number.isSafeInteger(satz.stuecke) && satz.stuecke > 0 ? satz.stuecke : 0;
  return Math.min(bytes, stuecke * STUECK);
}

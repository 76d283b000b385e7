// Size texts of the offline map manager.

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

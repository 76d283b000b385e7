// The arithmetic of map packages stored in pieces, and the checks on catalogue entries. Pure: no
// database, no network; the package store and the manager screen share it.

// A package is stored in pieces of 8 MiB; only the last may be shorter.
export const STUECK = 8 * 1024 * 1024;

// Number of pieces of a package of `bytes` bytes.
export function anzahl(bytes) {
  return Math.ceil(bytes / STUECK);
}

// First and last byte of piece n.
export function bereich(n, bytes) {
  const von = n * STUECK;
  return { von, bis: Math.min(bytes, von + STUECK) - 1 };
}

// The key of piece n of a package in the store `stuecke`.
export function stueckSchluessel(id, n) {
  return `${id}:${n}`;
}

// The piece number of a key of package `id`, or -1 when the key belongs to no piece of it (an id
// may itself contain a colon: "a:1" is piece 1 of "a", "a:1:0" piece 0 of "a:1").
export function stueckNummer(id, schluessel) {
  if (typeof schluessel !== 'string' || !schluessel.startsWith(id + ':')) return -1;
  const rest = schluessel.slice(id.length + 1);
  return /^(0|[1-9][0-9]*)$/.test(rest) ? Number(rest) : -1;
}

// Versions are compared as the catalogue gives them: same type and same value.
export function versionGleich(a, b) {
  return typeof a === typeof b && JSON.stringify(a) === JSON.stringify(b);
}

// A catalogue entry the store can download: an id, and a size that is a whole number of bytes.
export function paketGueltig(p) {
  return p !== null && typeof p === 'object' && typeof p.id === 'string' && p.id !== ''
    && Number.isSafeInteger(p.bytes) && p.bytes >= 0;
}

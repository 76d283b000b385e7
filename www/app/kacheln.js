// The pin layer's tile rules: the server hands out pins by square tiles two levels coarser than the map.

// A view that needs more tiles than this at its level asks for none.
const HOECHSTENS_KACHELN = 12;
// The mercator rows end here; a view reaching further is cut to it.
const BREITE_MAX = 85;

// The tile level of a map zoom: rounded (halves up), two coarser, within 0 to 18.
export function kachelStufe(zoom) {
  return Math.min(18, Math.max(0, Math.round(zoom) - 2));
}

// The tile keys "{z}/{x}/{y}" that cover the bounds at level z, column by column, or null when
// they are more than twelve. Parts of the bounds beyond the world's edges are cut off.
export function kachelSchluessel(z, west, sued, ost, nord) {
  const n = 2 ** z;
  const spalte = (lng) => Math.floor(((lng + 180) / 360) * n);
  const zeile = (lat) => {
    const phi = (lat * Math.PI) / 180;
    return Math.floor(((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * n);
  };
  const x0 = Math.max(0, spalte(west));
  const x1 = Math.min(n - 1, spalte(ost));
  const y0 = Math.max(0, zeile(Math.min(BREITE_MAX, nord)));
  const y1 = Math.min(n - 1, zeile(Math.max(-BREITE_MAX, sued)));
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > HOECHSTENS_KACHELN) return null;
  const schluessel = [];
  for (let x = x0; x <= x1; x++) for (let y = y0; y <= y1; y++) schluessel.push(`${z}/${x}/${y}`);
  return schluessel;
}

// Plane geometry for the world generator: distances, a local flat projection, segment
// crossing tests, rings clipped to a rectangle and point-in-polygon tests. Coordinates are
// [lng, lat] in degrees unless a function says otherwise.

const R = 6371008.8; // mean earth radius in metres
const RAD = Math.PI / 180;

export function metres([lng1, lat1], [lng2, lat2]) {
  const dLat = (lat2 - lat1) * RAD;
  const dLng = (lng2 - lng1) * RAD;
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(lat1 * RAD) * Math.cos(lat2 * RAD) * Math.sin(dLng / 2) ** 2;
  return 2 * R * Math.asin(Math.min(1, Math.sqrt(a)));
}

export function lineMetres(points) {
  let sum = 0;
  for (let i = 1; i < points.length; i++) sum += metres(points[i - 1], points[i]);
  return sum;
}

// Rounds to 6 decimals (about 0.1 m), the precision of every written coordinate.
export const round6 = (v) => Math.round(v * 1e6) / 1e6;
export const roundPoint = ([lng, lat]) => [round6(lng), round6(lat)];

// A flat projection around the region's middle latitude, in kilometres; good enough for
// neighbourhood graphs and curve offsets over a few hundred kilometres.
const LAT0 = 50;
const KX = 111.32 * Math.cos(LAT0 * RAD);
const KY = 110.57;
export const toKm = ([lng, lat]) => [lng * KX, lat * KY];
export const fromKm = ([x, y]) => [x / KX, y / KY];

// Orientation of c relative to the line a→b: >0 left, <0 right, 0 on it.
function orient(a, b, c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// True when the segments a-b and c-d cross at a point inside both (touching ends do not count).
export function segmentsCross(a, b, c, d) {
  const o1 = orient(a, b, c);
  const o2 = orient(a, b, d);
  const o3 = orient(c, d, a);
  const o4 = orient(c, d, b);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Sutherland–Hodgman clipping of a closed ring to the box [minX, minY, maxX, maxY]; returns a
// closed ring or null when nothing is left.
export function clipRing(ring, [minX, minY, maxX, maxY]) {
  const edges = [
    (p) => p[0] >= minX, (p) => p[0] <= maxX, (p) => p[1] >= minY, (p) => p[1] <= maxY,
  ];
  const cut = [
    (a, b) => at(a, b, (minX - a[0]) / (b[0] - a[0])),
    (a, b) => at(a, b, (maxX - a[0]) / (b[0] - a[0])),
    (a, b) => at(a, b, (minY - a[1]) / (b[1] - a[1])),
    (a, b) => at(a, b, (maxY - a[1]) / (b[1] - a[1])),
  ];
  let pts = ring.slice(0, ring.length - 1);
  for (let e = 0; e < 4 && pts.length; e++) {
    const inside = edges[e];
    const out = [];
    for (let i = 0; i < pts.length; i++) {
      const cur = pts[i];
      const prev = pts[(i + pts.length - 1) % pts.length];
      if (inside(cur)) {
        if (!inside(prev)) out.push(cut[e](prev, cur));
        out.push(cur);
      } else if (inside(prev)) {
        out.push(cut[e](prev, cur));
      }
    }
    pts = out;
  }
  if (pts.length < 3) return null;
  return [...pts, pts[0]];
}

function at(a, b, t) {
  return [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];
}

export function ringArea(ring) {
  let s = 0;
  for (let i = 1; i < ring.length; i++) s += (ring[i - 1][0] * ring[i][1] - ring[i][0] * ring[i - 1][1]);
  return s / 2;
}

// Land as a raster of `step` degrees over `box`, filled row by row from the polygons' rings
// (even–odd, so holes stay open). Returns a test p → true on land. Coarse (about a kilometre)
// but fast, for keeping roads and places off the sea.
export function landRaster(polygons, box = [3.5, 44.0, 19.5, 56.5], step = 0.01) {
  const [minX, minY, maxX, maxY] = box;
  const w = Math.ceil((maxX - minX) / step);
  const h = Math.ceil((maxY - minY) / step);
  const cells = new Uint8Array(w * h);
  const rings = polygons.flat();
  for (let row = 0; row < h; row++) {
    const y = minY + (row + 0.5) * step;
    const xs = [];
    for (const ring of rings) {
      for (let i = 1; i < ring.length; i++) {
        const [x1, y1] = ring[i - 1];
        const [x2, y2] = ring[i];
        if ((y1 > y) !== (y2 > y)) xs.push(x1 + ((y - y1) * (x2 - x1)) / (y2 - y1));
      }
    }
    xs.sort((a, b) => a - b);
    for (let k = 0; k + 1 < xs.length; k += 2) {
      const c0 = Math.max(0, Math.ceil((xs[k] - minX) / step - 0.5));
      const c1 = Math.min(w - 1, Math.floor((xs[k + 1] - minX) / step - 0.5));
      for (let c = c0; c <= c1; c++) cells[row * w + c] = 1;
    }
  }
  return ([x, y]) => {
    const c = Math.floor((x - minX) / step);
    const r = Math.floor((y - minY) / step);
    return c >= 0 && r >= 0 && c < w && r < h && cells[r * w + c] === 1;
  };
}

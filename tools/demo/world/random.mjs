// Seeded randomness for the world generator: the same seed gives the same numbers on every
// machine and every run, so the generated files are byte for byte the same.

// 32-bit FNV-1a hash of a text, for seeds derived from names ("strassen", "kante:17").
export function hash32(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

// A small PRNG (mulberry32) over a seed number or text.
export function zufall(seed) {
  let a = typeof seed === 'string' ? hash32(seed) : seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    // A number in [a, b).
    zwischen: (lo, hi) => lo + (hi - lo) * next(),
    // A whole number in [0, n).
    ganz: (n) => Math.floor(next() * n),
    // One element of a list.
    wahl: (list) => list[Math.floor(next() * list.length)],
    // One key of {key: weight}, by weight; keys in the object's own order.
    gewichtet(gewichte) {
      const keys = Object.keys(gewichte);
      let total = 0;
      for (const k of keys) total += gewichte[k];
      let x = next() * total;
      for (const k of keys) {
        x -= gewichte[k];
        if (x < 0) return k;
      }
      return keys[keys.length - 1];
    },
  };
}

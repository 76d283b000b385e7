// Navigation core: distances, nearest route point, manoeuvres, texts, zoom and the off-route test.
// No screen, no network, no storage; the only state of its own is the current language.

const KONST = Object.freeze({
  R: 6371000,              // earth radius in metres
  UMFELD_M: 25,            // look-back and look-ahead around a turn point
  MIN_WINKEL: 28,          // smallest turn that makes a manoeuvre
  MERGE_M: 90,             // manoeuvres closer than this merge into one
  BAND_WENDEN: 160,
  BAND_SCHARF: 120,
  BAND_ABBIEGEN: 60,
  FENSTER_ZURUECK: 5,      // search window around an index hint
  FENSTER_VOR: 400,
  OFFROUTE_M: 150,
  OFFROUTE_MS: 4000,
  ZOOM_FERN: 15.2,         // beyond 400 m
  ZOOM_FERN_M: 400,
  ZOOM_NAH: 17.4,          // below 30 m
  ZOOM_NAH_M: 30,
  ZOOM_STRECKE_M: 370,     // 400 - 30, written out: 17.4 - 15.2 is not exactly 2.2 in binary
  ZOOM_HUB: 2.2,
  KMH: 30,
});

const TITEL_EN = Object.freeze({
  'Wenden': 'Make a U-turn',
  'Scharf rechts': 'Sharp right',
  'Scharf links': 'Sharp left',
  'Rechts abbiegen': 'Turn right',
  'Links abbiegen': 'Turn left',
  'Leicht rechts': 'Bear right',
  'Leicht links': 'Bear left',
  'Ziel erreicht': 'You have arrived',
});

let sprache = 'de';

const rad = (grad) => grad * Math.PI / 180;

// Turn from bearing a to bearing b, from -180 inclusive to 180 exclusive; positive is clockwise.
const winkel = (a, b) => ((b - a + 540) % 360) - 180;

function titelDe(a) {
  const w = Math.abs(a);
  if (w >= KONST.BAND_WENDEN) return 'Wenden';
  if (w >= KONST.BAND_SCHARF) return a > 0 ? 'Scharf rechts' : 'Scharf links';
  if (w >= KONST.BAND_ABBIEGEN) return a > 0 ? 'Rechts abbiegen' : 'Links abbiegen';
  return a > 0 ? 'Leicht rechts' : 'Leicht links';
}

const uebersetzt = (de) => (sprache === 'en' ? TITEL_EN[de] : de);

function setSprache(s) {
  sprache = s === 'en' ? 'en' : 'de';
}

function lang() {
  return sprache;
}

function dist(a, b) {
  const p1 = rad(a.lat);
  const p2 = rad(b.lat);
  const dp = p2 - p1;
  const dl = rad(b.lng - a.lng);
  const h = Math.sin(dp / 2) ** 2 + Math.cos(p1) * Math.cos(p2) * Math.sin(dl / 2) ** 2;
  return 2 * KONST.R * Math.asin(Math.min(1, Math.sqrt(h)));
}

function bearing(a, b) {
  const p1 = rad(a.lat);
  const p2 = rad(b.lat);
  const dl = rad(b.lng - a.lng);
  const t = Math.atan2(Math.sin(dl) * Math.cos(p2),
    Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dl));
  return (t * 180 / Math.PI + 360) % 360;
}

// Numbers pass; a string counts only when it holds a number, so "" and null do not become 0.
function koordinate(x) {
  if (typeof x === 'number') return x;
  if (typeof x === 'string' && x.trim() !== '') return Number(x);
  return NaN;
}

function punkte(roh) {
  const aus = [];
  if (roh == null) return aus;
  let vorher = null;
  for (const p of roh) {
    if (p == null) continue;
    const paar = Array.isArray(p);
    const lat = koordinate(paar ? p[1] : p.lat);
    const lng = koordinate(paar ? p[0] : p.lng);
    if (!Number.isFinite(lat) || !Number.isFinite(lng)) continue;
    const pt = { lat, lng, d: 0 };
    if (vorher) pt.d = vorher.d + dist(vorher, pt);
    aus.push(pt);
    vorher = pt;
  }
  return aus;
}

function naechster(pts, pos, von) {
  const n = pts.length;
  let start = 0;
  let ende = n;
  if (von) {
    start = Math.max(0, von - KONST.FENSTER_ZURUECK);
    ende = Math.min(n, von + KONST.FENSTER_VOR);
  }
  let index = 0;
  let distance = Infinity;
  let progress = 0;
  for (let i = start; i < ende; i++) {
    const d = dist(pts[i], pos);
    if (d < distance) {
      index = i;
      distance = d;
      progress = pts[i].d;
    }
  }
  return { index, distance, progress };
}

function manoever(pts) {
  const n = pts.length;
  const liste = [];
  for (let i = 1; i < n - 1; i++) {
    const p = pts[i];
    let vor = i;
    while (vor > 0 && p.d - pts[vor].d < KONST.UMFELD_M) vor--;
    let nach = i;
    while (nach < n - 1 && pts[nach].d - p.d < KONST.UMFELD_M) nach++;
    const turn = winkel(bearing(pts[vor], p), bearing(p, pts[nach]));
    if (Math.abs(turn) < KONST.MIN_WINKEL) continue;
    const m = { index: i, d: p.d, lat: p.lat, lng: p.lng, angle: turn, title: titel(turn) };
    const letzter = liste[liste.length - 1];
    if (letzter && m.d - letzter.d < KONST.MERGE_M) {
      if (Math.abs(turn) > Math.abs(letzter.angle)) liste[liste.length - 1] = m;
    } else {
      liste.push(m);
    }
  }
  if (n > 0) {
    const z = pts[n - 1];
    liste.push({ index: n - 1, d: z.d, lat: z.lat, lng: z.lng, angle: 0, title: uebersetzt('Ziel erreicht'), finish: true });
  }
  return liste;
}

function titel(a) {
  return uebersetzt(titelDe(a));
}

function pfeil(a, finish) {
  if (finish) return '\u2691';
  const w = Math.abs(a);
  if (w >= KONST.BAND_WENDEN) return '\u21B6';
  if (w >= KONST.BAND_SCHARF) return a > 0 ? '\u2B0E' : '\u2B0F';
  if (w >= KONST.BAND_ABBIEGEN) return a > 0 ? '\u2192' : '\u2190';
  return a > 0 ? '\u2197' : '\u2196';
}

// Math.round rounds halves towards +infinity, which is the rounding wanted here; the divisions
// are written so that an exact half of the input stays an exact half in binary (m/100, not m/1000*10).
function meter(m) {
  if (m >= 1000) {
    const zehntel = Math.round(m / 100);
    const sep = sprache === 'en' ? '.' : ',';
    return Math.floor(zehntel / 10) + sep + (zehntel % 10) + ' km';
  }
  return Math.max(0, Math.round(m / 10) * 10) + ' m';
}

// m / (kmh / 3.6) / 60 equals 3m / (50 kmh); the latter keeps exact halves exact
// (250 m at 30 km/h is 0.5 min, the former gives 0.49999999999999994).
function minuten(m, kmh) {
  const v = kmh || KONST.KMH;
  const min = Math.round((m * 3) / (v * 50));
  if (min >= 60) return Math.floor(min / 60) + ' h ' + (min % 60) + ' min';
  return min + ' min';
}

function zoomNachAbstand(m) {
  if (m > KONST.ZOOM_FERN_M) return KONST.ZOOM_FERN;
  if (m < KONST.ZOOM_NAH_M) return KONST.ZOOM_NAH;
  return KONST.ZOOM_FERN + (KONST.ZOOM_FERN_M - m) / KONST.ZOOM_STRECKE_M * KONST.ZOOM_HUB;
}

function offroute(z, distanz, jetzt) {
  if (distanz > KONST.OFFROUTE_M) {
    if (z.seit === 0) z.seit = jetzt;
    const seitMs = jetzt - z.seit;
    return { off: seitMs >= KONST.OFFROUTE_MS, seitMs };
  }
  z.seit = 0;
  return { off: false, seitMs: 0 };
}

export const QvNavKern = {
  setSprache, lang, dist, bearing, punkte, naechster, manoever,
  titel, pfeil, meter, minuten, zoomNachAbstand, offroute,
};

// Marker icon generator: the SVG markup of the hexagonal map symbols (single places, stages, calendar
// dates, clusters) over the place-type catalogue, with a glyph drawing for every type. Markup is
// built as text so that the pin layer can ask for many symbols without touching the document.
import { ARTEN as KATALOG, GRUPPEN, RING, art, gruppe } from './ortsarten.js';

// The global object: the page's window, or the context of a test.
const wurzel = globalThis;

const SVG_NS = 'http://www.w3.org/2000/svg';
const RAND = '#2C2C2A';
const SCHRIFT = 'system-ui,Segoe UI,Arial,sans-serif';

// The type whose glyph marks the clusters of each group.
const CLUSTER_ART = {
  fahren: 'trail',
  versorgen: 'stellplatz',
  schrauben: 'workshop',
  entdecken: 'sehenswert',
  community: 'mitglied',
  sonstiges: 'other',
};

// Ring dots: top left, top right, bottom right, bottom left.
const RP = [[5.2, 10.6], [30.8, 10.6], [30.8, 25.4], [5.2, 25.4]];

// Drawing helpers for the 24-unit glyph box: outlines and solid details.
const STRICH = ' fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"';
const VOLL = ' fill="currentColor"';
const linie = (d) => '<path d="' + d + '"' + STRICH + '/>';
const flaeche = (d) => '<path d="' + d + '"' + VOLL + '/>';
const ring = (cx, cy, r) => '<circle cx="' + cx + '" cy="' + cy + '" r="' + r + '"' + STRICH + '/>';
const punkt = (cx, cy, r) => '<circle cx="' + cx + '" cy="' + cy + '" r="' + r + '"' + VOLL + '/>';

// A bed in side view in the lower part of the box; the three lodging types add a sign above it.
const BETT = linie('M3 11v9.5M3 17h18v3.5M10 17v-3.5h8.5a2.5 2.5 0 0 1 2.5 2.5v1') + punkt(6.5, 15, 1.7);

const ZEICHEN = {
  offroad: linie('M5 21V3.5')
    + '<path d="M5 4h14v9H5" fill="none" stroke="currentColor" stroke-width="1.6" stroke-linejoin="round" stroke-linecap="round"/>'
    + flaeche('M5 4h3.5v3H5ZM12 4h3.5v3H12ZM8.5 7H12v3H8.5ZM15.5 7H19v3h-3.5ZM5 10h3.5v3H5ZM12 10h3.5v3H12Z'),
  trail: linie('M3 21C4.5 16 12.5 15.5 12.5 11.5S9.5 6.5 10.5 3M14.5 21c1.5-4 6-6 6-9.5S15.5 6 13.5 3'),
  training: linie('M10 4h4l4.5 16h-13ZM8.5 9.5h7M7.1 14.5h9.8M3.5 20h17'),
  event: '<rect x="4" y="5.5" width="16" height="15" rx="2"' + STRICH + '/>' + linie('M4 10h16M8 3.5v4M16 3.5v4')
    + punkt(8.5, 13.8, 1.2) + punkt(12, 13.8, 1.2) + punkt(15.5, 13.8, 1.2) + punkt(8.5, 17.2, 1.2) + punkt(12, 17.2, 1.2),
  event_privat: '<rect x="5" y="10.5" width="14" height="10" rx="2"' + STRICH + '/>' + linie('M8 10.5V7.5a4 4 0 0 1 8 0v3M12 15v2.5')
    + punkt(12, 15, 1.5),
  etappenziel: linie('M6 21V3.5M6 4.5h12l-3 4 3 4H6'),
  unterkunft_reserviert: BETT + linie('M12 6.5l2.5 2.5L19.5 4'),
  unterkunft_spontan: BETT + flaeche('M16.8 2.5l-4.3 5.3h3.1l-1.4 4.2 4.6-5.6h-3.2Z'),
  unterkunft_offen: BETT + linie('M12.5 5.2a2.7 2.7 0 1 1 3.8 2.5c-.8.35-1.1.9-1.1 1.6') + punkt(15.2, 12.2, 1.1),
  treffpunkt: linie('M2.5 12h5.5M5.5 9.5 8 12l-2.5 2.5M21.5 12H16M18.5 9.5 16 12l2.5 2.5') + punkt(12, 12, 2.4),
  grenzuebergang: linie('M6 11v10M3.5 21h5M4.5 7.5h16v3.5h-16Z') + flaeche('M8.5 7.5H11l-2 3.5H6.5ZM13.5 7.5H16l-2 3.5h-2.5ZM18.5 7.5h2v.4L18.8 11H16.5Z'),
  faehre: linie('M3 14h18l-2.5 4.5h-13ZM6.5 14v-4h9v4M12.5 10V6h2.5v4M2.5 21.5q2.4-1.6 4.8 0t4.8 0 4.8 0 4.8 0'),
  stellplatz: linie('M2.5 20h19M4.5 20L12 6.5 19.5 20M12 6.5l-1.6-2.8M12 6.5l1.6-2.8M9.5 20l2.5-5 2.5 5'),
  spot: linie('M2.5 20.5h14M4 20.5l5.5-10 5.5 10M7.5 20.5l2-4 2 4M18.5 3.5v7M15 7h7'),
  wasser: linie('M12 3.5c3.5 4.5 6 8 6 11a6 6 0 0 1-12 0c0-3 2.5-6.5 6-11ZM9.3 15a2.7 2.7 0 0 0 2.7 2.7'),
  entsorgung: linie('M4.5 3.5h5v7.5h-5ZM4 11h16a6.5 6.5 0 0 1-6.5 6.5H10.5A6.5 6.5 0 0 1 4 11ZM9.5 17.5L8.5 21h6l-1-3.5'),
  muell: linie('M4 7h16M6 7l1.2 13h9.6L18 7M10 7V4.5h4V7M10 11v5.5M14 11v5.5'),
  tankstelle: linie('M5 21V5a1.5 1.5 0 0 1 1.5-1.5h6A1.5 1.5 0 0 1 14 5v16M3.5 21h12M7.5 7h4v3.5h-4ZM14 9.5h1.5a1.5 1.5 0 0 1 1.5 1.5v4.5a1.75 1.75 0 0 0 3.5 0V8.5L18 6'),
  dusche: linie('M5 21V8a4 4 0 0 1 8 0v.5M8.5 11.5a4.5 3 0 0 1 9 0Z')
    + punkt(10, 15, 1) + punkt(13, 15.5, 1) + punkt(16, 15, 1) + punkt(11.5, 19, 1) + punkt(14.5, 19, 1),
  waesche: '<rect x="4" y="3.5" width="16" height="17" rx="2"' + STRICH + '/>' + linie('M4 8h16M9.5 15c1-1 1.5-1 2.5 0s1.5 1 2.5 0')
    + ring(12, 14.3, 4.2) + punkt(7, 5.8, .8) + punkt(9.5, 5.8, .8),
  workshop: linie('M13.88 12.53L6.7 19.7a1.7 1.7 0 0 1-2.4-2.4l7.17-7.18A5 5 0 0 1 18.22 3.52L15.93 5.81l2.26 2.26 2.29-2.29A5 5 0 0 1 13.88 12.53Z'),
  parts: linie('M20.5 12l-4.25 7.36h-8.5L3.5 12l4.25-7.36h8.5Z') + ring(12, 12, 3.5),
  transmission: linie('M17.5 12h3M15.89 15.89l2.12 2.12M12 17.5v3M8.11 15.89l-2.12 2.12M6.5 12h-3M8.11 8.11L5.99 5.99M12 6.5v-3M15.89 8.11l2.12-2.12')
    + ring(12, 12, 5.5) + flaeche('M12 9c1.4 1.7 2.2 2.9 2.2 3.9a2.2 2.2 0 0 1-4.4 0c0-1 .8-2.2 2.2-3.9Z'),
  dryice: linie('M12 3v18M19.79 7.5L4.21 16.5M19.79 16.5L4.21 7.5M14.12 4.28L12 6.4 9.88 4.28M19.75 9.98l-2.9-.78.78-2.9M17.63 17.7l-.78-2.9 2.9-.78M9.88 19.72L12 17.6l2.12 2.12M4.25 14.02l2.9.78-.78 2.9M6.37 6.3l.78 2.9-2.9.78'),
  sehenswert: linie('M12 3.5L14.29 9.64L20.84 9.93L15.71 14.01L17.47 20.32L12 16.7L6.53 20.32L8.29 14.01L3.16 9.93L9.71 9.64Z'),
  castles: linie('M5 21V4.5h3V7h2.5V4.5h3V7H16V4.5h3V21ZM3.5 21h17M10 21v-4a2 2 0 0 1 4 0v4M11 10.5h2'),
  lostplace: linie('M3.5 11.5L12 4l4 3.5M18.5 9.5l2 2M6 10v10.5h12V10M8.5 13l3 3M11.5 13l-3 3M14 20.5V16h2.5v4.5'),
  ruins: linie('M2.5 20.5h19M4.5 20.5V9h3v11.5M3.5 9h8.5M10.5 20.5v-8.5l1.5-1 1.5 1.5v8M16.5 20.5v-5l1.5 1 1.5-1.5v5.5'),
  lost_industry: linie('M3 21V11.5l5-3.5v3.5l5-3.5v3.5l4-2.8V3.5h3.5V21Z') + flaeche('M6 15h2.2v2.2H6ZM10.5 15h2.2v2.2h-2.2ZM15 15h2.2v2.2H15Z'),
  rail_bridge_tunnel: linie('M2.5 6.5h19M6 6.5v3M12 6.5v3M18 6.5v3M2.5 9.5h19v11h-2v-4a3.5 3.5 0 0 0-7 0v4h-1v-4a3.5 3.5 0 0 0-7 0v4h-2Z'),
  mines_quarries: linie('M4.5 19.5L15.1 8.9M19.5 19.5L8.9 8.9M20.33 9.33L17.93 11.73 12.27 6.07 14.67 3.67ZM9.33 3.67L11.73 6.07 6.07 11.73 3.67 9.33Z'),
  military: linie('M2.5 20h19M4 20a8 8 0 0 1 16 0') + flaeche('M8 14h8a1 1 0 0 1 0 2H8a1 1 0 0 1 0-2Z'),
  nature_view: linie('M2.5 19.5l6.5-10 4 6 2.5-3.5 6 7.5Z') + ring(17, 6, 2.5),
  museums_memorials: linie('M3 9h18L12 4ZM6 11.5v6M10 11.5v6M14 11.5v6M18 11.5v6M3 20h18'),
  curious: linie('M10 3.5c.5 4.5 2 6 6.5 6.5-4.5.5-6 2-6.5 6.5-.5-4.5-2-6-6.5-6.5 4.5-.5 6-2 6.5-6.5Z')
    + flaeche('M18 14.5c.25 1.9.6 2.25 2.5 2.5-1.9.25-2.25.6-2.5 2.5-.25-1.9-.6-2.25-2.5-2.5 1.9-.25 2.25-.6 2.5-2.5Z'),
  mitglied: ring(12, 8, 3.5) + linie('M5 20.5a7 7 0 0 1 14 0'),
  anlaufstelle: ring(12, 12, 8.5) + ring(12, 12, 3.5) + linie('M5.99 5.99l3.54 3.54M18.01 5.99l-3.54 3.54M5.99 18.01l3.54-3.54M18.01 18.01l-3.54-3.54'),
  treffen: ring(12, 8.5, 3) + linie('M6.5 20a5.5 5.5 0 0 1 11 0') + ring(5.5, 10, 2.2) + ring(18.5, 10, 2.2)
    + linie('M2 18a3.5 3.5 0 0 1 4.5-3.3M22 18a3.5 3.5 0 0 0-4.5-3.3'),
  other: linie('M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11Z') + punkt(12, 10, 2.2),
};

// The catalogue's types, each with its glyph drawing `g`.
const ARTEN = Object.fromEntries(Object.entries(KATALOG).map(([k, a]) => [k, { ...a, g: ZEICHEN[k] }]));

const EINZAHL = ['event_privat', 'etappenziel', 'unterkunft_reserviert', 'unterkunft_spontan', 'unterkunft_offen',
  'treffpunkt', 'grenzuebergang', 'faehre', 'castles', 'ruins', 'lost_industry', 'rail_bridge_tunnel',
  'mines_quarries', 'military', 'museums_memorials', 'curious'];

const hat = (tabelle, k) => Object.prototype.hasOwnProperty.call(tabelle, k);

// Two decimals; Math.round takes halves towards +infinity, as wanted.
const r1 = (x) => Math.round(x * 100) / 100;

// String() already writes the shortest form (42, 0.6, 46.67); +x reads numeric text the same way.
const zahl = (x) => String(+x);

const ZU_ESCAPEN = /[&<>"]/;
function esc(s) {
  const t = String(s);
  if (!ZU_ESCAPEN.test(t)) return t;
  return t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function hex(r, cx = 18, cy = 18, sp = 0) {
  const ecken = [];
  for (const grad of [-90, -30, 30, 90, 150, 210]) {
    const w = grad * Math.PI / 180;
    const x = cx + r * Math.cos(w);
    const y = cy + r * Math.sin(w) + (grad === 90 ? sp : 0);
    ecken.push(zahl(r1(x)) + ',' + zahl(r1(y)));
  }
  return ecken.join(' ');
}

const HEX = {
  mHalo: hex(17.4, 18, 18, 5.6),
  mRand: hex(15.6, 18, 18, 5.2),
  mFlaeche: hex(12.6, 18, 18, 3.6),
  cHalo: hex(17.4),
  cRand: hex(15.6),
  cFlaeche: hex(12.8),
};

// parseInt reads exactly like the lenient parser asked for: white space, sign, digits up to the first other character.
function nr(n) {
  const v = parseInt(String(n), 10);
  if (Number.isNaN(v) || v < 0) return null;
  if (v > 99) return '99+';
  return String(v);
}

// --- Texts -------------------------------------------------------------------------------

function t(key, args) {
  const qvT = wurzel.qvT;
  return typeof qvT === 'function' ? qvT(key, args || {}) : key;
}

let texte = null;

function tabellen() {
  if (texte) return texte;
  const arten = {};
  for (const a of Object.keys(ARTEN)) arten[a] = t('js.route.karte.art_' + a);
  const gruppen = {};
  for (const g of Object.keys(GRUPPEN)) gruppen[g] = t('js.route.karte.gruppe_' + g);
  const ringe = {};
  for (const k of Object.keys(RING)) ringe[k] = t('js.route.karte.ring_' + k);
  const einzahl = {};
  for (const a of EINZAHL) einzahl[a] = t('js.route.karte.einzahl_' + a);
  texte = { arten, gruppen, ring: ringe, einzahl };
  return texte;
}

function neuLesen() {
  texte = null;
}

function name(a, o) {
  const k = art(a);
  const tx = tabellen();
  if (o && o.einzahl && hat(tx.einzahl, k)) return tx.einzahl[k];
  return tx.arten[k];
}

function gruppenName(g) {
  const tx = tabellen();
  return hat(tx.gruppen, g) ? tx.gruppen[g] : tx.gruppen.sonstiges;
}

function ringName(k) {
  const tx = tabellen();
  return hat(tx.ring, k) ? tx.ring[k] : k;
}

// The page language, as given by the root element; "de" when it has none.
function seitenSprache() {
  const doc = wurzel.document;
  const l = doc && doc.documentElement ? doc.documentElement.lang : '';
  return l || 'de';
}

// Intl throws a RangeError for a tag it does not accept; German is the fallback then.
// Formatters are costly to make, so one per language and kind is kept.
const formate = new Map();
function format(lang, art, machen) {
  const k = art + '|' + lang;
  let f = formate.get(k);
  if (!f) {
    try {
      f = machen(lang);
    } catch (e) {
      if (!(e instanceof RangeError)) throw e;
      f = machen('de');
    }
    formate.set(k, f);
  }
  return f;
}

// --- Markup ------------------------------------------------------------------------------

function wurzelTag(klasse, titel, b, hoehe, viewBox) {
  const tt = esc(titel);
  return '<svg xmlns="' + SVG_NS + '" viewBox="' + viewBox + '" width="' + zahl(b) + '" height="' + zahl(hoehe)
    + '" class="' + klasse + '" role="img" aria-label="' + tt + '"><title>' + tt + '</title>';
}

const polygon = (punkte, fill, rest) => '<polygon points="' + punkte + '" fill="' + fill + '"' + (rest || '') + '/>';

const breiteVon = (o) => (o && o.breite) || 36;

function markerKopf(klasse, titel, o, rand, flaeche, gestrichelt) {
  const b = breiteVon(o);
  return wurzelTag(klasse, titel, b, r1(b * 42 / 36), '0 0 36 42')
    + polygon(HEX.mHalo, '#fff')
    + polygon(HEX.mRand, rand)
    + polygon(HEX.mFlaeche, flaeche, gestrichelt ? ' stroke="#fff" stroke-width="1.1" stroke-dasharray="2.2 1.6"' : '');
}

const GLANZ = '<circle cx="9.4" cy="8.6" r="1.15" fill="#fff" fill-opacity=".55"/>'
  + '<circle cx="26.6" cy="8.6" r="1.15" fill="#fff" fill-opacity=".55"/>';

// Marker glyphs are drawn a little bolder than the bare ones, since they are shown at 15 px.
const MARKER_GLYPH = {};
for (const a of Object.keys(ARTEN)) {
  MARKER_GLYPH[a] = '<g color="#fff" transform="translate(10.5 10.5) scale(.625)">'
    + ARTEN[a].g.split('stroke-width="2"').join('stroke-width="2.5"') + '</g>';
}

function textTag(x, y, dy, gewicht, groesse, fill, inhalt) {
  return '<text x="' + x + '" y="' + y + '"' + (dy ? ' dy="' + dy + '"' : '') + ' text-anchor="middle" font-family="' + SCHRIFT
    + '" font-weight="' + gewicht + '" font-size="' + groesse + '" fill="' + fill + '">' + inhalt + '</text>';
}

function badge(n) {
  const s = nr(n);
  if (s === null) return '';
  const groesse = s.length >= 3 ? 5.6 : s.length === 2 ? 7 : 8.4;
  return '<circle cx="29" cy="9" r="6.4" fill="#fff" stroke="' + RAND + '" stroke-width="1.3"/>'
    + textTag(29, 9, '.36em', 800, groesse, RAND, s);
}

function ringPunkte(liste) {
  if (!Array.isArray(liste)) return '';
  let aus = '';
  let i = 0;
  for (const k of liste) {
    if (i >= RP.length) break;
    if (!hat(RING, k)) continue;
    aus += '<circle cx="' + RP[i][0] + '" cy="' + RP[i][1] + '" r="3.1" fill="' + RING[k].farbe
      + '" stroke="#fff" stroke-width="1.3"><title>' + esc(ringName(k)) + '</title></circle>';
    i++;
  }
  return aus;
}

function marker(a, o) {
  const k = art(a);
  const d = ARTEN[k];
  let s = markerKopf('ki ki--' + k, name(k), o, d.r || RAND, d.f, d.v) + GLANZ + MARKER_GLYPH[k];
  if (o && o.nummer != null && o.nummer !== '') s += badge(o.nummer);
  if (o) s += ringPunkte(o.ring);
  return s + '</svg>';
}

function etappe(n, o) {
  const s = nr(n);
  if (s === null) return marker('etappenziel', o);
  const groesse = s.length >= 3 ? 9 : s.length === 2 ? 12.5 : 15;
  return markerKopf('ki ki--etappe', name('etappenziel') + ' ' + s, o, RAND, ARTEN.etappenziel.f, false)
    + textTag(18, 19.6, '.36em', 800, groesse, '#fff', s) + '</svg>';
}

const TAG_FORM = /^(\d{4})-(\d{2})-(\d{2})/;

function kurzMonat(dt, lang) {
  let m = format(lang, 'monat', (l) => new Intl.DateTimeFormat(l, { month: 'short' })).format(dt);
  if (m.endsWith('.')) m = m.slice(0, -1);
  const zeichen = Array.from(m).slice(0, 3);
  if (zeichen.length) zeichen[0] = zeichen[0].toUpperCase();
  return zeichen.join('');
}

function datumTeile(d) {
  if (d == null || d === '' || typeof d === 'boolean') return null;
  let dt;
  let form = null;
  if (Object.prototype.toString.call(d) === '[object Date]') {
    dt = d;
  } else if (typeof d === 'number') {
    dt = new Date(d);
  } else if (typeof d === 'string' && (form = TAG_FORM.exec(d))) {
    dt = new Date(2000, 0, 1);
    // setFullYear, unlike the Date constructor, keeps years 0 to 99 as they are.
    dt.setFullYear(+form[1], +form[2] - 1, +form[3]);
  } else {
    dt = new Date(d);
  }
  if (Number.isNaN(dt.getTime())) return null;
  if (form && (dt.getMonth() !== +form[2] - 1 || dt.getDate() !== +form[3])) return null;
  const lang = seitenSprache();
  return {
    tag: dt.getDate(),
    monat: kurzMonat(dt, lang),
    voll: format(lang, 'datum', (l) => new Intl.DateTimeFormat(l, { day: 'numeric', month: 'long', year: 'numeric' })).format(dt),
  };
}

function kalender(d, o) {
  const teile = datumTeile(d);
  if (!teile) return marker('event', o);
  return markerKopf('ki ki--kalender', name('event') + ', ' + teile.voll, o, RAND, '#fff', false)
    + '<path d="M9.4 12.4a1.6 1.6 0 0 1 1.6-1.6h14a1.6 1.6 0 0 1 1.6 1.6v4.2H9.4Z" fill="' + ARTEN.event.f + '"/>'
    + textTag(18, 15.5, '', 700, 5.2, '#fff', esc(teile.monat))
    + textTag(18, 26, '', 800, teile.tag >= 10 ? 10.5 : 12, RAND, teile.tag)
    + '</svg>';
}

const clusterZahl = (z) => {
  const n = Number(z);
  return Number.isNaN(n) ? 0 : n;
};

const clusterGroesse = (z) => (z >= 1000 ? 46 : z >= 100 ? 40 : 34);

// z/1000 and z/100 keep an exact half of a whole count exact, so Math.round takes it upwards.
function clusterText(z) {
  if (z >= 10000) return Math.round(z / 1000) + 'k';
  if (z >= 1000) {
    const zehntel = Math.round(z / 100);
    return Math.floor(zehntel / 10) + ',' + (zehntel % 10) + 'k';
  }
  return String(z);
}

function cluster(g, anzahl) {
  const z = clusterZahl(anzahl);
  const gr = hat(GRUPPEN, g) ? g : 'sonstiges';
  const tx = clusterText(z);
  const b = clusterGroesse(z);
  const n = format(seitenSprache(), 'zahl', (l) => new Intl.NumberFormat(l)).format(z);
  const label = t(z === 1 ? 'js.route.karte.cluster_eins' : 'js.route.karte.cluster_mehr', { n, gruppe: gruppenName(gr) });
  return wurzelTag('ki-cluster ki-cluster--' + esc(g), label, b, b, '0 0 36 36')
    + polygon(HEX.cHalo, '#fff')
    + polygon(HEX.cRand, RAND)
    + polygon(HEX.cFlaeche, GRUPPEN[gr].farbe)
    + '<g color="#fff" transform="translate(13 6.2) scale(.42)">' + ARTEN[CLUSTER_ART[gr]].g + '</g>'
    + textTag(18, 24.2, '.1em', 800, tx.length >= 4 ? 9 : 11, '#fff', esc(tx))
    + '</svg>';
}

function glyph(a) {
  return '<svg xmlns="' + SVG_NS + '" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + ARTEN[art(a)].g + '</svg>';
}

// --- Leaflet forms (need a Leaflet global) --------------------------------------------------

function divIcon(html, groesse, anker, popup) {
  const opt = { className: 'ki-wrap', html, iconSize: groesse, iconAnchor: anker };
  if (popup) opt.popupAnchor = popup;
  return wurzel.L.divIcon(opt);
}

const leaflet = (a, o) => divIcon(marker(a, o), [36, 42], [18, 39], [0, -36]);
const leafletEtappe = (n, o) => divIcon(etappe(n, o), [36, 42], [18, 39], [0, -36]);
const leafletKalender = (d, o) => divIcon(kalender(d, o), [36, 42], [18, 39], [0, -36]);
function leafletCluster(g, anzahl) {
  const b = clusterGroesse(clusterZahl(anzahl));
  return divIcon(cluster(g, anzahl), [b, b], [b / 2, b / 2]);
}

export const KarteIcons = {
  arten: ARTEN,
  gruppen: GRUPPEN,
  ring: RING,
  marker,
  etappe,
  kalender,
  cluster,
  glyph,
  gruppe,
  name,
  gruppenName,
  ringName,
  neuLesen,
  leaflet,
  leafletEtappe,
  leafletKalender,
  leafletCluster,
};

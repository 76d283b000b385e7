// Marker icon generator: catalogue, markup of markers, badges, rings, stages, calendar dates,
// clusters and glyphs, and the texts through the translator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import vm from 'node:vm';
import { buendelText } from '../../tools/bundler/bundle.mjs';
import * as ortsarten from '../../www/karte-icons/ortsarten.js';

// The script /karte-icons.js as the build bundles it.
const code = await buendelText(null, { entryPoints: [path.resolve(import.meta.dirname, '../../www/karte-icons/main.js')] });

// Loads the script into a fresh global of its own, as a page would; `lang` is the root element's attribute.
function laden({ qvT, lang = 'de', L } = {}) {
  const g = { document: { documentElement: { lang } } };
  if (qvT) g.qvT = qvT;
  if (L) g.L = L;
  vm.createContext(g);
  vm.runInContext(code, g);
  return { K: g.KarteIcons, g };
}

const { K } = laden();

const SCHRIFT = 'font-family="system-ui,Segoe UI,Arial,sans-serif"';
const HALO = '<polygon points="18,0.6 33.07,9.3 33.07,26.7 18,41 2.93,26.7 2.93,9.3" fill="#fff"/>';
const RAND_M = '18,2.4 31.51,10.2 31.51,25.8 18,38.8 4.49,25.8 4.49,10.2';
const FLAECHE_M = '18,5.4 28.91,11.7 28.91,24.3 18,34.2 7.09,24.3 7.09,11.7';
const GLANZ = '<circle cx="9.4" cy="8.6" r="1.15" fill="#fff" fill-opacity=".55"/><circle cx="26.6" cy="8.6" r="1.15" fill="#fff" fill-opacity=".55"/>';
const MUELL = '<path d="M4 7h16M6 7l1.2 13h9.6L18 7M10 7V4.5h4V7M10 11v5.5M14 11v5.5" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/>';
const OTHER = '<path d="M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11Z" fill="none" stroke="currentColor" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/><circle cx="12" cy="10" r="2.2" fill="currentColor"/>';

const wurzel = (b, h, klasse, titel) => `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 42" width="${b}" height="${h}" class="${klasse}" role="img" aria-label="${titel}"><title>${titel}</title>`;
const attr = (markup, tag, name) => [...markup.matchAll(new RegExp(`<${tag}\\b[^>]*\\b${name}="([^"]*)"`, 'g'))].map((m) => m[1]);

const ARTEN = [
  // key, group, face, own rim, dashed
  ['offroad', 'fahren', '#2C2C2A', '#E8602C', false], ['trail', 'fahren', '#E8602C', '', false],
  ['training', 'fahren', '#E8602C', '', false], ['event', 'fahren', '#B8438F', '', false],
  ['event_privat', 'fahren', '#8E3270', '', false], ['etappenziel', 'fahren', '#E8602C', '', false],
  ['unterkunft_reserviert', 'versorgen', '#1E9E6F', '', false], ['unterkunft_spontan', 'versorgen', '#9A5F10', '', true],
  ['unterkunft_offen', 'versorgen', '#7D8A82', '', true], ['treffpunkt', 'community', '#D6457A', '', false],
  ['grenzuebergang', 'fahren', '#8A3B3B', '', false], ['faehre', 'fahren', '#1F6FB8', '', false],
  ['stellplatz', 'versorgen', '#1E9E6F', '', false], ['spot', 'versorgen', '#1E9E6F', '', true],
  ['wasser', 'versorgen', '#1F6FB8', '', false], ['entsorgung', 'versorgen', '#A9703A', '', false],
  ['muell', 'versorgen', '#6B9A1F', '', false], ['tankstelle', 'versorgen', '#1E9E6F', '', false],
  ['dusche', 'versorgen', '#1E9E6F', '', false], ['waesche', 'versorgen', '#1E9E6F', '', false],
  ['workshop', 'schrauben', '#C47F00', '', false], ['parts', 'schrauben', '#C47F00', '', false],
  ['transmission', 'schrauben', '#C47F00', '', false], ['dryice', 'schrauben', '#C47F00', '', false],
  ['sehenswert', 'entdecken', '#2C95D8', '', false], ['castles', 'entdecken', '#2C95D8', '', false],
  ['lostplace', 'entdecken', '#6F8196', '', true], ['ruins', 'entdecken', '#2C95D8', '', false],
  ['lost_industry', 'entdecken', '#2C95D8', '', false], ['rail_bridge_tunnel', 'entdecken', '#2C95D8', '', false],
  ['mines_quarries', 'entdecken', '#2C95D8', '', false], ['military', 'entdecken', '#2C95D8', '', false],
  ['nature_view', 'entdecken', '#2C95D8', '', false], ['museums_memorials', 'entdecken', '#2C95D8', '', false],
  ['curious', 'entdecken', '#2C95D8', '', false], ['mitglied', 'community', '#D6457A', '', false],
  ['anlaufstelle', 'community', '#D6457A', '', false], ['treffen', 'community', '#D6457A', '', false],
  ['other', 'sonstiges', '#7D8A82', '', false],
];

test('catalogue: 39 types in order, groups, rings and a few names and search words', () => {
  assert.deepEqual(Object.keys(K.arten), ARTEN.map((a) => a[0]));
  for (const [key, gr, f, r, v] of ARTEN) {
    const a = K.arten[key];
    assert.deepEqual([a.gr, a.f, a.r, a.v], [gr, f, r, v], key);
    assert.equal(typeof a.n, 'string');
    assert.equal(typeof a.s, 'string');
    assert.equal(K.gruppe(key), gr);
  }
  assert.deepEqual([K.arten.stellplatz.n, K.arten.stellplatz.s], ['Spot', 'stellplatz übernachten schlafen dachzelt camp spot']);
  assert.deepEqual([K.arten.entsorgung.n, K.arten.entsorgung.s], ['Entsorgung (Grau-/Schwarzwasser)', 'grauwasser schwarzwasser toilette chemie wc']);
  assert.equal(K.arten.unterkunft_offen.s, 'unterkunft nacht übernachtung offen unklar noch nicht entschieden fragezeichen bett');
  assert.equal(K.arten.transmission.n, 'Getriebeöl / Spülung');
  assert.deepEqual(JSON.parse(JSON.stringify(K.gruppen)), {
    fahren: { name: 'Fahren', farbe: '#E8602C' },
    versorgen: { name: 'Versorgen und übernachten', farbe: '#1E9E6F' },
    schrauben: { name: 'Schrauben', farbe: '#C47F00' },
    entdecken: { name: 'Entdecken', farbe: '#2C95D8' },
    community: { name: 'Community', farbe: '#D6457A' },
    sonstiges: { name: 'Sonstiges', farbe: '#7D8A82' },
  });
  assert.deepEqual(JSON.parse(JSON.stringify(K.ring)), {
    wasser: { farbe: '#1F6FB8', name: 'Wasser' },
    muell: { farbe: '#6B9A1F', name: 'Müll' },
    strom: { farbe: '#F2C230', name: 'Strom' },
    entsorgung: { farbe: '#A9703A', name: 'Entsorgung' },
  });
  for (const a of ['zzz', '', undefined, null, 'toString', '__proto__', 'Trail']) assert.equal(K.gruppe(a), 'sonstiges', String(a));
});

test('catalogue: what KarteIcons publishes is the catalogue module\'s, each type with its glyph added', () => {
  const ohneGlyph = Object.fromEntries(Object.entries(K.arten).map(([k, { g, ...rest }]) => [k, rest]));
  assert.deepEqual(JSON.parse(JSON.stringify(ohneGlyph)), JSON.parse(JSON.stringify(ortsarten.ARTEN)));
  for (const a of Object.values(K.arten)) assert.deepEqual(Object.keys(a), ['n', 'gr', 'f', 'r', 'v', 's', 'g']);
  assert.deepEqual(JSON.parse(JSON.stringify(K.gruppen)), JSON.parse(JSON.stringify(ortsarten.GRUPPEN)));
  assert.deepEqual(JSON.parse(JSON.stringify(K.ring)), JSON.parse(JSON.stringify(ortsarten.RING)));
  // The module holds data only: no glyph markup in it, and its lookups agree with the generator's.
  assert.ok(Object.values(ortsarten.ARTEN).every((a) => !('g' in a)));
  for (const a of [...Object.keys(ortsarten.ARTEN), 'zzz', '', undefined, '__proto__']) {
    assert.equal(ortsarten.gruppe(a), K.gruppe(a), String(a));
    assert.equal(ortsarten.art(a), Object.hasOwn(ortsarten.ARTEN, a) ? a : 'other', String(a));
  }
});

test('glyph drawings: verbatim ones, the common style and one drawing per type', () => {
  assert.equal(K.arten.other.g, OTHER);
  assert.equal(K.arten.muell.g, MUELL);
  const gesehen = new Set();
  for (const [key] of ARTEN) {
    const g = K.arten[key].g;
    assert.ok(g.length > 40, key);
    assert.ok(!gesehen.has(g), `${key} repeats another drawing`);
    gesehen.add(g);
    assert.doesNotMatch(g, /<svg|#[0-9a-f]{3}/i, key);
    for (const el of g.match(/<[a-z]+\b[^>]*\/>/g)) {
      assert.match(el, /^<(path|circle|rect) /, `${key}: ${el}`);
      const fill = el.match(/ fill="([^"]*)"/)?.[1];
      if (fill === 'currentColor') {
        assert.doesNotMatch(el, /stroke=/, `${key}: ${el}`);
        continue;
      }
      assert.equal(fill, 'none', `${key}: ${el}`);
      assert.match(el, / stroke="currentColor" stroke-width="(2|1\.6)" stroke-linejoin="round" stroke-linecap="round"\/>$/, `${key}: ${el}`);
    }
    // Everything outside the elements is nothing: the drawing is a plain list of elements.
    assert.equal(g.replace(/<[a-z]+\b[^>]*\/>/g, ''), '', key);
  }
  const schmal = ARTEN.map((a) => a[0]).filter((k) => K.arten[k].g.includes('stroke-width="1.6"'));
  assert.deepEqual(schmal, ['offroad']);
  assert.equal(K.arten.offroad.g.match(/stroke-width="1.6"/g).length, 1);
});

test('marker: the whole markup of a type with badge and rings', () => {
  const erwartet = wurzel(36, 42, 'ki ki--muell', 'js.route.karte.art_muell') + HALO
    + `<polygon points="${RAND_M}" fill="#2C2C2A"/><polygon points="${FLAECHE_M}" fill="#6B9A1F"/>` + GLANZ
    + '<g color="#fff" transform="translate(10.5 10.5) scale(.625)">' + MUELL.replace('stroke-width="2"', 'stroke-width="2.5"') + '</g>'
    + `<circle cx="29" cy="9" r="6.4" fill="#fff" stroke="#2C2C2A" stroke-width="1.3"/><text x="29" y="9" dy=".36em" text-anchor="middle" ${SCHRIFT} font-weight="800" font-size="7" fill="#2C2C2A">42</text>`
    + '<circle cx="5.2" cy="10.6" r="3.1" fill="#F2C230" stroke="#fff" stroke-width="1.3"><title>js.route.karte.ring_strom</title></circle>'
    + '<circle cx="30.8" cy="10.6" r="3.1" fill="#1F6FB8" stroke="#fff" stroke-width="1.3"><title>js.route.karte.ring_wasser</title></circle>'
    + '</svg>';
  assert.equal(K.marker('muell', { nummer: 42, ring: ['strom', 'wasser'] }), erwartet);
  assert.equal(K.marker('muell', { nummer: '42', ring: ['strom', 'wasser'] }), erwartet);
});

test('marker: rim, face and dashes of every type; unknown types draw as other', () => {
  for (const [key, , f, r, v] of ARTEN) {
    const m = K.marker(key);
    assert.ok(m.startsWith(wurzel(36, 42, `ki ki--${key}`, `js.route.karte.art_${key}`) + HALO), key);
    const rand = `<polygon points="${RAND_M}" fill="${r || '#2C2C2A'}"/>`;
    const flaeche = `<polygon points="${FLAECHE_M}" fill="${f}"${v ? ' stroke="#fff" stroke-width="1.1" stroke-dasharray="2.2 1.6"' : ''}/>`;
    assert.ok(m.includes(rand + flaeche + GLANZ), key);
    assert.ok(m.includes('<g color="#fff" transform="translate(10.5 10.5) scale(.625)">'), key);
    assert.ok(m.endsWith('</g></svg>'), key);
    // Glyph strokes are widened from 2 to 2.5; no width of 2 is left inside the glyph group.
    const gruppe = m.slice(m.indexOf('<g '), m.lastIndexOf('</g>'));
    assert.doesNotMatch(gruppe, /stroke-width="2"/, key);
    assert.equal(gruppe.split('stroke-width="2.5"').length, K.arten[key].g.split('stroke-width="2"').length, key);
  }
  assert.match(K.marker('offroad'), /stroke-width="1\.6"/);
  const gestrichelt = ARTEN.map((a) => a[0]).filter((k) => K.marker(k).includes('stroke-dasharray'));
  assert.deepEqual(gestrichelt, ['unterkunft_spontan', 'unterkunft_offen', 'spot', 'lostplace']);

  for (const a of ['zzz', undefined, 'toString', '<x>']) {
    assert.equal(K.marker(a), K.marker('other'), String(a));
  }
  assert.match(K.marker('zzz'), /class="ki ki--other"[^>]*>.*fill="#2C2C2A"\/><polygon points="[^"]*" fill="#7D8A82"\/>/);
});

test('marker: sizes', () => {
  const faelle = [[undefined, 36, 42], [36, 36, 42], [48, 48, 56], [40, 40, 46.67], [72, 72, 84], [30, 30, 35], [0, 36, 42], [41, 41, 47.83]];
  for (const [breite, b, h] of faelle) {
    for (const f of [(o) => K.marker('trail', o), (o) => K.etappe(3, o), (o) => K.kalender('2025-03-07', o)]) {
      const m = f(breite === undefined ? undefined : { breite });
      assert.deepEqual([attr(m, 'svg', 'width')[0], attr(m, 'svg', 'height')[0]], [String(b), String(h)], String(breite));
      assert.equal(attr(m, 'svg', 'viewBox')[0], '0 0 36 42');
    }
  }
});

test('marker: badge numbers', () => {
  const faelle = [
    // nummer, badge text or null, font size
    [0, '0', '8.4'], [7, '7', '8.4'], [9, '9', '8.4'], [10, '10', '7'], [99, '99', '7'], [100, '99+', '5.6'],
    [150, '99+', '5.6'], ['3', '3', '8.4'], [' 12', '12', '7'], ['+5', '5', '8.4'], ['12abc', '12', '7'],
    [12.7, '12', '7'], ['007', '7', '8.4'], ['-0', '0', '8.4'],
    ['', null], [-1, null], ['-3', null], ['abc', null], [null, null], [undefined, null], [NaN, null], ['x12', null],
  ];
  for (const [nummer, text, groesse] of faelle) {
    const m = K.marker('trail', { nummer });
    const badge = m.match(/<circle cx="29" cy="9" r="6.4" fill="#fff" stroke="#2C2C2A" stroke-width="1.3"\/><text x="29" y="9" dy=".36em" text-anchor="middle" font-family="[^"]*" font-weight="800" font-size="([^"]*)" fill="#2C2C2A">([^<]*)<\/text>/);
    if (text === null) {
      assert.equal(m, K.marker('trail'), String(nummer));
    } else {
      assert.ok(badge, String(nummer));
      assert.deepEqual([badge[2], badge[1]], [text, groesse], String(nummer));
      assert.ok(m.endsWith(badge[0] + '</svg>'));
    }
  }
});

test('marker: ring dots keep known keys in order, at most four', () => {
  const faelle = [
    [['x', 'strom', 'wasser', 'muell', 'entsorgung', 'strom'], ['strom', 'wasser', 'muell', 'entsorgung']],
    [['entsorgung'], ['entsorgung']],
    [['x', 'toString'], []],
    [[], []],
    [undefined, []],
  ];
  const farbe = { wasser: '#1F6FB8', muell: '#6B9A1F', strom: '#F2C230', entsorgung: '#A9703A' };
  const lagen = [['5.2', '10.6'], ['30.8', '10.6'], ['30.8', '25.4'], ['5.2', '25.4']];
  for (const [ring, keys] of faelle) {
    const m = K.marker('stellplatz', { ring, nummer: 1 });
    const punkte = [...m.matchAll(/<circle cx="([^"]*)" cy="([^"]*)" r="3.1" fill="([^"]*)" stroke="#fff" stroke-width="1.3"><title>([^<]*)<\/title><\/circle>/g)];
    assert.deepEqual(punkte.map((p) => [p[1], p[2], p[3], p[4]]),
      keys.map((k, i) => [...lagen[i], farbe[k], `js.route.karte.ring_${k}`]), JSON.stringify(ring));
    // Rings come after the badge, last in the symbol.
    if (keys.length) assert.ok(m.indexOf('r="6.4"') < m.indexOf('r="3.1"'));
  }
});

test('etappe: stage numbers, sizes and the fallback marker', () => {
  const erwartet = wurzel(36, 42, 'ki ki--etappe', 'js.route.karte.art_etappenziel 3') + HALO
    + `<polygon points="${RAND_M}" fill="#2C2C2A"/><polygon points="${FLAECHE_M}" fill="#E8602C"/>`
    + `<text x="18" y="19.6" dy=".36em" text-anchor="middle" ${SCHRIFT} font-weight="800" font-size="15" fill="#fff">3</text></svg>`;
  assert.equal(K.etappe('3'), erwartet);
  assert.equal(K.etappe(3), erwartet);
  const faelle = [[12, '12', '12.5'], [0, '0', '15'], [99, '99', '12.5'], [150, '99+', '9'], ['7. Tag', '7', '15']];
  for (const [n, text, groesse] of faelle) {
    const m = K.etappe(n);
    assert.match(m, new RegExp(`font-size="${groesse.replace('.', '\\.')}" fill="#fff">${text.replace('+', '\\+')}</text></svg>$`), String(n));
    assert.ok(m.includes(`aria-label="js.route.karte.art_etappenziel ${text}"`), String(n));
  }
  for (const n of ['abc', '', -2, null, undefined]) {
    assert.equal(K.etappe(n), K.marker('etappenziel'), String(n));
    assert.equal(K.etappe(n, { breite: 48 }), K.marker('etappenziel', { breite: 48 }), String(n));
  }
  assert.equal(K.etappe('x', { breite: 48, nummer: 2, ring: ['strom'] }), K.marker('etappenziel', { breite: 48, nummer: 2, ring: ['strom'] }));
});

test('kalender: the whole markup of a date', () => {
  const erwartet = wurzel(36, 42, 'ki ki--kalender', 'js.route.karte.art_event, 7. März 2025') + HALO
    + `<polygon points="${RAND_M}" fill="#2C2C2A"/><polygon points="${FLAECHE_M}" fill="#fff"/>`
    + '<path d="M9.4 12.4a1.6 1.6 0 0 1 1.6-1.6h14a1.6 1.6 0 0 1 1.6 1.6v4.2H9.4Z" fill="#B8438F"/>'
    + `<text x="18" y="15.5" text-anchor="middle" ${SCHRIFT} font-weight="700" font-size="5.2" fill="#fff">Mär</text>`
    + `<text x="18" y="26" text-anchor="middle" ${SCHRIFT} font-weight="800" font-size="12" fill="#2C2C2A">7</text></svg>`;
  assert.equal(K.kalender('2025-03-07'), erwartet);
});

test('kalender: date forms, months, languages and fallbacks', () => {
  const teile = (m) => {
    const t = m.match(/font-size="5.2" fill="#fff">([^<]*)<\/text><text [^>]*font-size="([^"]*)" fill="#2C2C2A">(\d+)<\/text><\/svg>$/);
    return t && { monat: t[1], groesse: t[2], tag: t[3], titel: attr(m, 'svg', 'aria-label')[0] };
  };
  const monate = ['Jan', 'Feb', 'Mär', 'Apr', 'Mai', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dez'];
  monate.forEach((mon, i) => {
    assert.equal(teile(K.kalender(`2025-${String(i + 1).padStart(2, '0')}-15`)).monat, mon);
  });
  const faelle = [
    // input, month, font size, day, full date
    ['2025-12-24', 'Dez', '10.5', '24', '24. Dezember 2025'],
    ['2025-12-24T23:59:00Z', 'Dez', '10.5', '24', '24. Dezember 2025'], // only the digits count, not the time zone
    ['2024-02-29', 'Feb', '10.5', '29', '29. Februar 2024'],
    ['2025-01-09 Ferien', 'Jan', '12', '9', '9. Januar 2025'],
    [new Date(2025, 4, 1, 12), 'Mai', '12', '1', '1. Mai 2025'],
    [new Date(2025, 9, 10).getTime(), 'Okt', '10.5', '10', '10. Oktober 2025'],
    ['March 7, 2025', 'Mär', '12', '7', '7. März 2025'],
  ];
  for (const [d, monat, groesse, tag, voll] of faelle) {
    assert.deepEqual(teile(K.kalender(d)), { monat, groesse, tag, titel: `js.route.karte.art_event, ${voll}` }, String(d));
  }
  // Rolled-over and invalid dates, and values that are no date at all, give the plain event marker.
  for (const d of ['2025-02-30', '2025-13-01', '2025-00-10', '2023-02-29', '2025-04-31', 'kein Datum', '', null, undefined, true, false, NaN, new Date('x')]) {
    assert.equal(K.kalender(d), K.marker('event'), String(d));
    assert.equal(K.kalender(d, { breite: 48, nummer: 3 }), K.marker('event', { breite: 48, nummer: 3 }), String(d));
  }

  // The page language decides month and full date; a tag that is not accepted falls back to German.
  const sprachen = [
    ['en', 'Mar', 'March 7, 2025'],
    ['fr', 'Mar', '7 mars 2025'],
    ['de-AT', 'Mär', '7. März 2025'],
    ['', 'Mär', '7. März 2025'],
    ['de_DE', 'Mär', '7. März 2025'],
  ];
  for (const [lang, monat, voll] of sprachen) {
    const { K: k } = laden({ lang });
    const t = teile(k.kalender('2025-03-07'));
    assert.deepEqual([t.monat, t.titel], [monat, `js.route.karte.art_event, ${voll}`], lang);
  }
  // One trailing full stop goes before the name is cut to three characters (Catalan "ag.").
  assert.equal(teile(laden({ lang: 'ca' }).K.kalender('2025-08-07')).monat, 'Ag');
  // Years below 100 stay as written.
  assert.equal(teile(K.kalender('0099-01-05')).titel, 'js.route.karte.art_event, 5. Januar 99');
});

test('cluster: count texts, sizes and the whole markup', () => {
  const faelle = [
    // count, text, size px, font size
    [1, '1', 34, 11], [5, '5', 34, 11], [99, '99', 34, 11], [100, '100', 40, 11], [999, '999', 40, 11],
    [1000, '1,0k', 46, 9], [1049, '1,0k', 46, 9], [1050, '1,1k', 46, 9], [1234, '1,2k', 46, 9], [1250, '1,3k', 46, 9],
    [9949, '9,9k', 46, 9], [9950, '10,0k', 46, 9], [9999, '10,0k', 46, 9], [10000, '10k', 46, 11], [10499, '10k', 46, 11],
    [10500, '11k', 46, 11], [99499, '99k', 46, 11], [99500, '100k', 46, 9], [999500, '1000k', 46, 9],
    [0, '0', 34, 11], ['12', '12', 34, 11], ['x', '0', 34, 11], [undefined, '0', 34, 11], [NaN, '0', 34, 11],
  ];
  for (const [z, text, b, groesse] of faelle) {
    const m = K.cluster('fahren', z);
    assert.deepEqual([attr(m, 'svg', 'width')[0], attr(m, 'svg', 'height')[0]], [String(b), String(b)], String(z));
    assert.ok(m.endsWith(`<text x="18" y="24.2" dy=".1em" text-anchor="middle" ${SCHRIFT} font-weight="800" font-size="${groesse}" fill="#fff">${text}</text></svg>`), `${z}: ${m.slice(-60)}`);
  }
  // Every whole-hundred half rounds up between 1000 and 10000, every thousand-half above.
  for (let z = 1050; z < 9950; z += 100) {
    const q = (z + 50) / 100;
    assert.ok(K.cluster('fahren', z).includes(`>${Math.floor(q / 10)},${q % 10}k<`), String(z));
  }
  for (let z = 10500; z < 200000; z += 1000) assert.ok(K.cluster('fahren', z).includes(`>${(z + 500) / 1000}k<`), String(z));

  const erwartet = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" width="34" height="34" class="ki-cluster ki-cluster--sonstiges" role="img" aria-label="js.route.karte.cluster_mehr"><title>js.route.karte.cluster_mehr</title>'
    + '<polygon points="18,0.6 33.07,9.3 33.07,26.7 18,35.4 2.93,26.7 2.93,9.3" fill="#fff"/>'
    + '<polygon points="18,2.4 31.51,10.2 31.51,25.8 18,33.6 4.49,25.8 4.49,10.2" fill="#2C2C2A"/>'
    + '<polygon points="18,5.2 29.09,11.6 29.09,24.4 18,30.8 6.91,24.4 6.91,11.6" fill="#7D8A82"/>'
    + '<g color="#fff" transform="translate(13 6.2) scale(.42)">' + OTHER + '</g>'
    + `<text x="18" y="24.2" dy=".1em" text-anchor="middle" ${SCHRIFT} font-weight="800" font-size="11" fill="#fff">5</text></svg>`;
  assert.equal(K.cluster('sonstiges', 5), erwartet);
});

test('cluster: group colour and glyph, unknown groups keep their name in the class', () => {
  const faelle = [
    ['fahren', '#E8602C', 'trail'], ['versorgen', '#1E9E6F', 'stellplatz'], ['schrauben', '#C47F00', 'workshop'],
    ['entdecken', '#2C95D8', 'sehenswert'], ['community', '#D6457A', 'mitglied'], ['sonstiges', '#7D8A82', 'other'],
    ['neu', '#7D8A82', 'other'], ['constructor', '#7D8A82', 'other'],
  ];
  for (const [g, farbe, art] of faelle) {
    const m = K.cluster(g, 3);
    assert.equal(attr(m, 'svg', 'class')[0], `ki-cluster ki-cluster--${g}`);
    assert.ok(m.includes(`<polygon points="18,5.2 29.09,11.6 29.09,24.4 18,30.8 6.91,24.4 6.91,11.6" fill="${farbe}"/>`), g);
    assert.ok(m.includes(`<g color="#fff" transform="translate(13 6.2) scale(.42)">${K.arten[art].g}</g>`), g);
  }
  assert.equal(attr(K.cluster('"><x a="', 3), 'svg', 'class')[0], 'ki-cluster ki-cluster--&quot;&gt;&lt;x a=&quot;');
});

test('cluster: label through the translator with grouped count and group text', () => {
  const aufrufe = [];
  const qvT = (key, args) => {
    aufrufe.push([key, { ...args }]);
    return key.startsWith('js.route.karte.cluster') ? `${args.n} Orte (${args.gruppe})` : `T:${key}`;
  };
  const faelle = [
    // lang, group, count, key, n
    ['de', 'entdecken', 1, 'js.route.karte.cluster_eins', '1'],
    ['de', 'entdecken', 12000, 'js.route.karte.cluster_mehr', '12.000'],
    ['de', 'zzz', 1234, 'js.route.karte.cluster_mehr', '1.234'],
    ['en', 'fahren', 12000, 'js.route.karte.cluster_mehr', '12,000'],
    ['', 'fahren', 0, 'js.route.karte.cluster_mehr', '0'],
    ['de_DE', 'fahren', 5000, 'js.route.karte.cluster_mehr', '5.000'],
  ];
  for (const [lang, g, z, key, n] of faelle) {
    const { K: k } = laden({ qvT, lang });
    aufrufe.length = 0;
    const m = k.cluster(g, z);
    const gruppe = `T:js.route.karte.gruppe_${g === 'zzz' ? 'sonstiges' : g}`;
    const label = `${n} Orte (${gruppe})`;
    assert.deepEqual(aufrufe.filter((a) => a[0] === key), [[key, { n, gruppe }]], `${lang} ${z}`);
    assert.equal(attr(m, 'svg', 'aria-label')[0], label);
    assert.ok(m.includes(`<title>${label}</title>`));
  }
  // Without a translator the label is the key itself.
  assert.equal(attr(K.cluster('fahren', 1), 'svg', 'aria-label')[0], 'js.route.karte.cluster_eins');
  assert.equal(attr(K.cluster('fahren', 2), 'svg', 'aria-label')[0], 'js.route.karte.cluster_mehr');
});

test('texts: keys without translator, singular forms, ring and group fallbacks', () => {
  assert.equal(K.name('castles', { einzahl: true }), 'js.route.karte.einzahl_castles');
  assert.equal(K.name('castles'), 'js.route.karte.art_castles');
  assert.equal(K.name('castles', { einzahl: false }), 'js.route.karte.art_castles');
  assert.equal(K.name('stellplatz', { einzahl: true }), 'js.route.karte.art_stellplatz');
  assert.equal(K.name('zzz'), 'js.route.karte.art_other');
  assert.equal(K.gruppenName('schrauben'), 'js.route.karte.gruppe_schrauben');
  assert.equal(K.gruppenName('zzz'), 'js.route.karte.gruppe_sonstiges');
  assert.equal(K.ringName('strom'), 'js.route.karte.ring_strom');
  assert.equal(K.ringName('solar'), 'solar');
  const einzahl = ARTEN.map((a) => a[0]).filter((a) => K.name(a, { einzahl: true }).includes('einzahl_'));
  assert.deepEqual(einzahl, ['event_privat', 'etappenziel', 'unterkunft_reserviert', 'unterkunft_spontan', 'unterkunft_offen',
    'treffpunkt', 'grenzuebergang', 'faehre', 'castles', 'ruins', 'lost_industry', 'rail_bridge_tunnel',
    'mines_quarries', 'military', 'museums_memorials', 'curious']);
});

test('texts: tables are read once, kept until neuLesen, and the translator is looked up at call time', () => {
  let gelesen = 0;
  let fassung = 'A';
  const { K: k, g } = laden();
  assert.equal(k.name('trail'), 'js.route.karte.art_trail');
  // A translator installed later is not used until the tables are read again.
  g.qvT = (key, args) => { gelesen++; assert.equal(JSON.stringify(args), '{}'); return `${fassung}:${key}`; };
  assert.equal(k.name('trail'), 'js.route.karte.art_trail');
  k.neuLesen();
  assert.equal(k.name('trail'), 'A:js.route.karte.art_trail');
  const nachErstemLesen = gelesen;
  assert.equal(nachErstemLesen, 39 + 6 + 4 + 16);
  fassung = 'B';
  assert.equal(k.ringName('muell'), 'A:js.route.karte.ring_muell');
  assert.equal(k.gruppenName('fahren'), 'A:js.route.karte.gruppe_fahren');
  assert.equal(k.name('faehre', { einzahl: true }), 'A:js.route.karte.einzahl_faehre');
  k.marker('stellplatz', { ring: ['wasser'] });
  assert.equal(gelesen, nachErstemLesen);
  k.neuLesen();
  assert.equal(k.name('trail'), 'B:js.route.karte.art_trail');
  assert.equal(gelesen, 2 * nachErstemLesen);
});

test('escaping: translator texts in titles, labels and ring titles', () => {
  const { K: k } = laden({ qvT: (key) => `<${key}> & "x" 'y'` });
  const m = k.marker('trail', { ring: ['strom'] });
  const e = '&lt;js.route.karte.art_trail&gt; &amp; &quot;x&quot; \'y\'';
  assert.equal(attr(m, 'svg', 'aria-label')[0], e);
  assert.ok(m.includes(`<title>${e}</title>`));
  assert.ok(m.includes('<title>&lt;js.route.karte.ring_strom&gt; &amp; &quot;x&quot; \'y\'</title></circle>'));
  assert.ok(k.etappe(2).includes('aria-label="&lt;js.route.karte.art_etappenziel&gt; &amp; &quot;x&quot; \'y\' 2"'));
  assert.ok(k.cluster('fahren', 2).includes('<title>&lt;js.route.karte.cluster_mehr&gt; &amp; &quot;x&quot; \'y\'</title>'));
  assert.doesNotMatch(m.replace(/<[^>]*>/g, ''), /[<>"]/);
});

test('glyph: the bare drawing in a 24-unit root', () => {
  assert.equal(K.glyph('muell'), `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" aria-hidden="true" focusable="false">${MUELL}</svg>`);
  assert.equal(K.glyph('zzz'), K.glyph('other'));
  assert.ok(K.glyph('other').includes(OTHER));
  for (const [key] of ARTEN) assert.ok(K.glyph(key).includes(K.arten[key].g), key);
});

test('leaflet forms: div icons with the given sizes and anchors', () => {
  // The options object comes from the script's own realm; JSON makes it comparable here.
  const L = { divIcon: (o) => ({ icon: JSON.parse(JSON.stringify(o)) }) };
  const { K: k } = laden({ L });
  const marker = { className: 'ki-wrap', iconSize: [36, 42], iconAnchor: [18, 39], popupAnchor: [0, -36] };
  assert.deepEqual(k.leaflet('trail', { nummer: 3 }).icon, { ...marker, html: k.marker('trail', { nummer: 3 }) });
  assert.deepEqual(k.leafletEtappe(4).icon, { ...marker, html: k.etappe(4) });
  assert.deepEqual(k.leafletKalender('2025-03-07').icon, { ...marker, html: k.kalender('2025-03-07') });
  for (const [z, b] of [[5, 34], [150, 40], [1500, 46]]) {
    assert.deepEqual(k.leafletCluster('fahren', z).icon,
      { className: 'ki-wrap', html: k.cluster('fahren', z), iconSize: [b, b], iconAnchor: [b / 2, b / 2] });
  }
  assert.throws(() => K.leaflet('trail'));
});

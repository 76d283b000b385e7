// The front end's pure rules in node, imported from their modules: the pin tile level and tile keys,
// the type line of a place's pop-up, the speed zoom, the size texts of the offline map manager, web addresses from the server and the
// piece arithmetic of stored map packages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kachelStufe, kachelSchluessel } from '../../www/app/kacheln.js';
import { artZeile } from '../../www/app/artzeile.js';
import { ARTEN } from '../../www/karte-icons/ortsarten.js';
import { zielZoom, tempoSchritt } from '../../www/app/folgezoom.js';
import { mb, ladeZeile } from '../../www/app/groessen.js';
import { webAdresse } from '../../www/app/adressen.js';
import { STUECK, anzahl, bereich, stueckSchluessel, stueckNummer } from '../../www/karten/stuecke.js';

test('tile level and tile keys of a view: clamps, the twelve-tile limit, the ±85° and world-edge cuts', () => {
  assert.deepEqual([1.4, 20.6, 9.5, 9.49, 2.5, 0, 22].map(kachelStufe), [0, 18, 8, 7, 1, 0, 18]);
  const faelle = [
    // [z, west, south, east, north], keys
    [[0, -180, -85, 180, 85], ['0/0/0']],
    [[2, -180, -85, 180, 85], null],
    [[2, -180, -85, 89, 85], ['2/0/0', '2/0/1', '2/0/2', '2/0/3', '2/1/0', '2/1/1', '2/1/2', '2/1/3', '2/2/0', '2/2/1', '2/2/2', '2/2/3']],
    [[1, -180, -90, 180, 0], ['1/0/1', '1/1/1']],
    [[1, -180, 1, 180, 90], ['1/0/0', '1/1/0']],
    [[2, -200, -10, -150, 10], ['2/0/1', '2/0/2']],
    [[2, 150, -10, 200, 10], ['2/3/1', '2/3/2']],
    [[18, 8.4, 49.0, 8.401, 49.001], ['18/137188/90024', '18/137188/90025', '18/137188/90026', '18/137189/90024', '18/137189/90025', '18/137189/90026']],
  ];
  for (const [args, keys] of faelle) assert.deepEqual(kachelSchluessel(...args), keys, JSON.stringify(args));
});

test('pop-up type line: the pin layer\'s label, else the catalogue\'s German name, else the key', () => {
  const faelle = [
    // type, line: the pin layer's 17 labels first, then the catalogue's names of the other 22 types
    ['stellplatz', 'Stellplatz'], ['wasser', 'Wasser'], ['tankstelle', 'Tankstelle'], ['entsorgung', 'Entsorgung'],
    ['dusche', 'Dusche'], ['waesche', 'Waschplatz'], ['workshop', 'Werkstatt'], ['parts', 'Ersatzteile'],
    ['spot', 'Spot'], ['trail', 'Piste'], ['offroad', 'Offroad'], ['event', 'Treffen'], ['treffpunkt', 'Treffpunkt'],
    ['sehenswert', 'Sehenswert'], ['nature_view', 'Aussicht'], ['lostplace', 'Lost Place'], ['faehre', 'Fähre'],
    ['training', 'Fahrtraining'], ['event_privat', 'Privates Event'], ['etappenziel', 'Etappenziel'],
    ['unterkunft_reserviert', 'Unterkunft reserviert'], ['unterkunft_spontan', 'Unterkunft spontan'],
    ['unterkunft_offen', 'Unterkunft offen'], ['grenzuebergang', 'Grenzübergang'], ['muell', 'Müll'],
    ['transmission', 'Getriebeöl / Spülung'], ['dryice', 'Trockeneis / Unterboden'], ['castles', 'Burgen und Schlösser'],
    ['ruins', 'Ruinen'], ['lost_industry', 'Lost Places und Industriegeschichte'],
    ['rail_bridge_tunnel', 'Eisenbahnen, Brücken und Tunnel'], ['mines_quarries', 'Bergwerke und Steinbrüche'],
    ['military', 'Militärgeschichte und Bunker'], ['museums_memorials', 'Museen und Denkmäler'],
    ['curious', 'Kuriose Orte'], ['mitglied', 'Mitglied'], ['anlaufstelle', 'Anlaufstelle'], ['treffen', 'Treffen'],
    ['other', 'Sonstiges'],
  ];
  // The table covers the whole catalogue, and no known type shows its key.
  assert.deepEqual(faelle.map(([a]) => a).sort(), Object.keys(ARTEN).sort());
  for (const [a, zeile] of faelle) {
    assert.equal(artZeile(a), zeile, a);
    assert.notEqual(zeile, a);
  }
  // Outside the catalogue: the key itself, also for the names of an object's own machinery.
  for (const a of ['picknickplatz', 'Stellplatz', 'toString', 'constructor', '__proto__', 'hasOwnProperty']) assert.equal(artZeile(a), a);
  // No type: no line.
  for (const a of [undefined, null, '', 0, 5, true, ['wasser'], { art: 'wasser' }]) assert.equal(artZeile(a), null, String(a));
});

test('speed zoom: the target of each speed band, and 30 % of the way from the second fix on', () => {
  const faelle = [[0, 17.2], [9.99, 17.2], [10, 16.4], [29.9, 16.4], [30, 15.4], [60, 14.6], [89.9, 14.6], [90, 13.8], [250, 13.8]];
  for (const [kmh, z] of faelle) assert.equal(zielZoom(kmh), z, `${kmh} km/h`);
  assert.equal(tempoSchritt(null, 12, 17.2), 12);
  assert.ok(Math.abs(tempoSchritt(12, 12, 17.2) - 13.56) < 1e-9);
});

test('size texts and the progress line', () => {
  const faelle = [
    [0, '0 MB'],
    [524287, '0 MB'],
    [524288, '1 MB'],
    [536870912, '512 MB'],
    [1073741823, '1024 MB'],
    [1073741824, '1,0 GB'],
    [1342177280, '1,3 GB'],
    [1610612736, '1,5 GB'],
    [1180591620, '1,1 GB'],
    [10 * 1073741824, '10,0 GB'],
  ];
  assert.deepEqual(faelle.map(([b]) => mb(b)), faelle.map(([, t]) => t));
  assert.deepEqual([ladeZeile(8388608, 1610612736), ladeZeile(1, 8), ladeZeile(7, 8)], [
    'Lädt … 1 % (8 MB von 1,5 GB) · Tippen zum Pausieren',
    'Lädt … 13 % (0 MB von 0 MB) · Tippen zum Pausieren',
    'Lädt … 88 % (0 MB von 0 MB) · Tippen zum Pausieren',
  ]);
});

test('web addresses: http and https only, as the parser writes them', () => {
  const faelle = [
    ['https://example.test/datenschutz', 'https://example.test/datenschutz'],
    ['HTTP://Example.test', 'http://example.test/'],
    ['javascript:alert(1)', null],
    ['mailto:a@example.test', null],
    ['/relativ', null],
    ['', null],
    [null, null],
    [42, null],
  ];
  for (const [v, ziel] of faelle) assert.equal(webAdresse(v), ziel, String(v));
});

test('pieces of 8 MiB: count, byte ranges, keys and their numbers', () => {
  assert.deepEqual([0, 1, STUECK, STUECK + 1, 3 * STUECK].map(anzahl), [0, 1, 1, 2, 3]);
  assert.deepEqual(bereich(0, STUECK + 1), { von: 0, bis: STUECK - 1 });
  assert.deepEqual(bereich(1, STUECK + 1), { von: STUECK, bis: STUECK });
  assert.equal(stueckSchluessel('de', 3), 'de:3');
  const nummern = [['a', 'a:1', 1], ['a:1', 'a:1:0', 0], ['a', 'a:1:0', -1], ['a', 'a:01', -1], ['a', 'b:1', -1], ['a', 'a:', -1], ['a', 7, -1]];
  for (const [id, k, n] of nummern) assert.equal(stueckNummer(id, k), n, `${id} ${k}`);
});

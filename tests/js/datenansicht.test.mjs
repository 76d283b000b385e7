// The member's data view in node: the tree of labelled rows, groups and lists it builds from an
// answer, the value texts (local times, yes/no, nothing), labels for unknown keys, and the bounds
// that cut deep, long and large answers with a marked row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { datenBaum, titel, wertText, GEKUERZT, MAX_TIEFE, MAX_ZEILEN, MAX_ZEICHEN, MAX_TEXT } from '../../www/app/datenansicht.js';

// Local times are those of one fixed zone, with summer time.
process.env.TZ = 'Europe/Berlin';

// A tree written short: a value "Titel: text", a group or list as [titel, art, ...children].
function kurz(k) {
  if (k.art === 'gekuerzt') return GEKUERZT;
  if (k.art === 'wert') return k.titel === null ? k.text : `${k.titel}: ${k.text}`;
  return [k.titel, k.art, ...k.kinder.map(kurz)];
}
const baum = (antwort) => kurz(datenBaum(antwort)).slice(2);

test('nesting, lists and labels: the keys the server sends in German, others made readable', () => {
  const faelle = [
    [{ konto: { name: 'Kim', email: 'k@x.test', bestaetigt: true } },
      [['Konto', 'gruppe', 'Name: Kim', 'E-Mail-Adresse: k@x.test', 'Bestätigt: ja']]],
    [{ anmeldungen: [{ geraet: 'Linux (App)' }, { geraet: 'Laptop' }] },
      [['Anmeldungen', 'liste', [null, 'gruppe', 'Gerät: Linux (App)'], [null, 'gruppe', 'Gerät: Laptop']]]],
    [{ liste: [1, 'zwei', null, false, [3]] }, [['Liste', 'liste', '1', 'zwei', '—', 'nein', [null, 'liste', '3']]]],
    [{ leer: {}, auch_leer: [], nichts: '' }, ['Leer: —', 'Auch leer: —', 'Nichts: —']],
    [{ letzte_fahrt: 1, appVersion: 2, 'mit-strich': 3, '': 4, __proto__x: 5, constructor: 6 },
      ['Letzte fahrt: 1', 'App Version: 2', 'Mit strich: 3', '—: 4', 'Proto x: 5', 'Constructor: 6']],
    // Text stays text, markup included; the order of the keys is the answer's.
    [JSON.parse('{"zeit": 1, "name": "<i>Kim</i>", "__proto__": {"id": 7}}'), ['Zeit: 1', 'Name: <i>Kim</i>', ['Proto', 'gruppe', 'Nummer: 7']]],
  ];
  for (const [antwort, zeilen] of faelle) assert.deepEqual(baum(antwort), zeilen, JSON.stringify(antwort));
});

test('an answer that is no object is one row at the top; an empty one a single "—"', () => {
  assert.deepEqual(baum([1, 2]), [[null, 'liste', '1', '2']]);
  assert.deepEqual(baum('Hallo'), ['Hallo']);
  assert.deepEqual(baum({}), ['—']);
  assert.deepEqual(baum(null), ['—']);
});

test('values: local date and time for a time with its zone, other texts as they are', () => {
  const faelle = [
    ['2026-05-04T12:00:00Z', '4.5.2026, 14:00:00'],
    ['2026-12-24T18:30:05+01:00', '24.12.2026, 18:30:05'],
    ['2026-01-02T03:04:05.250Z', '2.1.2026, 04:04:05'],
    ['2026-05-04T12:00Z', '4.5.2026, 14:00:00'],
    // Without a zone the moment is unknown; impossible dates stay as sent.
    ['2026-05-04T12:00:00', '2026-05-04T12:00:00'],
    ['2026-13-40T99:00:00Z', '2026-13-40T99:00:00Z'],
    ['2026-05-04', '2026-05-04'],
    [52.5, '52.5'],
    [0, '0'],
    [true, 'ja'],
    [null, '—'],
  ];
  for (const [wert, text] of faelle) assert.equal(wertText(wert), text, JSON.stringify(wert));
  assert.equal(titel('gueltig_bis'), 'Gültig bis');
});

test('bounds: depth, rows, characters of a value and of a label, characters in all, each cut marked', () => {
  const tief = (n) => JSON.parse('{"a":'.repeat(n) + '1' + '}'.repeat(n));
  // MAX_TIEFE groups below the top keep their content; the next level is one cut row.
  let k = datenBaum(tief(2000));
  let ebenen = 0;
  while (k.art === 'gruppe') {
    k = k.kinder[0];
    ebenen += 1;
  }
  assert.deepEqual([ebenen, k.titel, k.text], [MAX_TIEFE + 1, 'A', GEKUERZT]);
  assert.deepEqual(baum(tief(MAX_TIEFE)).flat(Infinity).at(-1), 'A: 1');

  const zaehlen = (n) => (n.art === 'gekuerzt' || n.art === 'wert' ? 1 : 1 + n.kinder.reduce((s, c) => s + zaehlen(c), 0));
  const zeichen = (n) => (n.art === 'wert' ? n.text.length : (n.kinder || []).reduce((s, c) => s + zeichen(c), 0));
  const letzte = (n) => (n.kinder ? letzte(n.kinder.at(-1)) : n);
  const faelle = [
    ['many rows', { liste: Array.from({ length: 50_000 }, (_, i) => i) }],
    ['many groups', { liste: Array.from({ length: 50_000 }, (_, i) => ({ id: i, name: 'x' })) }],
    ['many long values', { liste: Array.from({ length: 5000 }, () => 'x'.repeat(MAX_ZEICHEN)) }],
  ];
  for (const [name, antwort] of faelle) {
    const b = datenBaum(antwort);
    assert.ok(zaehlen(b) <= MAX_ZEILEN + 2, name);
    assert.equal(letzte(b).art, 'gekuerzt', name);
    assert.ok(zeichen(b) <= MAX_TEXT + MAX_ZEICHEN + GEKUERZT.length + 1, name);
  }
  // An answer within the bounds is not cut.
  const ganz = JSON.stringify(datenBaum({ liste: Array.from({ length: MAX_ZEILEN - 10 }, (_, i) => i) }));
  assert.ok(!ganz.includes(GEKUERZT));

  const lang = 'ä'.repeat(MAX_ZEICHEN - 1) + '😀' + 'b';
  assert.equal(wertText('x'.repeat(MAX_ZEICHEN)), 'x'.repeat(MAX_ZEICHEN));
  assert.equal(wertText(lang), 'ä'.repeat(MAX_ZEICHEN - 1) + ' ' + GEKUERZT, 'never half a character');
  assert.equal(wertText('y'.repeat(15 << 20)), 'y'.repeat(MAX_ZEICHEN) + ' ' + GEKUERZT);
  assert.ok(titel('k'.repeat(10_000)).length < 100);
});

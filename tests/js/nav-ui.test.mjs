// The navigation screens' pure parts in node: the announcement of the next manoeuvre (bands, keys,
// rounding, languages) and the friendly text of a failure. The screens take the core from the global.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { QvNavKern as K } from '../../www/nav/kern.js';

let ansage, freundlich;
before(async () => {
  globalThis.QvNavKern = K;
  ({ ansage } = await import('../../www/nav-ui/ansage.js'));
  ({ freundlich } = await import('../../www/nav-ui/texte.js'));
});

const RECHTS = { index: 12, d: 500, angle: 90, title: 'Rechts abbiegen' };
const ZIEL = { index: 40, d: 900, angle: 0, title: 'Ziel erreicht', finish: true };

test('announcements: silent beyond 160 m, far band up to 160 m rounded to tens, near band up to 45 m', () => {
  K.setSprache('de');
  const faelle = [
    // manoeuvre, bisM, sentence (null: silent)
    [RECHTS, 160.1, null],
    [RECHTS, 160, 'In 160 Metern rechts abbiegen'],
    [RECHTS, 155, 'In 160 Metern rechts abbiegen'],
    [RECHTS, 154.9, 'In 150 Metern rechts abbiegen'],
    [RECHTS, 46, 'In 50 Metern rechts abbiegen'],
    [RECHTS, 45, 'Rechts abbiegen'],
    [RECHTS, 0, 'Rechts abbiegen'],
    [ZIEL, 120, 'In 120 Metern erreichst du das Ziel'],
    [ZIEL, 30, 'Ziel erreicht'],
  ];
  for (const [m, bisM, satz] of faelle) {
    assert.equal(ansage(m, bisM, new Set()), satz, `${m.title} at ${bisM} m`);
  }
});

test('announcements: each band of a manoeuvre once; the key is index and band', () => {
  K.setSprache('de');
  const angesagt = new Set();
  assert.equal(ansage(RECHTS, 150, angesagt), 'In 150 Metern rechts abbiegen');
  assert.equal(ansage(RECHTS, 100, angesagt), null);
  assert.equal(ansage(RECHTS, 40, angesagt), 'Rechts abbiegen');
  assert.equal(ansage(RECHTS, 10, angesagt), null);
  assert.deepEqual([...angesagt], ['12:n', '12:j']);
  // First met within 45 m: only the near announcement.
  const spaet = new Set();
  assert.equal(ansage(RECHTS, 30, spaet), 'Rechts abbiegen');
  assert.equal(ansage(RECHTS, 50, spaet), 'In 50 Metern rechts abbiegen', 'a new band is a new key');
});

test('announcements in English: the whole title in lower case, the U included', () => {
  K.setSprache('en');
  try {
    const wenden = { index: 3, d: 300, angle: -180, title: K.titel(-180) };
    assert.equal(ansage(wenden, 120, new Set()), 'In 120 meters make a u-turn');
    assert.equal(ansage(wenden, 20, new Set()), 'Make a U-turn');
    assert.equal(ansage({ ...ZIEL, title: 'You have arrived' }, 100, new Set()), 'In 100 meters you arrive at your destination');
    assert.equal(ansage({ ...ZIEL, title: 'You have arrived' }, 10, new Set()), 'You have arrived');
  } finally {
    K.setSprache('de');
  }
});

test('friendly texts: plain messages pass, no server reached reads as no network, technical ones become the general text', () => {
  const allgemein = 'Das hat gerade nicht geklappt. Bitte versuche es gleich noch einmal.';
  const ohneNetz = 'Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.';
  const zeit = Object.assign(new Error('Zeitüberschreitung'), { name: 'TimeoutError' });
  const faelle = [
    ['Ort nicht gefunden.', 'Ort nicht gefunden.'],
    ['Für diese Strecke gibt es keine Route.', 'Für diese Strecke gibt es keine Route.'],
    ['Fehler 502', 'Fehler 502'],
    ['', allgemein],
    ['Failed to fetch', ohneNetz],
    ['Load failed', ohneNetz],
    ['NetworkError when attempting to fetch resource.', ohneNetz],
    ['abgemeldet', 'Du bist abgemeldet. Bitte melde dich im Konto neu an.'],
    ["Cannot read properties of undefined (reading 'lat')", allgemein],
    ['x.map is not a function', allgemein],
    ['Unexpected token < in JSON at position 0', allgemein],
    ['typeerror: NULL value', allgemein],
  ];
  for (const [nachricht, text] of faelle) assert.equal(freundlich(new Error(nachricht)), text, nachricht);
  assert.equal(freundlich(zeit), ohneNetz);
  assert.equal(freundlich(undefined), allgemein);
  assert.equal(freundlich({ message: 42 }), allgemein);
  K.setSprache('en');
  try {
    assert.equal(freundlich(new Error('Load failed')), 'Without a connection I cannot calculate a new route. A route already calculated stays usable.');
    assert.equal(freundlich(new Error('abgemeldet')), 'You are signed out. Please sign in again under Konto.');
    assert.equal(freundlich(new Error('typeerror: x')), 'That did not work just now. Please try again in a moment.');
  } finally {
    K.setSprache('de');
  }
});

// The screen router in node: destinations, the leave operation of the screen shown run once before
// the next one, a destination that stays while shown, and back.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

let wege;
let protokoll;
let nummer = 0;

// A fresh router per test: the module is loaded anew under another query.
beforeEach(async () => {
  wege = await import(`../../www/app/wege.js?${++nummer}`);
  protokoll = [];
  const screen = (name, mitVerlassen) => (...a) => {
    protokoll.push(`zeige ${name}${a.length ? ' ' + a.join(',') : ''}`);
    return mitVerlassen ? (naechstes) => protokoll.push(`verlassen ${name} → ${naechstes ?? '-'}`) : undefined;
  };
  wege.eintragen({
    karte: screen('karte', true),
    konto: screen('konto', false),
    pakete: screen('pakete', true),
    login: { zeige: screen('login', false), bleibt: true },
  });
});

test('each leave operation runs once, before the next screen, and learns what comes next', () => {
  wege.zeige('karte');
  wege.zeige('konto');
  wege.zeige('pakete', 'a', 'b');
  wege.zeige('karte');
  wege.zeige('karte');
  assert.deepEqual(protokoll, [
    'zeige karte', 'verlassen karte → konto', 'zeige konto', 'zeige pakete a,b', 'verlassen pakete → karte',
    'zeige karte', 'verlassen karte → karte', 'zeige karte',
  ]);
  assert.equal(wege.gezeigt(), 'karte');
});

test('a view replaced without the router releases the screen too, once', () => {
  wege.zeige('karte');
  wege.freigeben();
  wege.freigeben();
  wege.zeige('konto');
  assert.deepEqual(protokoll, ['zeige karte', 'verlassen karte → -', 'zeige konto']);
});

test('a leave operation that fails does not stop the next screen', () => {
  wege.eintragen({ kaputt: () => () => { throw new Error('kaputt'); } });
  wege.zeige('kaputt');
  wege.zeige('konto');
  assert.deepEqual(protokoll, ['zeige konto']);
});

test('a destination that stays is not drawn again while shown; unknown names change nothing', () => {
  wege.zeige('karte');
  wege.zeige('login');
  wege.zeige('login');
  assert.equal(wege.zeige('gibtsnicht'), undefined);
  wege.zeige('konto');
  wege.zeige('login');
  assert.deepEqual(protokoll, ['zeige karte', 'verlassen karte → login', 'zeige login', 'zeige konto', 'zeige login']);
});

test('back goes to where the sub-screen was opened from, else to the fallback', () => {
  wege.zurueck();
  wege.zeige('karte');
  wege.zeige('konto');
  wege.zeige('pakete');
  wege.zurueck();
  assert.equal(wege.gezeigt(), 'konto');
  assert.deepEqual(protokoll, [
    'zeige konto', 'zeige karte', 'verlassen karte → konto', 'zeige konto', 'zeige pakete', 'verlassen pakete → konto',
    'zeige konto',
  ]);
});

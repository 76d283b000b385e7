// The page's position source in node, over a sensor that stands in for the platform's location
// service: the one watch started by the first subscription and cleared when the last one leaves,
// shared by several subscribers; full fixes with their nulls; fixes off the globe dropped; the
// refusal heard by every subscriber; the wait for the next fix.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { standortQuelle, fixAus } from '../../www/app/standort.js';

// A location sensor as the platform gives it: watches with ids, what each was asked with, and
// operations that deliver a position or an error to the running watches.
function sensor() {
  const s = {
    laufend: new Map(),
    gestartet: [],
    beendet: [],
    watchPosition(ok, fehler, optionen) {
      const id = s.gestartet.length + 1;
      s.gestartet.push({ id, optionen });
      s.laufend.set(id, { ok, fehler });
      return id;
    },
    clearWatch(id) {
      s.beendet.push(id);
      s.laufend.delete(id);
    },
    fix(coords, timestamp = 1_700_000_000_000) {
      for (const w of [...s.laufend.values()]) w.ok({ coords, timestamp });
    },
    fehler(code) {
      for (const w of [...s.laufend.values()]) w.fehler({ code, message: 'x' });
    },
  };
  return s;
}

const FREIBURG = { latitude: 47.9959, longitude: 7.85222, accuracy: 5, altitude: 278, speed: 13.9, heading: 12, altitudeAccuracy: 3 };

test('the first subscription starts the one watch with its options, the last one to leave clears it', () => {
  const s = sensor();
  const quelle = standortQuelle(() => s);
  assert.equal(quelle.aktiv(), false);
  const gehoert = { a: 0, b: 0 };
  const a = quelle.abonnieren(() => { gehoert.a += 1; });
  const b = quelle.abonnieren(() => { gehoert.b += 1; });
  assert.deepEqual(s.gestartet, [{ id: 1, optionen: { enableHighAccuracy: true, maximumAge: 2000, timeout: 20000 } }]);
  assert.equal(quelle.aktiv(), true);
  s.fix(FREIBURG);
  assert.deepEqual(gehoert, { a: 1, b: 1 });

  a();
  a();
  assert.deepEqual(s.beendet, [], 'one subscriber left, the watch runs on');
  s.fix(FREIBURG);
  assert.deepEqual(gehoert, { a: 1, b: 2 });
  b();
  assert.deepEqual(s.beendet, [1]);
  assert.equal(quelle.aktiv(), false);

  // A later subscription starts a new watch; the last fix is kept meanwhile.
  assert.equal(quelle.letzte().lat, FREIBURG.latitude);
  const c = quelle.abonnieren(() => {});
  assert.deepEqual(s.gestartet.map((w) => w.id), [1, 2]);
  c();
  assert.deepEqual(s.beendet, [1, 2]);
});

test('a fix in full, null where the sensor gave nothing; a fix off the globe is no fix', () => {
  const T = 1_700_000_000_000;
  const faelle = [
    // coords, timestamp, fix
    [FREIBURG, T, { lat: 47.9959, lng: 7.85222, genauigkeit: 5, hoehe: 278, tempo: 13.9, richtung: 12, zeit: T }],
    [{ latitude: -33.9, longitude: 151.2, accuracy: 20, altitude: null, speed: null, heading: null }, T,
      { lat: -33.9, lng: 151.2, genauigkeit: 20, hoehe: null, tempo: null, richtung: null, zeit: T }],
    // A standing car: no heading (NaN), speed 0.
    [{ latitude: 90, longitude: -180, accuracy: 5, speed: 0, heading: NaN }, undefined,
      { lat: 90, lng: -180, genauigkeit: 5, hoehe: null, tempo: 0, richtung: null, zeit: null }],
    [{ latitude: 90.0001, longitude: 7 }, T, null],
    [{ latitude: 48, longitude: -180.5 }, T, null],
    [{ latitude: '48', longitude: 7 }, T, null],
    [{ latitude: NaN, longitude: 7 }, T, null],
    [{ latitude: 48, longitude: Infinity }, T, null],
    [null, T, null],
  ];
  for (const [coords, timestamp, fix] of faelle) {
    assert.deepEqual(fixAus({ coords, timestamp }), fix, JSON.stringify(coords));
  }
  assert.equal(fixAus(null), null);
  assert.equal(fixAus(undefined), null);

  // Through the source: a fix off the globe reaches nobody and leaves the last one as it was.
  const s = sensor();
  const quelle = standortQuelle(() => s);
  const gehoert = [];
  quelle.abonnieren((f) => gehoert.push(f));
  s.fix(FREIBURG, T);
  s.fix({ latitude: 95, longitude: 7 });
  assert.deepEqual(gehoert, [faelle[0][2]]);
  assert.deepEqual(quelle.letzte(), faelle[0][2]);
});

test('a refused permission reaches every subscriber once and ends the watch; other errors pass', () => {
  const s = sensor();
  const quelle = standortQuelle(() => s);
  const gehoert = [];
  const a = quelle.abonnieren(() => gehoert.push('a fix'), (e) => gehoert.push(`a ${e.code}`));
  quelle.abonnieren(() => gehoert.push('b fix'));
  quelle.abonnieren(() => gehoert.push('c fix'), (e) => gehoert.push(`c ${e.code}`));
  s.fehler(2);
  s.fehler(3);
  assert.deepEqual(gehoert, []);
  assert.deepEqual(s.beendet, []);
  s.fehler(1);
  assert.deepEqual(gehoert, ['a 1', 'c 1']);
  assert.deepEqual(s.beendet, [1]);
  assert.equal(quelle.aktiv(), false);
  a();
  assert.deepEqual(s.beendet, [1], 'an unsubscription after the refusal clears nothing more');
  // The next subscription asks the sensor afresh.
  quelle.abonnieren(() => gehoert.push('d fix'));
  s.fix(FREIBURG);
  assert.deepEqual(gehoert, ['a 1', 'c 1', 'd fix']);
});

test('the wait for the next fix: the fix, null when the watch stops first, null at once without a watch', async () => {
  const s = sensor();
  const quelle = standortQuelle(() => s);
  assert.equal(await quelle.naechsterFix(), null, 'no watch');

  const weg = quelle.abonnieren(() => {});
  const erster = quelle.naechsterFix();
  const auchErster = quelle.naechsterFix();
  s.fix(FREIBURG);
  assert.equal((await erster).lat, FREIBURG.latitude);
  assert.equal((await auchErster).lng, FREIBURG.longitude);

  const vorDemStopp = quelle.naechsterFix();
  weg();
  assert.equal(await vorDemStopp, null);

  // A refusal stops the watch too.
  quelle.abonnieren(() => {});
  const vorDerWeigerung = quelle.naechsterFix();
  s.fehler(1);
  assert.equal(await vorDerWeigerung, null);
});

test('without a sensor nothing starts; a failing sensor or subscriber harms nobody else', () => {
  const ohne = standortQuelle(() => null);
  assert.equal(ohne.verfuegbar(), false);
  const weg = ohne.abonnieren(() => {});
  assert.equal(ohne.aktiv(), false);
  weg();

  // A subscriber that throws keeps the fix from nobody; a sensor that fails to clear leaves no watch
  // behind in the source.
  const s = sensor();
  s.clearWatch = () => { throw new Error('gone'); };
  const quelle = standortQuelle(() => s);
  assert.equal(quelle.verfuegbar(), true);
  const gehoert = [];
  const a = quelle.abonnieren(() => { throw new Error('kaputt'); });
  const b = quelle.abonnieren((f) => gehoert.push(f.lat));
  s.fix(FREIBURG);
  assert.deepEqual(gehoert, [FREIBURG.latitude]);
  a();
  b();
  assert.equal(quelle.aktiv(), false);
});

test('a subscriber that leaves while a fix is handed out no longer hears it', () => {
  const s = sensor();
  const quelle = standortQuelle(() => s);
  const gehoert = [];
  let b = null;
  quelle.abonnieren(() => { gehoert.push('a'); b(); });
  b = quelle.abonnieren(() => gehoert.push('b'));
  s.fix(FREIBURG);
  assert.deepEqual(gehoert, ['a']);
});

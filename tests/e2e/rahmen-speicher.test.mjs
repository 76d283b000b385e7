// The settings store sp and the signed-in test, on the real local storage of the frame page's origin.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, ANSICHT, beobachten, fehlerZeilen } from './lib/harness.mjs';
import { appInnen } from './lib/innen.mjs';

const WARTEN = 60_000;
const INNEN = await appInnen(['einstellungen.js', 'api.js']);

const suite = browserSuite({ timeout: WARTEN });

async function oeffne() {
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.waitForSelector(ANSICHT);
  await page.evaluate(INNEN);
  return { page, fehler };
}

// Values written with sp, the text that lands in local storage, and what a read gives back.
const WERTE = [
  { name: 'false', wert: false, text: 'false', zurueck: false },
  { name: '0', wert: 0, text: '0', zurueck: 0 },
  { name: 'leere Zeichenkette', wert: '', text: '""', zurueck: '' },
  { name: 'Zeichenkette', wert: 'handbuch', text: '"handbuch"', zurueck: 'handbuch' },
  { name: 'Objekt mit undefined und NaN', wert: 'OBJEKT', text: '{"a":1,"c":null}', zurueck: { a: 1, c: null } },
  { name: 'Liste', wert: [10, 51.5], text: '[10,51.5]', zurueck: [10, 51.5] },
];

test('sp speichert JSON unter qv_ und liest es zurück', async () => {
  const { page, fehler } = await oeffne();
  for (const fall of WERTE) {
    const r = await page.evaluate(({ wert }) => {
      const { sp } = window.qvInnen;
      const v = wert === 'OBJEKT' ? { a: 1, b: undefined, c: NaN } : wert;
      const ergebnis = sp('probe', v);
      return { ergebnis, text: localStorage.getItem('qv_probe'), zurueck: sp('probe') };
    }, fall);
    assert.deepEqual(r, { ergebnis: true, text: fall.text, zurueck: fall.zurueck }, fall.name);
  }
  assert.deepEqual(fehlerZeilen(fehler), []);
});

test('sp: fehlend, entfernt und kein JSON lesen sich als null', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { sp } = window.qvInnen;
    const aus = { nieGeschrieben: sp('nie') };
    sp('autozoom', false);
    aus.entfernen = sp('autozoom', null);
    aus.nachEntfernen = [sp('autozoom'), localStorage.getItem('qv_autozoom')];
    localStorage.setItem('qv_tab', 'handbuch');
    aus.keinJson = sp('tab');
    localStorage.removeItem('qv_tab');
    localStorage.setItem('tab', '"ohne Vorsilbe"');
    aus.ohneVorsilbe = sp('tab');
    return aus;
  });
  assert.deepEqual(r, { nieGeschrieben: null, entfernen: true, nachEntfernen: [null, null], keinJson: null, ohneVorsilbe: null });
});

test('sp: ein zu großer Wert wird verworfen, der alte bleibt', async () => {
  const { page, fehler } = await oeffne();
  const r = await page.evaluate(() => {
    const { sp } = window.qvInnen;
    sp('pins_cache', { type: 'FeatureCollection', features: [] });
    // Far beyond any browser's local-storage quota for one origin.
    const gross = { type: 'FeatureCollection', features: ['x'.repeat(12 * 1024 * 1024)] };
    return { ergebnis: sp('pins_cache', gross), danach: sp('pins_cache') };
  });
  assert.deepEqual(r, { ergebnis: false, danach: { type: 'FeatureCollection', features: [] } });
  assert.deepEqual(fehlerZeilen(fehler), []);
});

test('sp ohne nutzbaren Speicher: Lesen ergibt null, Schreiben false, nichts wirft', async () => {
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  // about:blank has an opaque origin, for which the browser refuses local storage.
  await page.goto('about:blank');
  const r = await page.evaluate(INNEN).then(() => page.evaluate(() => {
    const { sp, angemeldet } = window.qvInnen;
    let gesperrt = false;
    try {
      localStorage.getItem('x');
    } catch {
      gesperrt = true;
    }
    return { gesperrt, lesen: sp('tab'), schreiben: sp('tab', 'konto'), entfernen: sp('tab', null), angemeldet: angemeldet() };
  }));
  assert.deepEqual(r, { gesperrt: true, lesen: null, schreiben: false, entfernen: false, angemeldet: false });
  assert.deepEqual(fehlerZeilen(fehler), []);
});

const ANMELDUNG = [
  { tok: null, angemeldet: false },
  { tok: JSON.stringify({ a: 'x', r: 'y', bis: 0 }), angemeldet: true },
  { tok: JSON.stringify({ a: 'x', r: 'y', bis: null }), angemeldet: true },
  { tok: JSON.stringify({ r: 'y' }), angemeldet: true },
  { tok: JSON.stringify({ a: 'x', bis: 0 }), angemeldet: false },
  { tok: JSON.stringify({ a: 'x', r: '', bis: 0 }), angemeldet: false },
  { tok: JSON.stringify({ a: 'x', r: 7, bis: 0 }), angemeldet: false },
  { tok: JSON.stringify({ a: 'x', r: null, bis: 0 }), angemeldet: false },
  { tok: 'null', angemeldet: false },
  { tok: '"y"', angemeldet: false },
  { tok: '{kaputt', angemeldet: false },
];

test('angemeldet ist wahr genau mit gespeichertem nichtleerem Refresh-Token', async () => {
  const { page } = await oeffne();
  for (const fall of ANMELDUNG) {
    const ist = await page.evaluate((tok) => {
      if (tok === null) localStorage.removeItem('qv_tok');
      else localStorage.setItem('qv_tok', tok);
      return window.qvInnen.angemeldet();
    }, fall.tok);
    assert.equal(ist, fall.angemeldet, String(fall.tok));
  }
});

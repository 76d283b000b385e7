// The frame style sheet as Chromium computes it: base rules, frame layout, shared component classes
// and the stacking order, in the light scheme (the dark tokens are checked in rahmen.test.mjs).
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite } from './lib/harness.mjs';
import { mitSpeicher, TOKEN } from './lib/speicher.mjs';

let page;

const CARD = 'rgb(255, 255, 255)';
const TEXT = 'rgb(24, 33, 28)';
const MUTED = 'rgb(91, 101, 94)';
const PRIMARY = 'rgb(31, 91, 71)';
const LINE = 'rgb(217, 213, 204)';
const WARN = 'rgb(163, 59, 42)';
const WEISS = 'rgb(255, 255, 255)';
const DURCHSICHTIG = 'rgba(0, 0, 0, 0)';
const rand = (farbe, breite = '1px') => ({ borderTopWidth: breite, borderTopStyle: 'solid', borderTopColor: farbe });
const OHNE_RAND = { borderTopWidth: '0px' };

// One screen holding every shared component, built in the page with DOM calls.
function bauen() {
  const mach = (tag, attr = {}, kinder = []) => {
    const n = tag === 'svg' ? document.createElementNS('http://www.w3.org/2000/svg', 'svg') : document.createElement(tag);
    for (const [k, v] of Object.entries(attr)) n.setAttribute(k, v);
    n.append(...kinder);
    return n;
  };
  const s = mach('div', { class: 'seite' }, [
    mach('svg', { class: 'logo', viewBox: '0 0 64 64' }),
    mach('button', { class: 'zurueck' }, ['‹ Zurück']),
    mach('h1', {}, ['Titel']),
    mach('p', { class: 'klein' }, ['klein']),
    mach('p', {}, ['Absatz']),
    mach('h2', {}, ['Abschnitt']),
    mach('div', { class: 'karte' }, ['Karte']),
    mach('label', { for: 'f' }, ['Feld']),
    mach('input', { id: 'f' }),
    mach('button', { class: 'knopf', id: 'haupt' }, ['Haupt']),
    mach('button', { class: 'knopf zweit', id: 'zweit' }, ['Zweit']),
    mach('button', { class: 'knopf gefahr', id: 'gefahr' }, ['Gefahr']),
    mach('button', { class: 'knopf', id: 'aus', disabled: '' }, ['Aus']),
    mach('div', { class: 'fehler' }),
    mach('button', { class: 'link' }, ['Link']),
    mach('div', { class: 'liste' }, [mach('button', {}, ['Wahl', mach('small', {}, ['klein'])])]),
    mach('label', { class: 'haken' }, [mach('input', { type: 'checkbox' }), mach('span', {}, ['Ja'])]),
  ]);
  const ansicht = document.querySelector('#ansicht');
  ansicht.replaceChildren(s);
  for (const klasse of ['kartenhinweis', 'ortsknopf', 'zentrieren-unten', 'nav-blatt', 'nav-hud', 'nav-leiste', 'nav-warn', 'shot', 'qv-tp']) {
    ansicht.append(mach('div', { class: klasse }));
  }
}

const suite = browserSuite({ contextOptions: { viewport: { width: 480, height: 640 }, colorScheme: 'light' } });

beforeEach(async () => {
  await mitSpeicher(suite.context, { qv_tok: TOKEN });
  page = await suite.context.newPage();
  await page.goto(suite.server.url('/'));
  await page.waitForSelector('#leiste button.an');
  await page.evaluate(bauen);
});

const REGELN = [
  ['html', { marginTop: '0px', backgroundColor: 'rgb(242, 239, 233)', userSelect: 'none', overscrollBehaviorY: 'none' }],
  ['body', {
    marginTop: '0px', marginLeft: '0px', backgroundColor: 'rgb(242, 239, 233)', color: TEXT, fontSize: '16px',
    lineHeight: '22.4px', fontFamily: 'system-ui, sans-serif', userSelect: 'none', overscrollBehaviorY: 'none', boxSizing: 'border-box',
  }],
  ['#app', { position: 'fixed', top: '0px', right: '0px', bottom: '0px', left: '0px', display: 'flex', flexDirection: 'column' }],
  ['#ansicht', {
    flexGrow: '1', flexShrink: '1', minHeight: '0px', position: 'relative', overflowX: 'hidden', overflowY: 'hidden',
    display: 'flex', flexDirection: 'column',
  }],
  ['.seite', {
    flexGrow: '1', flexShrink: '1', minHeight: '0px', overflowY: 'auto',
    paddingTop: '16px', paddingRight: '16px', paddingBottom: '24px', paddingLeft: '16px',
  }],
  ['h1', { fontSize: '26px', marginTop: '0px', marginBottom: '12px' }],
  ['h2', { fontSize: '18px', marginTop: '20px', marginBottom: '8px' }],
  ['p:not(.klein)', { marginTop: '0px', marginBottom: '10px' }],
  ['#leiste', {
    display: 'flex', flexDirection: 'row', backgroundColor: 'rgba(255, 255, 255, 0.94)', ...rand(LINE),
    paddingBottom: '0px', backdropFilter: 'blur(12px)',
  }],
  ['#leiste button:not(.an)', {
    flexGrow: '1', backgroundColor: DURCHSICHTIG, ...OHNE_RAND, color: MUTED, paddingTop: '8px', paddingBottom: '6px',
    fontSize: '11px', display: 'flex', flexDirection: 'column', alignItems: 'center', rowGap: '2px', minHeight: '50px',
  }],
  ['#leiste button.an', { color: PRIMARY }],
  ['#leiste svg', { width: '24px', height: '24px' }],
  ['.klein', { color: MUTED, fontSize: '14px' }],
  ['.karte', {
    backgroundColor: CARD, ...rand(LINE), borderTopLeftRadius: '14px', paddingTop: '14px', paddingLeft: '14px',
    marginTop: '0px', marginBottom: '12px',
  }],
  ['label[for="f"]', { display: 'block', fontSize: '14px', color: MUTED, marginTop: '10px', marginBottom: '4px' }],
  ['#f', {
    fontSize: '16px', fontFamily: 'system-ui, sans-serif', color: TEXT, backgroundColor: CARD, ...rand(LINE),
    borderTopLeftRadius: '10px', paddingTop: '12px', paddingLeft: '12px', userSelect: 'text', boxSizing: 'border-box',
  }],
  ['#haupt', {
    fontSize: '16px', fontFamily: 'system-ui, sans-serif', fontWeight: '600', ...OHNE_RAND, borderTopLeftRadius: '12px',
    paddingTop: '14px', paddingLeft: '14px', marginTop: '14px', backgroundColor: PRIMARY, color: WEISS, opacity: '1',
  }],
  ['#zweit', { backgroundColor: DURCHSICHTIG, color: PRIMARY, ...rand(PRIMARY), fontWeight: '600' }],
  ['#gefahr', { backgroundColor: WARN, color: WEISS }],
  ['#aus', { opacity: '0.5' }],
  ['.link', {
    backgroundColor: DURCHSICHTIG, ...OHNE_RAND, color: PRIMARY, fontSize: '16px', fontFamily: 'system-ui, sans-serif',
    paddingTop: '10px', paddingBottom: '10px', paddingLeft: '0px', paddingRight: '0px', textDecorationLine: 'underline',
  }],
  ['.fehler', { color: WARN, marginTop: '10px', minHeight: '22.4px' }],
  ['.logo', { width: '64px', height: '64px', display: 'block', marginTop: '8px', marginBottom: '12px' }],
  ['.zurueck', {
    backgroundColor: DURCHSICHTIG, ...OHNE_RAND, color: PRIMARY, fontSize: '16px', paddingTop: '4px', paddingBottom: '10px',
  }],
  ['.liste button', {
    display: 'block', textAlign: 'left', fontSize: '16px', color: TEXT, backgroundColor: CARD, ...rand(LINE),
    borderTopLeftRadius: '12px', paddingTop: '12px', paddingBottom: '12px', paddingLeft: '14px', paddingRight: '14px',
    marginTop: '0px', marginBottom: '8px',
  }],
  ['.liste small', { display: 'block', color: MUTED }],
  ['.haken', {
    display: 'flex', columnGap: '10px', alignItems: 'flex-start', marginTop: '10px', marginBottom: '10px', minHeight: '44px',
  }],
  ['.haken input', { width: '24px', height: '24px', flexShrink: '0', marginTop: '0px' }],
  ['.kartenhinweis', { zIndex: '5' }],
  ['.ortsknopf', { zIndex: '5' }],
  ['.zentrieren-unten', { zIndex: '6' }],
  ['.nav-blatt', { zIndex: '8' }],
  ['.nav-hud', { zIndex: '8' }],
  ['.nav-leiste', { zIndex: '8' }],
  ['.nav-warn', { zIndex: '9' }],
  ['.shot', { zIndex: '50' }],
  ['.qv-tp', { zIndex: '200' }],
];

test('berechnete Stile der Rahmen- und Bausteinregeln', async () => {
  const ist = await page.evaluate((regeln) => regeln.map(([sel, werte]) => {
    const n = document.querySelector(sel);
    if (!n) return [sel, null];
    const s = getComputedStyle(n);
    return [sel, Object.fromEntries(Object.keys(werte).map((k) => [k, s[k]]))];
  }), REGELN);
  for (const [i, [sel, werte]] of ist.entries()) assert.deepEqual(werte, REGELN[i][1], sel);
});

test('volle Breiten, gleiche Tabs, die Leiste am unteren Rand, die leere Fehlerzeile eine Zeile hoch', async () => {
  const m = await page.evaluate(() => {
    const breite = (sel) => document.querySelector(sel).getBoundingClientRect().width;
    const seite = document.querySelector('.seite');
    const tabs = [...document.querySelectorAll('#leiste button')].map((b) => b.getBoundingClientRect().width);
    const leiste = document.querySelector('#leiste').getBoundingClientRect();
    const ansicht = document.querySelector('#ansicht').getBoundingClientRect();
    return {
      inhalt: seite.clientWidth - 32,
      felder: ['#f', '#haupt', '#zweit', '.liste button'].map(breite),
      tabs,
      fenster: window.innerWidth,
      leisteUnten: leiste.bottom,
      hoehe: window.innerHeight,
      ansichtBisLeiste: ansicht.bottom,
      leisteOben: leiste.top,
      fehlerLeer: document.querySelector('.fehler').getBoundingClientRect().height,
      fehlerZeile: (() => {
        const f = document.querySelector('.fehler');
        f.textContent = 'Eine Zeile';
        const h = f.getBoundingClientRect().height;
        f.textContent = '';
        return h;
      })(),
    };
  });
  assert.deepEqual(m.felder, m.felder.map(() => m.inhalt));
  assert.ok(Math.max(...m.tabs) - Math.min(...m.tabs) < 1, String(m.tabs));
  assert.ok(Math.abs(m.tabs.reduce((a, b) => a + b) - m.fenster) < 1);
  assert.equal(m.leisteUnten, m.hoehe);
  assert.equal(m.ansichtBisLeiste, m.leisteOben);
  // The empty error line already takes the height of one line, so a message does not shift the screen.
  assert.ok(Math.abs(m.fehlerLeer - m.fehlerZeile) < 0.5, `${m.fehlerLeer} / ${m.fehlerZeile}`);
});

// On a wide desktop window the ordinary screens stand in a centred column of 640 px; a window of
// 900 px keeps the full width with 16 px at the sides.
const SPALTEN = [
  { fenster: 1280, links: 320, breite: 640 },
  { fenster: 1600, links: 480, breite: 640 },
  { fenster: 1023, links: 16, breite: 991 },
  { fenster: 900, links: 16, breite: 868 },
];

for (const { fenster, links, breite } of SPALTEN) {
  test(`ein Fenster von ${fenster} px: Felder und Knöpfe ${breite} px breit ab x = ${links}`, async () => {
    await page.setViewportSize({ width: fenster, height: 800 });
    const m = await page.evaluate(() => ['#f', '#haupt', '#zweit', '.liste button', '.karte'].map((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return [Math.round(r.left), Math.round(r.width)];
    }));
    // The scroll bar, if any, takes its width from the right side only.
    for (const [l, b] of m) {
      assert.equal(l, links);
      assert.ok(Math.abs(b - breite) <= 16, `${b} ≈ ${breite}`);
    }
  });
}

test('Text zum Kopieren ist auswählbar, Knöpfe und Tabs nicht', async () => {
  const wahl = await page.evaluate(() => ['h1', 'h2', 'p', 'p.klein', '.fehler', '#haupt', '.liste button', '#leiste button']
    .map((sel) => [sel, getComputedStyle(document.querySelector(sel)).userSelect]));
  assert.deepEqual(wahl, [
    ['h1', 'text'], ['h2', 'text'], ['p', 'text'], ['p.klein', 'text'], ['.fehler', 'text'],
    ['#haupt', 'none'], ['.liste button', 'none'], ['#leiste button', 'none'],
  ]);
});

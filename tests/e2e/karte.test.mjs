// The map tab in Chromium against the asset server and the demo community server: the camera kept
// across a reload, the online or offline choice with its hints, following the position (the sensor
// driven through DevTools) with its three states and the speed zoom, the "Route" button and the
// navigation context, the window's network events, and maps released when the view is rebuilt.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen } from './lib/karte.mjs';
import {
  KACHELN, kachelMitte, karteOeffnen, kamera, ziehen, fixMitBewegung, netz, standortQuelle, kachelAnfragen, lage, nah, hinweisText,
} from './lib/kartentab.mjs';

const VIEW = { width: 800, height: 600 };
const suite = browserSuite({ contextOptions: { viewport: VIEW, deviceScaleFactor: 1 } });
const demo = demoServerSuite();

const knoepfe = (page) => page.evaluate(() => [...document.querySelector('#ansicht').children].map((n) =>
  [n.id ? '#' + n.id : '.' + [...n.classList].join('.'), n.id ? '' : n.textContent, n.getAttribute('aria-label') || '', n.hidden]));
const folgeZustand = (page) => page.evaluate(() => ({
  an: document.querySelector('[aria-label="Mein Standort folgen"]').classList.contains('an'),
  zentrieren: Boolean(document.querySelector('.zentrieren-unten') && !document.querySelector('.zentrieren-unten').hidden),
}));

async function kartenTabNochmal(page) {
  const vorher = await page.evaluate(() => window.__karten.length);
  await page.locator('#leiste button[data-tab="karte"]').click();
  await page.waitForFunction((n) => window.__karten.length > n, vorher);
}

test('first start: the screen elements in order, the camera of a first start, kept across a reload', async () => {
  const page = await karteOeffnen(suite, demo);
  const konsole = beobachten(page);
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.deepEqual(await knoepfe(page), [
    ['.ortsknopf.knopf-zoom', 'Zoom auto', 'Auto-Zoom umschalten', false],
    ['.ortsknopf.knopf-route', 'Route', 'Route planen', false],
    ['#kartenflaeche', '', '', false],
    ['.kartenhinweis', '', '', true],
    ['.ortsknopf', '◎', 'Mein Standort folgen', false],
    ['.ortsknopf.knopf-modus', 'Online', 'Offline-Karte umschalten', false],
  ]);
  // The round buttons in one column at the right, from the bottom "◎", mode, zoom mode, "Route";
  // the words smaller and bold, all from the style sheet.
  const bis = await page.evaluate(() => document.querySelector('#ansicht').getBoundingClientRect().bottom);
  assert.deepEqual(await page.evaluate((unten) => [...document.querySelectorAll('.ortsknopf')].map((k) => {
    const r = k.getBoundingClientRect();
    const s = getComputedStyle(k);
    return [k.textContent, unten - r.bottom, s.right, r.width, r.height, s.fontSize, s.fontWeight, k.getAttribute('style')];
  }), bis), [
    ['Zoom auto', 136, '12px', 48, 48, '11px', '700', null],
    ['Route', 196, '12px', 48, 48, '12px', '700', null],
    ['◎', 16, '12px', 48, 48, '22px', '400', null],
    ['Online', 76, '12px', 48, 48, '11px', '700', null],
  ]);
  assert.deepEqual(await kamera(page), { c: [10, 51], z: 5 });
  // The demo build's raster tiles credit the data they are drawn from.
  const links = await page.evaluate(() => [...document.querySelectorAll('#kartenflaeche .maplibregl-ctrl-bottom-left .maplibregl-ctrl-attrib a')]
    .map((a) => ({ text: a.textContent, href: a.href, target: a.target, rel: a.rel })));
  assert.deepEqual(links, [
    { text: 'Natural Earth', href: 'https://www.naturalearthdata.com/', target: '_blank', rel: 'noopener noreferrer' },
    { text: 'GeoNames', href: 'https://www.geonames.org/', target: '_blank', rel: 'noopener noreferrer' },
  ]);
  assert.match(await page.locator('#kartenflaeche .maplibregl-ctrl-attrib-inner').textContent(), /GeoNames \(CC BY 4\.0\)/);
  await keepScreen(page, 'karte-erster-start');

  const bewegt = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.evaluate(() => qvKarteTest.karte().jumpTo({ center: [7.85, 48.0], zoom: 9.25 }));
  await bewegt;
  const gespeichert = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_kartenlage')));
  assert.ok(nah(gespeichert.c[0], 7.85) && nah(gespeichert.c[1], 48.0) && gespeichert.z === 9.25, JSON.stringify(gespeichert));

  await page.reload();
  await page.waitForFunction(() => window.__karten.length > 0);
  const k = await kamera(page);
  assert.ok(nah(k.c[0], 7.85) && nah(k.c[1], 48.0) && k.z === 9.25, JSON.stringify(k));
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('a stored camera that is unreadable or of the wrong shape counts as absent', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([9, 50], 7) } });
  assert.deepEqual(await kamera(page), { c: [9, 50], z: 7 });
  const faelle = ['{', 'null', '"x"', '[]', lage([9], 7), lage(['9', 50], 7), lage([9, 50], '7'),
    lage([200, 50], 7), lage([9, 95], 7), lage([9, 50], -1), '{"c":[9,50]}'];
  for (const roh of faelle) {
    await page.evaluate((r) => localStorage.setItem('qv_kartenlage', r), roh);
    await kartenTabNochmal(page);
    assert.deepEqual(await kamera(page), { c: [10, 51], z: 5 }, roh);
  }
});

test('rebuilding the view and leaving the tab release every map and its drawing context', async () => {
  const page = await karteOeffnen(suite, demo);
  for (let i = 0; i < 5; i++) await kartenTabNochmal(page);
  await page.evaluate(() => qvKarteTest.ruhig());
  await page.locator('#leiste button[data-tab="konto"]').click();
  await page.locator('#ansicht .seite').waitFor();
  const zustand = await page.evaluate(() => window.__karten.map((k) => ({
    entfernt: k._removed === true,
    kontextWeg: k.getCanvas().getContext('webgl2')?.isContextLost() ?? k.getCanvas().getContext('webgl')?.isContextLost() ?? true,
  })));
  assert.equal(zustand.length, 6);
  assert.deepEqual(zustand.filter((z) => !z.entfernt || !z.kontextWeg), []);
  assert.equal(await page.evaluate(() => document.querySelector('#kartenflaeche')), null);
  await kartenTabNochmal(page);
  await page.evaluate(() => qvKarteTest.ruhig());
});

// The tab switch of the frame, through the page's own tab bar: the tab is marked and stored, and the
// map is released (a map that fails to tear down is forgotten all the same).
const TABWECHSEL = [
  { name: 'to "Konto" removes the map', nach: 'konto', bricht: false, titel: 'Konto' },
  { name: 'to "Handbuch" removes the map', nach: 'handbuch', bricht: false, titel: 'Fehlersuche' },
  { name: 'to "Karte" replaces it', nach: 'karte', bricht: false, titel: null },
  { name: 'a failure while removing is passed over', nach: 'konto', bricht: true, titel: 'Konto' },
];

for (const fall of TABWECHSEL) {
  test(`tab switch ${fall.name}`, async () => {
    const page = await karteOeffnen(suite, demo);
    const konsole = beobachten(page);
    await page.evaluate(() => qvKarteTest.ruhig());
    if (fall.bricht) await page.evaluate(() => { qvKarteTest.karte().remove = () => { throw new Error('remove kaputt'); }; });
    await page.locator(`#leiste button[data-tab="${fall.nach}"]`).click();
    if (fall.titel) await page.locator('#ansicht h1', { hasText: fall.titel }).waitFor();
    else await page.waitForFunction(() => window.__karten.length === 2);
    const r = await page.evaluate(() => ({
      entfernt: window.__karten[0]._removed === true,
      karten: document.querySelectorAll('#kartenflaeche').length,
      an: [...document.querySelectorAll('#leiste button.an')].map((b) => b.dataset.tab),
      gespeichert: localStorage.getItem('qv_tab'),
    }));
    assert.deepEqual(r, {
      entfernt: !fall.bricht, karten: fall.titel ? 0 : 1, an: [fall.nach], gespeichert: JSON.stringify(fall.nach),
    });
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('dark scheme: the raster layer is dimmed', async () => {
  const ctx = suite.context;
  await ctx.close();
  suite.context = await suite.browser.newContext({ viewport: VIEW, deviceScaleFactor: 1, colorScheme: 'dark' });
  suite.context.setDefaultTimeout(120_000);
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([7.85, 48.0], 9) } });
  await page.evaluate(() => qvKarteTest.ruhig());
  const paint = await page.evaluate(() => {
    const k = qvKarteTest.karte();
    return ['raster-brightness-max', 'raster-brightness-min', 'raster-saturation', 'raster-contrast'].map((p) => k.getPaintProperty('osm', p));
  });
  assert.deepEqual(paint, [0.42, 0, -0.35, 0.1]);
  await keepScreen(page, 'karte-dunkel');
});

test('"Route": unavailable without the navigation screens; the context it hands over; sign-in when signed out', async () => {
  // The page without its navigation screens: their script answers empty.
  await suite.context.route('**/nav-ui.js', (r) => r.fulfill({ contentType: 'text/javascript', body: '' }));
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([8.4, 49.0], 14) } });
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.equal(await page.evaluate(() => typeof window.QvNav), 'undefined');
  await page.getByRole('button', { name: 'Route planen' }).click();
  assert.equal(await hinweisText(page), 'Navigation ist nicht verfügbar.');

  // Navigation screens that record what they are handed.
  await page.evaluate(() => {
    window.QvNav = { oeffnen: (ctx) => { window.__ctx = ctx; }, beschaeftigt: () => false, laeuft: () => false };
  });
  await page.getByRole('button', { name: 'Route planen' }).click();
  const ctx = await page.evaluate(() => ({
    keys: Object.keys(window.__ctx).sort(),
    karte: window.__ctx.karte === qvKarteTest.karte(),
    ansicht: window.__ctx.ansicht === document.querySelector('#ansicht'),
    position: window.__ctx.position(),
    folgt: window.__ctx.folgt(),
    standort: window.__ctx.standort.aktiv(),
  }));
  assert.deepEqual(ctx, {
    keys: ['ansicht', 'api', 'folgt', 'karte', 'pauseFolgen', 'position', 'standort'], karte: true, ansicht: true, position: null, folgt: true, standort: true,
  });
  // The position source's next fix comes in full; the context's position is its place.
  const naechster = page.evaluate(() => window.__ctx.standort.naechsterFix());
  await fixMitBewegung(page, quelle, { lat: 49.05, lng: 8.45 });
  assert.deepEqual(await page.evaluate(() => window.__ctx.position()), { lat: 49.05, lng: 8.45 });
  const fix = await naechster;
  assert.deepEqual({ ...fix, zeit: typeof fix.zeit }, { lat: 49.05, lng: 8.45, genauigkeit: 5, hoehe: null, tempo: null, richtung: null, zeit: 'number' });

  // pauseFolgen: a true value holds the camera (the follow button plain, no "Zentrieren"), also
  // after a user's drag; a false one follows again.
  assert.equal(await page.evaluate(() => { window.__ctx.pauseFolgen(true); return window.__ctx.folgt(); }), false);
  assert.deepEqual(await folgeZustand(page), { an: false, zentrieren: false });
  assert.equal(await page.evaluate(() => { window.__ctx.pauseFolgen(false); return window.__ctx.folgt(); }), true);
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: false });
  await ziehen(page);
  await page.locator('.zentrieren-unten').waitFor();
  assert.equal(await page.evaluate(() => { window.__ctx.pauseFolgen(true); return window.__ctx.folgt(); }), false);
  assert.deepEqual(await folgeZustand(page), { an: false, zentrieren: false });
  assert.equal(await page.evaluate(() => { window.__ctx.pauseFolgen(false); return window.__ctx.folgt(); }), true);
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: false });

  // Signed out: the sign-in screen, and no watch is started.
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  await page.evaluate(() => {
    localStorage.removeItem('qv_tok');
    const g = navigator.geolocation;
    const echt = g.watchPosition.bind(g);
    window.__watches = 0;
    g.watchPosition = (...a) => {
      window.__watches += 1;
      return echt(...a);
    };
  });
  await page.getByRole('button', { name: 'Route planen' }).click();
  await page.locator('#ansicht .logo').waitFor();
  assert.equal(await page.evaluate(() => document.querySelector('#leiste').hidden), true);
  assert.equal(await page.evaluate(() => window.__watches), 0);
});

test('a busy planner leaves with the map and is bound to every new one; going offline rebuilds only for an offline map', async () => {
  const page = await karteOeffnen(suite, demo);
  await page.evaluate(() => qvKarteTest.ruhig());
  await page.evaluate(() => {
    window.__angebunden = [];
    window.__busy = true;
    window.QvNav = { oeffnen() {}, beschaeftigt: () => window.__busy, laeuft: () => false, anbinden: (ctx) => window.__angebunden.push(ctx) };
  });
  await kartenTabNochmal(page);
  await page.waitForFunction(() => window.__angebunden.at(-1).karte === qvKarteTest.karte());
  // Leaving hands over a context without map whose panels stay out of the document; the new view
  // takes the panels back at once, and the map's load brings the map.
  assert.deepEqual(await page.evaluate(() => window.__angebunden.map((c) => [c.karte === null, document.contains(c.ansicht), c.folgt()])),
    [[true, false, false], [true, true, false], [false, true, false]]);
  assert.equal(await page.evaluate(() => window.__angebunden.at(-1).ansicht === document.querySelector('#ansicht')), true);

  // Every offline event counted after the app's own listener has run, every hint text recorded
  // (the failing pin tiles replace the hint soon after).
  await page.evaluate(() => {
    window.__offline = 0;
    addEventListener('offline', () => { window.__offline += 1; });
    window.__hinweise = [];
    new MutationObserver(() => {
      const h = document.querySelector('.kartenhinweis');
      if (h && !h.hidden) window.__hinweise.push(h.textContent);
    }).observe(document.querySelector('#ansicht'), { subtree: true, childList: true, characterData: true, attributes: true });
  });

  // Offline while the planner is open: no rebuild.
  const vorher = await page.evaluate(() => window.__karten.length);
  await netz(page).aus();
  await page.waitForFunction(() => window.__offline === 1);
  await netz(page).an();
  await page.waitForFunction(() => navigator.onLine === true);
  assert.equal(await page.evaluate(() => window.__karten.length), vorher);

  // Offline on the plain map without packages: the same map stays, with the hint.
  await page.evaluate(() => { window.__busy = false; });
  await netz(page).aus();
  await page.waitForFunction(() => window.__offline === 2);
  await page.waitForFunction(() => window.__hinweise.includes('Du bist offline und hast keine Offline-Karte geladen (Konto › Offline-Karten).'));
  assert.equal(await page.evaluate(() => window.__karten.length), vorher);
  assert.equal(await page.getByRole('button', { name: 'Offline-Karte umschalten' }).textContent(), 'Online');
  await netz(page).an();

  // With a finished package the offline map replaces the online one; offline again on it changes nothing.
  await page.evaluate(() => {
    window.QvKarten = {
      fertige: async () => [{ id: 'de', fertig: true }],
      stil: () => ({ version: 8, sources: {}, layers: [{ id: 'hg', type: 'background', paint: { 'background-color': '#abcdef' } }] }),
    };
  });
  await netz(page).aus();
  await page.waitForFunction((n) => window.__karten.length === n + 1, vorher);
  await page.getByRole('button', { name: 'Offline-Karte umschalten' }).filter({ hasText: 'Offl.' }).waitFor();
  await page.evaluate(() => qvKarteTest.ruhig());
  await netz(page).an();
  await netz(page).aus();
  await page.waitForFunction(() => window.__offline === 4);
  await netz(page).an();
  assert.equal(await page.evaluate(() => window.__karten.length), vorher + 1);
});

test('the offline wish: no package gives the online map with a hint; packages give the offline style', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_offlinekarte: 'true' } });
  const modus = page.getByRole('button', { name: 'Offline-Karte umschalten' });
  await modus.waitFor();
  assert.equal(await modus.textContent(), 'Online');
  assert.equal(await hinweisText(page), 'Keine Offline-Karte geladen. Unter Konto › Offline-Karten laden.');

  // The button asks for the other map and rebuilds: online, no hint.
  await modus.click();
  await page.waitForFunction(() => window.__karten.length === 2);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_offlinekarte')), 'false');
  assert.equal(await hinweisText(page), '');
  await page.evaluate(() => qvKarteTest.ruhig());

  // An offline store with a finished package: its style, made for the page's folder.
  await page.evaluate(() => {
    window.QvKarten = {
      fertige: async () => [{ id: 'de', fertig: true }],
      stil: (liste, basis) => {
        window.__stil = { liste, basis };
        return { version: 8, sources: {}, layers: [{ id: 'hg', type: 'background', paint: { 'background-color': '#abcdef' } }] };
      },
    };
  });
  await page.getByRole('button', { name: 'Offline-Karte umschalten' }).click();
  await page.waitForFunction(() => window.__karten.length === 3);
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.equal(await page.getByRole('button', { name: 'Offline-Karte umschalten' }).textContent(), 'Offl.');
  assert.deepEqual(await page.evaluate(() => window.__stil), { liste: [{ id: 'de', fertig: true }], basis: suite.server.origin + '/' });
  assert.equal(await page.evaluate(() => qvKarteTest.karte().getLayer('hg') !== undefined), true);

  // A store that fails to list: online, no hint.
  await page.evaluate(() => { window.QvKarten.fertige = () => Promise.reject(new Error('kaputt')); });
  await kartenTabNochmal(page);
  await page.getByRole('button', { name: 'Offline-Karte umschalten' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Offline-Karte umschalten' }).textContent(), 'Online');
  assert.equal(await hinweisText(page), '');
});

test('coming back online clears a pin hint, and no other, and asks again for the tile that failed', async () => {
  await demo.rule({ method: 'GET', path: KACHELN, status: 503, body: { message: 'weg' }, times: 1 });
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage(kachelMitte(7, 67, 43), 9) } });
  await page.waitForFunction(() => !document.querySelector('.kartenhinweis').hidden);
  assert.equal(await hinweisText(page), 'Pins nicht erreichbar. Eventuell kein Netz.');
  assert.deepEqual(await kachelAnfragen(demo), ['7/67/43']);
  await page.evaluate(() => dispatchEvent(new Event('online')));
  assert.equal(await hinweisText(page), '');
  await demo.waitForLog((log) => log.filter((a) => a.path === KACHELN && a.method === 'GET').length === 2, 'the tile asked again');
  // Answered now: the next online event asks again too (the set was emptied), but a move does not.
  await page.evaluate(() => qvKarteTest.ruhig());
  const bewegt = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.evaluate(() => qvKarteTest.karte().panBy([10, 10], { duration: 0 }));
  await bewegt;
  assert.deepEqual(await kachelAnfragen(demo), ['7/67/43', '7/67/43']);

  // Only the pin layer's network hint goes: the map's own hints stay, whatever their words.
  await page.evaluate(() => { window.QvNav = undefined; });
  await page.getByRole('button', { name: 'Route planen' }).click();
  await page.waitForFunction(() => !document.querySelector('.kartenhinweis').hidden);
  // The page's online listeners run within the dispatch.
  await page.evaluate(() => dispatchEvent(new Event('online')));
  assert.equal(await hinweisText(page), 'Navigation ist nicht verfügbar.');
});

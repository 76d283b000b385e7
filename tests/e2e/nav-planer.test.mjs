// The route planner in Chromium on the frame page, against the demo server and its world: the
// search steps in their order with their texts, bad answers, the route line on a real MapLibre map,
// the dark colour, English, the saved trip's rules, and "Schließen".
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, fremdeFehler, beobachten } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { anfragen, TC } from '../lib/sitzung.mjs';
import { keepScreen } from './lib/karte.mjs';
import {
  netz, navSeite, oeffnen, tippe, suche, info, infoBis, linie, navAnfragen, geradeRoute, rasterStil,
} from './lib/nav.mjs';

const suite = browserSuite({ contextOptions: { locale: 'de-DE', viewport: { width: 420, height: 800 } } });
const demo = demoServerSuite();

const FREIBURG = { lat: 47.9959, lng: 7.85222 };
const ALLGEMEIN = 'Das hat gerade nicht geklappt. Bitte versuche es gleich noch einmal.';
const OHNE_NETZ = 'Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.';
const HOUR = 3600 * 1000;

const setzePos = (page, pos) => page.evaluate((p) => { window.__nav.pos = p; }, pos);
const losSichtbar = (page) => page.evaluate(() => [...document.querySelectorAll('.nav-blatt button')].some((b) => b.textContent === 'Los' && !b.hidden));
const nichtSuche = (t) => t !== 'Suche …' && t !== 'Route wird berechnet …';

async function neueSeite(optionen) {
  const page = await navSeite(suite.context, suite.server, demo, optionen);
  return page;
}

test('the sheet, then a search from the position to a town of the demo world: requests in order, info line, line and frame', async () => {
  const page = await neueSeite({ stil: rasterStil(demo) });
  const meldungen = beobachten(page);
  await setzePos(page, FREIBURG);
  await page.evaluate(() => {
    const k = window.__ctx.karte;
    window.__nav.fits = [];
    const fit = k.fitBounds.bind(k);
    k.fitBounds = (...a) => { window.__nav.fits.push(JSON.parse(JSON.stringify(a))); return fit(...a); };
  });
  await oeffnen(page);
  const blatt = await page.evaluate(() => {
    const b = document.querySelector('#ansicht > .nav-blatt:last-child');
    return {
      nav: b.dataset.nav,
      teile: [...b.children].map((n) => `${n.tagName.toLowerCase()}${n.className ? '.' + n.className : ''}${n.hidden ? '[hidden]' : ''} ${n.textContent}`.trim()),
      feld: ['type', 'placeholder', 'aria-label', 'autocomplete'].map((a) => b.querySelector('input').getAttribute(a)),
    };
  });
  assert.equal(blatt.nav, 'planer');
  assert.deepEqual(blatt.teile, ['strong Route planen', 'input', 'button.nav-gross Route suchen', 'p.nav-info',
    'button.nav-gross[hidden] Los', 'button.nav-leise Schließen']);
  assert.deepEqual(blatt.feld, ['search', 'Ziel: Ort oder Adresse', 'Ziel', 'off']);
  assert.equal(await page.evaluate(() => QvNav.beschaeftigt() && !QvNav.laeuft()), true);

  // Enter in the field starts the search as the button does.
  await page.evaluate(() => {
    const i = document.querySelector('.nav-blatt input');
    i.value = '  Emmendingen ';
    i.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
  });
  const text = await infoBis(page, (t) => t && t.includes(' · '), 'the route info');
  assert.match(text, /^Emmendingen, Baden-Württemberg, Deutschland · \d+,\d km · ca\. \d+ min$/);
  assert.equal(await losSichtbar(page), true);

  const log = (await demo.log()).filter((a) => a.method === 'POST' && a.path.startsWith(TC));
  assert.deepEqual(log.map((a) => [a.path.slice(TC.length), a.body]), [
    ['geocode', '{"query":"Emmendingen"}'],
    ['route-calculate', '{"points":[{"lat":47.9959,"lng":7.85222},{"lat":48.12096,"lng":7.85359}],"vehicle":"tarnholm","difficulty":3}'],
  ]);
  assert.match(log[0].headers.Authorization ?? log[0].headers.authorization, /^Bearer /);

  const l = await linie(page);
  assert.deepEqual(l.ebenen, ['qv-route-rand', 'qv-route-kern']);
  assert.deepEqual(l.oben, ['qv-route-rand', 'qv-route-kern']);
  assert.equal(l.rand, '#0a1620');
  const { fits, punkte } = await page.evaluate(() => ({ fits: window.__nav.fits, punkte: window.__ctx.karte.getSource('qv-route').serialize().data.geometry.coordinates }));
  const lngs = punkte.map((p) => p[0]);
  const lats = punkte.map((p) => p[1]);
  assert.deepEqual(fits, [[[[Math.min(...lngs), Math.min(...lats)], [Math.max(...lngs), Math.max(...lats)]],
    { padding: { top: 60, bottom: 260, left: 30, right: 30 }, duration: 600 }]]);
  assert.deepEqual(punkte[0], [FREIBURG.lng, FREIBURG.lat]);

  await page.clock.resume();
  await page.evaluate(() => new Promise((r) => window.__ctx.karte.once('idle', r)));
  await keepScreen(page, 'nav-planer-route');
  assert.deepEqual(fremdeFehler(meldungen), []);
});

test('the search steps in their order, with the texts of each failure and of bad answers', async () => {
  const page = await neueSeite();
  const meldungen = beobachten(page);
  await oeffnen(page);
  const unbekannt = await page.evaluate((u) => window.__ctx.api(u, { method: 'POST', body: { query: 'Atlantis' } }).catch((e) => e.message), demo.origin + TC + 'geocode');
  assert.notEqual(unbekannt, ALLGEMEIN);
  const geo = (body, weitere = {}) => ({ method: 'POST', path: TC + 'geocode', status: 200, body, ...weitere });
  const route = (body, weitere = {}) => ({ method: 'POST', path: TC + 'route-calculate', status: 200, body, ...weitere });
  const ort = { latitude: 48.12096, longitude: 7.85359, display_name: 'Emmendingen' };

  const faelle = [
    // what, position, offline, planted answers, typed text, info line, requests sent
    ['two characters', FREIBURG, false, [], 'ab', 'Bitte einen Ort oder eine Adresse eingeben.', []],
    ['two characters between spaces', FREIBURG, false, [], '  ab  ', 'Bitte einen Ort oder eine Adresse eingeben.', []],
    ['offline and without a position: offline first', null, true, [], 'Emmendingen', 'Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.', []],
    ['no position yet', null, false, [], 'Emmendingen', 'Ich brauche deinen Standort. Tippe zuerst auf ◎.', []],
    ['a place the server does not know: its message', FREIBURG, false, [], 'Atlantis', unbekannt, ['geocode']],
    ['geocoding without latitude', FREIBURG, false, [geo({ longitude: 7.8, display_name: 'X' })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['latitude that is no number', FREIBURG, false, [geo({ latitude: 'nördlich', longitude: 7.8 })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['latitude null', FREIBURG, false, [geo({ latitude: null, longitude: 7.8 })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['latitude out of range', FREIBURG, false, [geo({ latitude: 148.1, longitude: 7.8 })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['longitude missing', FREIBURG, false, [geo({ latitude: 48.1 })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['geocoding as a list', FREIBURG, false, [geo([ort])], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['a server error with an HTML body', FREIBURG, false, [geo('<html><body><h1>502 Bad Gateway</h1></body></html>', { status: 502, content_type: 'text/html' })], 'abc', 'Fehler 502', ['geocode']],
    ['HTML with status 200', FREIBURG, false, [geo('<!DOCTYPE html><p>Wartung</p>', { content_type: 'text/html' })], 'abc', 'Ort nicht gefunden.', ['geocode']],
    ['the connection drops', FREIBURG, false, [geo('', { drop: true })], 'abc', OHNE_NETZ, ['geocode']],
    ['a route with one usable point', FREIBURG, false, [geo(ort), route({ points: [{ lat: 48, lng: 7.8 }, { lat: null, lng: 7.9 }, [null, 48], { lat: 'NaN', lng: 7 }, 'x', 5] })], 'abc', 'Es gibt gerade keine Route dorthin.', ['geocode', 'route-calculate']],
    ['route points that are no list', FREIBURG, false, [geo(ort), route({ points: { lat: 48, lng: 7.8 } })], 'abc', 'Es gibt gerade keine Route dorthin.', ['geocode', 'route-calculate']],
    ['route answer without points', FREIBURG, false, [geo(ort), route('null')], 'abc', 'Es gibt gerade keine Route dorthin.', ['geocode', 'route-calculate']],
    ['a route error with the server message', FREIBURG, false, [geo(ort), route({ code: 'tc_keine_route', message: 'Dorthin führt kein Weg.' }, { status: 404 })], 'abc', 'Dorthin führt kein Weg.', ['geocode', 'route-calculate']],
  ];
  for (const [was, pos, offline, regeln, eingabe, erwartet, anfragen] of faelle) {
    if (regeln.length) await demo.rule(regeln);
    const vorher = (await navAnfragen(demo)).length;
    await setzePos(page, pos);
    await netz(page, !offline);
    await suche(page, eingabe);
    const t = anfragen.length === 0 ? await info(page) : await infoBis(page, nichtSuche, was);
    assert.equal(t, erwartet, was);
    assert.deepEqual((await navAnfragen(demo)).slice(vorher).map(([n]) => n), anfragen, was);
    assert.equal((await linie(page)).ebenen.length, 0, `${was}: no line`);
    assert.equal(await losSichtbar(page), false, was);
  }
  await netz(page, true);

  // Strings holding numbers, no display name (the typed text stands in), and mixed point shapes
  // with heights, nulls and text among them.
  await demo.rule([geo({ latitude: '48.12096', longitude: '7.85359', display_name: '' }),
    route({ points: [[7.85222, 47.9959, 250], null, { lat: 'NaN', lng: 7.9 }, { lat: '48.05', lng: '7.86' }, [7.85359, 48.12096]] })]);
  await suche(page, '  Irgendwo  ');
  assert.match(await infoBis(page, nichtSuche, 'the mixed route'), /^Irgendwo · 1\d,\d km · ca\. \d+ min$/);
  assert.equal((await linie(page)).punkte, 3);
  assert.equal(await losSichtbar(page), true);

  // While a request runs the step's text shows and "Los" is hidden; a failed new search keeps the
  // earlier line on the map.
  await demo.rule(geo('', { hang: true }));
  await suche(page, 'Emmendingen');
  assert.equal(await info(page), 'Suche …');
  assert.equal(await losSichtbar(page), false);
  await demo.rule([geo(ort), route('', { hang: true })]);
  await suche(page, 'Emmendingen');
  await infoBis(page, (t) => t === 'Route wird berechnet …', 'the route step');
  assert.equal((await linie(page)).punkte, 3);
  assert.deepEqual(fremdeFehler(meldungen), []);
});

test('a second search replaces the line\'s data; the dark scheme draws the outer line white from the next drawing on', async () => {
  const page = await navSeite(await suite.browser.newContext({ locale: 'de-DE', colorScheme: 'dark' }), suite.server, demo);
  await setzePos(page, FREIBURG);
  await page.evaluate(() => {
    const k = window.__ctx.karte;
    window.__nav.hinzu = [];
    for (const f of ['addSource', 'addLayer']) {
      const orig = k[f].bind(k);
      k[f] = (a, ...r) => { window.__nav.hinzu.push(typeof a === 'string' ? a : a.id); return orig(a, ...r); };
    }
  });
  await oeffnen(page);
  await suche(page, 'Emmendingen');
  await infoBis(page, (t) => t.startsWith('Emmendingen'), 'the first route');
  const erste = await linie(page);
  assert.equal(erste.rand, '#ffffff');
  await page.emulateMedia({ colorScheme: 'light' });
  assert.equal((await linie(page)).rand, '#ffffff', 'the colour changes at the next drawing, not before');
  await suche(page, 'Waldkirch');
  await infoBis(page, (t) => t.startsWith('Waldkirch'), 'the second route');
  const zweite = await linie(page);
  assert.deepEqual(zweite.ebenen, ['qv-route-rand', 'qv-route-kern']);
  assert.equal(zweite.rand, '#0a1620');
  assert.notEqual(zweite.punkte, erste.punkte);
  assert.deepEqual(await page.evaluate(() => window.__nav.hinzu), ['qv-route', 'qv-route-rand', 'qv-route-kern']);
  await page.context().close();
});

test('the info line of a 5000 m route in German and English, and the English sheet', async () => {
  const ziel = geradeRoute(FREIBURG, 5000.5);
  const geo = { method: 'POST', path: TC + 'geocode', status: 200, body: { latitude: ziel.at(-1).lat, longitude: ziel.at(-1).lng, display_name: 'Irgendwo' } };
  const route = { method: 'POST', path: TC + 'route-calculate', status: 200, body: { points: ziel } };
  for (const [sprache, suchen, text] of [['de-DE', 'Route suchen', 'Irgendwo · 5,0 km · ca. 8 min'], ['en', 'Find route', 'Irgendwo · 5.0 km · approx. 8 min']]) {
    const page = await navSeite(await suite.browser.newContext({ locale: 'de-DE' }), suite.server, demo, { speicher: { qv_sprache: sprache } });
    await setzePos(page, FREIBURG);
    await oeffnen(page);
    await demo.rule([geo, route]);
    await suche(page, 'Irgendwo', suchen);
    assert.equal(await infoBis(page, (t) => t.includes(' · '), sprache), text);
    if (sprache === 'en') {
      const texte = await page.evaluate(() => {
        const b = document.querySelector('.nav-blatt');
        const i = b.querySelector('input');
        return [...b.querySelectorAll('strong, button')].map((n) => n.textContent).concat(i.placeholder, i.getAttribute('aria-label'));
      });
      assert.deepEqual(texte, ['Plan route', 'Find route', 'Go', 'Close', 'Destination: place or address', 'Destination']);
      await page.evaluate(() => { document.querySelector('.nav-blatt input').value = 'ab'; });
      await tippe(page, 'Find route');
      assert.equal(await info(page), 'Please enter a place or an address.');
    }
    await page.context().close();
  }
});

test('the language: stored tag or, without one, the platform\'s', async () => {
  const faelle = [
    // stored sprache (undefined: none), platform locale, heading
    ['en-GB', 'de-DE', 'Plan route'],
    ['EN', 'de-DE', 'Plan route'],
    ['en', 'de-DE', 'Plan route'],
    ['fr-FR', 'en-US', 'Route planen'],
    ['"en"', 'de-DE', 'Route planen'],
    ['', 'en-GB', 'Plan route'],
    [undefined, 'en-GB', 'Plan route'],
    [undefined, 'de-DE', 'Route planen'],
  ];
  for (const [gespeichert, locale, titel] of faelle) {
    const context = await suite.browser.newContext({ locale });
    const page = await navSeite(context, suite.server, demo, { speicher: gespeichert === undefined ? {} : { qv_sprache: gespeichert } });
    await oeffnen(page);
    assert.equal(await page.evaluate(() => document.querySelector('.nav-blatt strong').textContent), titel, `${gespeichert} / ${locale}`);
    await context.close();
  }
});

test('the saved trip is offered within 6 hours and with 2 pairs; corrupt, future, short or stale ones are not', async () => {
  const page = await neueSeite();
  const meldungen = beobachten(page);
  const jetzt = await page.evaluate(() => Date.now());
  const ziel = { lat: 48.12096, lng: 7.85359 };
  const pts = [[7.85222, 47.9959], [7.85359, 48.12096]];
  const gross = Array.from({ length: 60000 }, (_, i) => [7.85 + i * 1e-6, 48 + i * 1e-6]);
  const faelle = [
    ['5 h 59 min old with 2 pairs', { t: jetzt - 6 * HOUR + 60000, ziel, pts }, true],
    ['exactly 6 h old', { t: jetzt - 6 * HOUR, ziel, pts }, false],
    ['one pair', { t: jetzt - 1000, ziel, pts: pts.slice(1) }, false],
    ['saved at a time still to come', { t: jetzt + HOUR, ziel, pts }, false],
    ['time as text', { t: String(jetzt), ziel, pts }, false],
    ['pairs that are no pairs', { t: jetzt, ziel, pts: ['a', 'b', 3] }, false],
    ['no destination', { t: jetzt, pts }, false],
    ['unreadable', '{"t": 1, "pts": [', false],
    ['a huge route', { t: jetzt - 5 * HOUR, ziel, pts: gross }, true],
  ];
  for (const [was, gespeichert, angeboten] of faelle) {
    await page.evaluate((g) => localStorage.setItem('qv_navroute', typeof g === 'string' ? g : JSON.stringify(g)), gespeichert);
    await oeffnen(page);
    const knopf = await page.evaluate(() => [...document.querySelectorAll('.nav-blatt button')].map((b) => b.textContent).includes('Letzte Fahrt fortsetzen'));
    assert.equal(knopf, angeboten, was);
  }
  assert.equal(await page.evaluate(() => document.querySelectorAll('.nav-blatt').length), 1, 'each opening replaces the sheet');
  assert.deepEqual(fremdeFehler(meldungen), []);
});

test('"Schließen" closes the sheet and removes the line; a later opening starts without a record', async () => {
  const page = await neueSeite();
  await setzePos(page, FREIBURG);
  await oeffnen(page);
  await suche(page, 'Emmendingen');
  await infoBis(page, (t) => t.startsWith('Emmendingen'), 'the route');
  await oeffnen(page);
  assert.equal((await linie(page)).ebenen.length, 2, 'opening again leaves the line');
  await tippe(page, 'Schließen');
  assert.deepEqual(await page.evaluate(() => [document.querySelectorAll('.nav-blatt').length, QvNav.beschaeftigt()]), [0, false]);
  assert.deepEqual((await linie(page)).ebenen, []);
});

test('no server reached: the same text in the window engine\'s wording and after a held request runs out of time', async () => {
  const page = await neueSeite();
  await setzePos(page, FREIBURG);
  await oeffnen(page);
  // The window's engine words it "Load failed" where Chromium says "Failed to fetch".
  await page.evaluate(() => {
    const echt = window.fetch;
    window.fetch = (...a) => echt(...a).catch((e) => { throw e && e.message === 'Failed to fetch' ? new TypeError('Load failed') : e; });
  });
  await demo.rule({ method: 'POST', path: TC + 'geocode', drop: true });
  await suche(page, 'Emmendingen');
  assert.equal(await infoBis(page, nichtSuche, 'the other wording'), OHNE_NETZ);
  // The server holds the request: after 20 s of page time the planner gives up with the same text.
  await demo.rule({ method: 'POST', path: TC + 'geocode', hang: true });
  const suchen = (log) => log.filter((a) => a.path === TC + 'geocode').length;
  const vorher = suchen(await anfragen(demo));
  await suche(page, 'Emmendingen');
  await demo.waitForLog((log) => suchen(log) > vorher, 'the held search');
  assert.equal(await info(page), 'Suche …');
  await page.clock.runFor(19_000);
  assert.equal(await info(page), 'Suche …');
  await page.clock.runFor(1_000);
  assert.equal(await infoBis(page, nichtSuche, 'the time-out'), OHNE_NETZ);
});

test('an answer that arrives after the planner was closed is dropped', async () => {
  const page = await neueSeite();
  await setzePos(page, FREIBURG);
  await oeffnen(page);
  await demo.rule({ method: 'POST', path: TC + 'geocode', delay_ms: 300 });
  await suche(page, 'Emmendingen');
  await tippe(page, 'Schließen');
  await demo.waitForLog((l) => l.some((a) => a.path === TC + 'geocode'), 'the geocoding request');
  // The route request would come after the delayed geocoding answer; it never does.
  await oeffnen(page);
  await suche(page, 'Waldkirch');
  await infoBis(page, (t) => t.startsWith('Waldkirch'), 'the later route');
  const namen = (await navAnfragen(demo)).map(([n, b]) => `${n} ${b.query ?? ''}`.trim());
  assert.deepEqual(namen, ['geocode Emmendingen', 'geocode Waldkirch', 'route-calculate']);
  assert.match(await info(page), /^Waldkirch/);
});

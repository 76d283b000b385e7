// The trip guidance in Chromium on the frame page, against the demo server: scripted position fixes
// along routes (of the demo world, or planted straight ones where metres matter), the page clock for
// every second, and speech, tone, wake lock and the shell's handler observed through recording stubs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, fremdeFehler, beobachten } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { keepScreen } from './lib/karte.mjs';
import {
  netz, navSeite, neuAufbauen, oeffnen, tippe, suche, infoBis, schritt, anzeige, sprache, protokoll,
  linie, navAnfragen, geradeRoute, ostVon, anhalten,
} from './lib/nav.mjs';
import { TC } from '../lib/sitzung.mjs';
import { waitFor } from '../lib/warten.mjs';

const suite = browserSuite({ contextOptions: { locale: 'de-DE', viewport: { width: 420, height: 800 } } });
const demo = demoServerSuite();

const START = { lat: 47.9959, lng: 7.85222 };
const R = 6371000;
// The point `d` metres north of START: the planted routes run north from it.
const nord = (d) => ({ lat: START.lat + (d / R) * 180 / Math.PI, lng: START.lng });

const routeRegel = (pts, weitere = {}) => ({ method: 'POST', path: TC + 'route-calculate', status: 200, body: { points: pts }, ...weitere });

// Plans the planted route `pts` from its first point and presses "Los".
async function fahrt(page, pts) {
  const ziel = pts.at(-1);
  await demo.rule([{ method: 'POST', path: TC + 'geocode', status: 200, body: { latitude: ziel.lat, longitude: ziel.lng, display_name: 'Ziel' } }, routeRegel(pts)]);
  await page.evaluate((p) => { window.__nav.pos = p; }, pts[0]);
  await oeffnen(page);
  await suche(page, 'Zielort');
  await infoBis(page, (t) => t.startsWith('Ziel ·'), 'the planted route');
  await tippe(page, 'Los');
}

const warnung = (page) => page.evaluate(() => {
  const w = document.querySelector('.nav-warn');
  return w && { rolle: w.getAttribute('role'), text: [...w.querySelectorAll('strong, .nav-info, button')].map((n) => n.textContent) };
});
const warnStatus = (page) => page.evaluate(() => document.querySelector('.nav-warn .nav-info')?.textContent ?? null);
// Route requests the page has made so far, counted as the REST client is called.
const rechnungen = (page) => page.evaluate(() => window.__nav.api.filter((n) => n === 'route-calculate').length);
const ende = (page) => page.evaluate(() => ({
  laeuft: QvNav.laeuft(),
  beschaeftigt: QvNav.beschaeftigt(),
  panele: document.querySelectorAll('.nav-hud, .nav-leiste, .nav-warn, .nav-blatt').length,
  gespeichert: localStorage.getItem('qv_navroute'),
}));

test('a trip on a route of the demo world: start, panel, saved trip, announcements on the way, camera, arrival', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  const meldungen = beobachten(page);
  await page.evaluate((p) => { window.__nav.pos = p; }, START);
  await page.evaluate(() => {
    const k = window.__ctx.karte;
    window.__nav.kamera = [];
    window.__nav.folgt = true;
    const ease = k.easeTo.bind(k);
    k.easeTo = (o) => { window.__nav.kamera.push({ ...o, vorher: k.getZoom() }); return ease(o); };
  });
  await oeffnen(page);
  await suche(page, 'Emmendingen');
  await infoBis(page, (t) => t.startsWith('Emmendingen'), 'the route');
  await tippe(page, 'Los');

  const start = await protokoll(page);
  assert.deepEqual(start.gesagt.slice(0, 2), [{ cancel: true }, { text: 'Navigation gestartet.', lang: 'de-DE' }]);
  // The found route held the camera; "Los" follows again.
  assert.deepEqual([start.wake, start.shell, start.pausen], [['screen'], ['start'], [true, false]]);
  assert.equal(await page.evaluate(() => QvNav.laeuft()), true);
  const [pfeil, bisText, titel, rest] = await anzeige(page);
  assert.match(pfeil, /^[↶⬎⬏→←↗↖⚑]$/u);
  assert.match(bisText, /^\d+( m|,\d km)$/);
  assert.ok(titel.length > 0);
  assert.match(rest, /^Noch \d+,\d km · ca\. \d+ min$/);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.nav-leiste button')].map((b) => b.textContent)), ['Melden', 'Beenden']);
  assert.deepEqual(await page.evaluate(() => [...document.getElementById('ansicht').children].slice(-2).map((n) => n.className)), ['nav-hud', 'nav-leiste']);

  // The saved trip: time, destination, the route as [lng, lat] with 6 decimals.
  const gespeichert = JSON.parse(await page.evaluate(() => localStorage.getItem('qv_navroute')));
  assert.equal(gespeichert.t, await page.evaluate(() => Date.now()));
  assert.deepEqual(gespeichert.ziel, { lat: 48.12096, lng: 7.85359 });
  assert.deepEqual(gespeichert.pts[0], [START.lng, START.lat]);
  assert.ok(gespeichert.pts.flat().every((x) => Math.round(x * 1e6) / 1e6 === x));

  // Drive the route at 40 m a second, one fix a second, until the trip ends.
  const pts = await page.evaluate((roh) => QvNavKern.punkte(roh), gespeichert.pts);
  const laenge = pts.at(-1).d;
  const an = (d) => {
    const i = pts.findIndex((p) => p.d >= d);
    if (i <= 0) return pts[Math.max(0, i)];
    const a = pts[i - 1], b = pts[i], f = (d - a.d) / (b.d - a.d || 1);
    return { lat: a.lat + (b.lat - a.lat) * f, lng: a.lng + (b.lng - a.lng) * f };
  };
  let d = 0;
  let bildGemacht = false;
  while (await page.evaluate(() => QvNav.laeuft())) {
    d += 40;
    // The camera follows for the first 15 fixes; its animation frames are what make a step slow.
    if (d === 15 * 40) await page.evaluate(() => { window.__nav.folgt = false; });
    assert.ok(d < laenge + 200, 'the trip ends at the destination');
    await schritt(page, an(Math.min(d, laenge)));
    if (!bildGemacht && / m$/.test((await anzeige(page))?.[1] ?? '')) {
      await page.clock.runFor(700);
      await keepScreen(page, 'nav-fahrt-anzeige');
      bildGemacht = true;
    }
  }
  // The trip ends once the nearest route point lies within 25 m of the end: on the last segment.
  assert.ok(d >= pts.at(-2).d, `ended at ${d} of ${laenge} m`);
  const gesagt = (await protokoll(page)).gesagt.filter((g) => !g.cancel).map((g) => g.text);
  assert.equal(gesagt.at(-1), 'Du hast dein Ziel erreicht.');
  // The route's points lie far apart, so a band can pass between two fixes; some turn is announced.
  assert.ok(gesagt.some((t) => /^(In \d+0 Metern [a-z]|Leicht |Links |Rechts |Scharf |Wenden)/.test(t)), gesagt.join(' | '));
  assert.ok(gesagt.includes('Ziel erreicht') || gesagt.some((t) => /erreichst du das Ziel$/.test(t)), gesagt.join(' | '));

  // The camera: the first move keeps the map's zoom, each later one closes 30 % of the gap.
  const kamera = await page.evaluate(() => window.__nav.kamera);
  assert.equal(kamera[0].zoom, kamera[0].vorher);
  assert.equal(kamera[0].duration, 700);
  assert.ok(kamera.length > 10);
  for (const k of kamera) assert.ok(k.zoom >= Math.min(kamera[0].zoom, 15.2) - 1e-9 && k.zoom <= 17.4 + 1e-9, `zoom ${k.zoom}`);

  const zuletzt = await protokoll(page);
  assert.deepEqual([zuletzt.wake, zuletzt.shell], [['screen', 'release'], ['start', 'stop']]);
  assert.deepEqual(await ende(page), { laeuft: false, beschaeftigt: false, panele: 0, gespeichert: null });
  assert.deepEqual((await linie(page)).ebenen, []);
  assert.deepEqual(fremdeFehler(meldungen), []);
});

test('the camera smoothing, step by step; no move while the map does not follow', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await page.evaluate(() => {
    const k = window.__ctx.karte;
    window.__nav.kamera = [];
    window.__nav.folgt = true;
    k.easeTo = (o) => { window.__nav.kamera.push(o); };
  });
  await fahrt(page, geradeRoute(START, 2000, { danach: 300 }));
  // bisM: 2000 at the start (zoom 15.2 wanted), then 300 m before the turn, then 100 m.
  await page.evaluate(() => { window.__nav.folgt = false; });
  await schritt(page, nord(1000));
  await page.evaluate(() => { window.__nav.folgt = true; });
  await schritt(page, nord(1700));
  await schritt(page, nord(1900));
  const k = await page.evaluate(() => window.__nav.kamera);
  assert.equal(k.length, 3, 'no move in the second that did not follow');
  const z0 = k[0].zoom;
  const z1 = z0 + (15.2 + 100 / 370 * 2.2 - z0) * 0.3;
  const z2 = z1 + (15.2 + 300 / 370 * 2.2 - z1) * 0.3;
  assert.ok(Math.abs(k[1].zoom - z1) < 1e-6, `${k[1].zoom} ${z1}`);
  assert.ok(Math.abs(k[2].zoom - z2) < 1e-6, `${k[2].zoom} ${z2}`);
  assert.deepEqual(k[2].center.map((x) => Math.round(x * 1e6)), [Math.round(nord(1900).lng * 1e6), Math.round(nord(1900).lat * 1e6)]);
});

test('a first manoeuvre within 160 m cuts off "Navigation gestartet." at once', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await fahrt(page, geradeRoute(START, 150, { danach: 400 }));
  assert.deepEqual(await sprache(page), ['—', 'Navigation gestartet.', '—', 'In 150 Metern rechts abbiegen']);
  assert.deepEqual(await anzeige(page), ['→', '150 m', 'Rechts abbiegen', 'Noch 550 m · ca. 1 min']);
});

test('arrival: below 25 m remaining, also when a turn in the last metres is still the next manoeuvre', async () => {
  const faelle = [
    // what, route, positions: [d, still running, panel title]
    ['straight to the end', geradeRoute(START, 500), [[470, true, 'Ziel erreicht'], [480, false]]],
    ['a turn 10 m before the end', geradeRoute(START, 500, { danach: 10 }), [[480, true, 'Rechts abbiegen'], [490, false]]],
  ];
  for (const [was, pts, schritte] of faelle) {
    const context = await suite.browser.newContext({ locale: 'de-DE' });
    const page = await navSeite(context, suite.server, demo);
    await fahrt(page, pts);
    for (const [d, laeuft, titel] of schritte) {
      await schritt(page, nord(d));
      assert.equal(await page.evaluate(() => QvNav.laeuft()), laeuft, `${was} at ${d} m`);
      if (laeuft) assert.equal((await anzeige(page))[2], titel, `${was} at ${d} m`);
    }
    const gesagt = await sprache(page);
    assert.deepEqual(gesagt.slice(-3), ['—', '—', 'Du hast dein Ziel erreicht.'], was);
    assert.deepEqual(await ende(page), { laeuft: false, beschaeftigt: false, panele: 0, gespeichert: null }, was);
    assert.deepEqual((await linie(page)).ebenen, [], was);
    await context.close();
  }
});

test('off the route: warning after 4 s with tone and speech, recalculation in the same tick, then every 25 s, by hand at once, closed below 60 m', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  const meldungen = beobachten(page);
  await fahrt(page, geradeRoute(START, 3000));
  await demo.rule(routeRegel([], { status: 500, body: { code: 'x', message: 'Interner Fehler' }, times: 20 }));
  const weg = ostVon(nord(500), 151);
  for (let s = 0; s < 4; s++) {
    await schritt(page, weg);
    assert.equal(await warnung(page), null, `${s} s off`);
  }
  await schritt(page, weg);
  const w = await warnung(page);
  assert.equal(w.rolle, 'alert');
  assert.deepEqual([w.text[0], ...w.text.slice(2)], ['Route verlassen', 'Neu berechnen', 'Ignorieren']);
  assert.ok(['Neue Route wird berechnet …', 'Das hat nicht geklappt, ich versuche es gleich erneut.'].includes(w.text[1]), w.text[1]);
  const p = await protokoll(page);
  assert.deepEqual(p.toene.map((t) => [t.frequenz, t.gain]), [[880, 0.2]]);
  assert.deepEqual(p.gesagt.slice(-2), [{ cancel: true }, { text: 'Route verlassen. Route wird neu berechnet.', lang: 'de-DE' }]);
  assert.equal(await rechnungen(page), 2, 'the planner\'s request and one recalculation');
  await demo.waitForLog((l) => l.filter((e) => e.method === 'POST' && e.path === TC + 'route-calculate').length === 2, 'the recalculation request');
  const [, anfrage] = (await navAnfragen(demo)).at(-1);
  assert.deepEqual(anfrage.points[1], nord(3000));
  await waitFor(async () => (await warnStatus(page)) === 'Das hat nicht geklappt, ich versuche es gleich erneut.', 'the failure text');
  // The tone stops after 260 ms and its context closes.
  await page.clock.runFor(300);
  const ton = (await protokoll(page)).toene[0];
  assert.deepEqual([ton.stop - ton.start, ton.zu - ton.start], [260, 260]);

  // Automatic attempts at most every 25 s: the next one in the tick 25 s after the first.
  for (let s = 1; s < 25; s++) await schritt(page, weg, s === 1 ? 700 : 1000);
  assert.equal(await rechnungen(page), 2);
  await schritt(page, weg);
  assert.equal(await rechnungen(page), 3);
  await waitFor(async () => (await warnStatus(page)).startsWith('Das hat nicht'), 'the second failure');
  // By hand at once, with no tone and no new warning.
  await tippe(page, 'Neu berechnen');
  assert.equal(await rechnungen(page), 4, 'the recalculation by hand');
  assert.equal((await protokoll(page)).toene.length, 1);
  await waitFor(async () => (await warnStatus(page)).startsWith('Das hat nicht'), 'the third failure');

  // Between 60 and 150 m the warning stays; below 60 m it closes without a new route.
  await schritt(page, ostVon(nord(520), 100));
  assert.notEqual(await warnung(page), null);
  await schritt(page, ostVon(nord(530), 59));
  assert.equal(await warnung(page), null);
  assert.equal(await rechnungen(page), 4);
  assert.equal((await anzeige(page))[2], 'Ziel erreicht');
  assert.deepEqual(fremdeFehler(meldungen), []);
});

test('"Ignorieren" closes the warning; at a steady 200 m it is back 64 s later', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await fahrt(page, geradeRoute(START, 3000));
  await demo.rule(routeRegel([], { status: 500, body: { code: 'x', message: 'Interner Fehler' }, times: 20 }));
  const weg = ostVon(nord(500), 200);
  for (let s = 0; s < 5; s++) await schritt(page, weg);
  assert.notEqual(await warnung(page), null);
  await waitFor(async () => (await warnStatus(page)).startsWith('Das hat nicht'), 'the failed recalculation');
  await tippe(page, 'Ignorieren');
  assert.equal(await warnung(page), null);
  for (let s = 1; s < 64; s++) {
    await schritt(page, weg);
    assert.equal(await warnung(page), null, `${s} s after the press`);
  }
  await schritt(page, weg);
  assert.notEqual(await warnung(page), null, '64 s after the press');
  assert.equal((await protokoll(page)).toene.length, 2);
});

test('recalculation offline waits; the online event recalculates at once; the new route is adopted afresh', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await fahrt(page, geradeRoute(START, 3000, { danach: 500 }));
  const weg = ostVon(nord(500), 300);
  await netz(page, false);
  for (let s = 0; s < 5; s++) await schritt(page, weg);
  assert.equal(await warnStatus(page), 'Kein Netz, ich versuche es erneut.');
  await schritt(page, weg);
  assert.equal(await rechnungen(page), 1, 'only the planner\'s request');

  // The new route from the position: north along the side road, a turn 100 m ahead.
  const neu = geradeRoute(weg, 100, { danach: 500 });
  await demo.rule(routeRegel(neu));
  await netz(page, true);
  await waitFor(async () => (await warnung(page)) === null, 'the adopted route');
  assert.equal(await rechnungen(page), 2);
  const p = await protokoll(page);
  assert.equal(p.gesagt.at(-1).text, 'Neue Route.');
  assert.equal((await linie(page)).punkte, neu.length);
  const gespeichert = JSON.parse(await page.evaluate(() => localStorage.getItem('qv_navroute')));
  assert.equal(gespeichert.pts.length, neu.length);
  // The next tick searches the whole new route and announces its turn afresh.
  await schritt(page, neu[0]);
  assert.deepEqual((await anzeige(page)).slice(1, 3), ['100 m', 'Rechts abbiegen']);
  assert.equal((await sprache(page)).at(-1), 'In 100 Metern rechts abbiegen');
});

test('hazard reports: with a position, without one, failing; "Melden" twice closes the sheet', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await fahrt(page, geradeRoute(START, 3000));
  const blatt = () => page.evaluate(() => {
    const b = document.querySelector('.nav-melden');
    return b && [...b.children].map((n) => n.textContent);
  });
  await tippe(page, 'Melden');
  assert.deepEqual(await blatt(), ['Was ist los?', 'Weg gesperrt', 'Stau', 'Furt zu tief', 'Sonstiges', 'Abbrechen']);
  assert.equal(await page.evaluate(() => document.querySelector('.nav-melden').className), 'nav-blatt nav-melden');
  await tippe(page, 'Melden');
  assert.equal(await blatt(), null);

  const faelle = [
    // kind label, position, planted answer, text, reports kept by the server
    ['Furt zu tief', nord(200), null, 'Danke, du hilfst den anderen.', [{ art: 'furt', ...nord(200) }]],
    ['Stau', null, null, 'Ich habe gerade keinen Standort.', []],
    ['Weg gesperrt', nord(300), { status: 503, body: '<html>Wartung</html>', content_type: 'text/html' }, 'Das hat gerade nicht geklappt. Bitte gleich noch einmal.', []],
  ];
  for (const [art, pos, regel, text, gemeldet] of faelle) {
    const vorher = (await demo.meldungen()).length;
    await page.evaluate((p) => { window.__nav.pos = p; }, pos);
    if (regel) await demo.rule({ method: 'POST', path: TC + 'meldung', ...regel });
    await tippe(page, 'Melden');
    await tippe(page, art);
    await waitFor(async () => (await blatt())?.[0] === text, text);
    assert.deepEqual(await blatt(), [text]);
    const sechs = (x) => Math.round(x * 1e6);
    assert.deepEqual((await demo.meldungen()).slice(vorher).map(({ art: a, lat, lng }) => [a, sechs(lat), sechs(lng)]),
      gemeldet.map(({ art: a, lat, lng }) => [a, sechs(lat), sechs(lng)]), art);
    await page.clock.runFor(2499);
    assert.notEqual(await blatt(), null);
    await page.clock.runFor(1);
    assert.equal(await blatt(), null);
  }
  // After the sheet closed by itself, "Melden" opens a new one.
  await tippe(page, 'Melden');
  assert.equal((await blatt())[0], 'Was ist los?');
  await tippe(page, 'Abbrechen');
  assert.equal(await blatt(), null);
});

test('"Beenden" ends the trip; pressed again it only forgets the saved route and says "stop"; without the shell\'s handler nothing fails', async () => {
  for (const shell of [true, false]) {
    const context = await suite.browser.newContext({ locale: 'de-DE' });
    const page = await navSeite(context, suite.server, demo, { shell });
    const meldungen = beobachten(page);
    await fahrt(page, geradeRoute(START, 3000));
    await page.evaluate(() => { window.__beenden = [...document.querySelectorAll('.nav-leiste button')].find((b) => b.textContent === 'Beenden'); });
    await tippe(page, 'Beenden');
    assert.deepEqual(await ende(page), { laeuft: false, beschaeftigt: false, panele: 0, gespeichert: null });
    assert.deepEqual((await linie(page)).ebenen, []);
    const p = await protokoll(page);
    assert.deepEqual([p.wake, p.shell, p.gesagt.at(-1)], [['screen', 'release'], shell ? ['start', 'stop'] : [], { cancel: true }]);
    await page.clock.runFor(5000);
    assert.equal((await sprache(page)).length, p.gesagt.length, 'no tick after the end');

    await page.evaluate(() => { localStorage.setItem('qv_navroute', '{"t":1}'); window.__beenden.click(); });
    const q = await protokoll(page);
    assert.deepEqual([q.shell, q.wake, q.gesagt.length], [shell ? ['start', 'stop', 'stop'] : [], ['screen', 'release'], p.gesagt.length]);
    assert.equal(await page.evaluate(() => localStorage.getItem('qv_navroute')), null);
    assert.deepEqual(fremdeFehler(meldungen), []);
    await context.close();
  }
});

test('"oeffnen" during a trip shows nothing new; a reload during a trip offers "Letzte Fahrt fortsetzen", which drives on at once', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  const pts = geradeRoute(START, 3000, { danach: 200 });
  await fahrt(page, pts);
  await schritt(page, nord(400));
  await oeffnen(page);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.nav-blatt').length), 0);
  assert.equal(await page.evaluate(() => QvNav.laeuft()), true);

  await page.reload();
  await page.clock.resume();
  await neuAufbauen(page);
  await page.evaluate((p) => { window.__nav.pos = p; }, nord(600));
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 3 * 3600 * 1000));
  await oeffnen(page);
  await tippe(page, 'Letzte Fahrt fortsetzen');
  assert.equal(await page.evaluate(() => QvNav.laeuft()), true);
  assert.deepEqual(await anzeige(page), ['→', '2,4 km', 'Rechts abbiegen', 'Noch 2,6 km · ca. 4 min']);
  assert.deepEqual((await linie(page)).ebenen, ['qv-route-rand', 'qv-route-kern']);
  assert.equal((await linie(page)).punkte, pts.length);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.nav-blatt').length), 0);
  assert.equal(await rechnungen(page), 0, 'resuming sends no request');

  await tippe(page, 'Beenden');
  await oeffnen(page);
  assert.equal(await page.evaluate(() => [...document.querySelectorAll('.nav-blatt button')].some((b) => b.textContent === 'Letzte Fahrt fortsetzen')), false);
});

test('a new map view during a trip: panels, open warning, hazard sheet and line move onto it and the trip goes on', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  await fahrt(page, geradeRoute(START, 3000, { danach: 200 }));
  await demo.rule(routeRegel([], { status: 500, body: { code: 'x', message: 'Interner Fehler' }, times: 5 }));
  for (let s = 0; s < 5; s++) await schritt(page, ostVon(nord(500), 200));
  await tippe(page, 'Melden');
  await waitFor(async () => (await warnStatus(page))?.startsWith('Das hat nicht'), 'the failed recalculation');

  // The map tab builds its view anew: the old map goes, a new one comes, and the new context is handed over.
  await page.evaluate(() => window.__ctx.karte.remove());
  await page.clock.resume();
  await neuAufbauen(page);
  await anhalten(page);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#ansicht .nav-hud').length), 0, 'the rebuild took the panels');
  await page.evaluate(() => QvNav.anbinden(window.__ctx));
  assert.deepEqual(await page.evaluate(() => [...document.getElementById('ansicht').children].slice(1).map((n) => n.className)),
    ['nav-hud', 'nav-leiste', 'nav-warn', 'nav-blatt nav-melden']);
  assert.deepEqual((await linie(page)).ebenen, ['qv-route-rand', 'qv-route-kern']);
  await schritt(page, nord(1900));
  assert.equal(await warnung(page), null, 'back on the route, the warning closes');
  assert.equal((await anzeige(page))[1], '1,1 km');
  await tippe(page, 'Beenden');
  assert.deepEqual((await linie(page)).ebenen, [], 'the line goes from the new map');
});

test('a planner with a route moves onto a new map view as well', async () => {
  const page = await navSeite(suite.context, suite.server, demo);
  const pts = geradeRoute(START, 2000);
  await demo.rule([{ method: 'POST', path: TC + 'geocode', status: 200, body: { latitude: pts.at(-1).lat, longitude: pts.at(-1).lng } }, routeRegel(pts)]);
  await page.evaluate((p) => { window.__nav.pos = p; }, START);
  await oeffnen(page);
  await suche(page, 'Zielort');
  await infoBis(page, (t) => t.startsWith('Zielort ·'), 'the route');
  await page.evaluate(() => window.__ctx.karte.remove());
  await page.clock.resume();
  await neuAufbauen(page);
  await page.evaluate(() => QvNav.anbinden(window.__ctx));
  assert.equal(await page.evaluate(() => document.querySelector('#ansicht > .nav-blatt:last-child .nav-info').textContent), 'Zielort · 2,0 km · ca. 3 min');
  assert.equal((await linie(page)).punkte, pts.length);
  await tippe(page, 'Los');
  assert.equal(await page.evaluate(() => QvNav.laeuft()), true);
});

// Following the position on the map tab in Chromium against the asset server and the demo server:
// the sensor driven through DevTools (positions with speed), the three states of following, pausing
// on the user's own gestures only, and the speed-dependent zoom with its smoothing and the
// 8000 ms rule after a user zoom.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { karteOeffnen, kamera, ziehen, fixMitBewegung, standortQuelle, lage, nah, hinweisText, fixOhneBewegung } from './lib/kartentab.mjs';

const VIEW = { width: 800, height: 600 };
const suite = browserSuite({ contextOptions: { viewport: VIEW, deviceScaleFactor: 1 } });
const demo = demoServerSuite();

const folgeZustand = (page) => page.evaluate(() => ({
  an: document.querySelector('[aria-label="Mein Standort folgen"]').classList.contains('an'),
  zentrieren: Boolean(document.querySelector('.zentrieren-unten') && !document.querySelector('.zentrieren-unten').hidden),
}));

test('following: start, pause on a user drag only, "Zentrieren", "◎" while paused, and off', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([8.4, 49.0], 12), qv_autozoom: 'false' } });
  const konsole = beobachten(page);
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  await page.evaluate(() => qvKarteTest.ruhig());
  assert.deepEqual(await folgeZustand(page), { an: false, zentrieren: false });

  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: false });
  let k = await fixMitBewegung(page, quelle, { lat: 49.01, lng: 8.41 });
  assert.ok(nah(k.c[0], 8.41) && nah(k.c[1], 49.01) && k.z === 15, JSON.stringify(k));

  // The program's own moves (a jump of the camera, following itself) do not pause.
  const jump = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.evaluate(() => qvKarteTest.karte().easeTo({ zoom: 16, duration: 0 }));
  await jump;
  k = await fixMitBewegung(page, quelle, { lat: 49.02, lng: 8.42 });
  assert.ok(nah(k.c[1], 49.02) && k.z === 16, JSON.stringify(k));
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: false });

  // A user's drag pauses: "Zentrieren" shows, the button stays on, fixes move nothing.
  await ziehen(page);
  await page.locator('.zentrieren-unten').waitFor();
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: true });
  await fixOhneBewegung(page, quelle, { lat: 49.03, lng: 8.43 });

  // "Zentrieren" goes to the last fix at zoom 15 or more and follows again.
  const zurueck = page.evaluate(() => qvKarteTest.naechstesMoveend([8.43, 49.03]));
  await page.getByRole('button', { name: 'Zentrieren' }).click();
  k = await zurueck;
  assert.ok(nah(k.c[0], 8.43) && nah(k.c[1], 49.03) && k.z === 16, JSON.stringify(k));
  assert.deepEqual(await folgeZustand(page), { an: true, zentrieren: false });
  k = await fixMitBewegung(page, quelle, { lat: 49.04, lng: 8.44 });
  assert.ok(nah(k.c[1], 49.04), JSON.stringify(k));

  // "◎" while paused ends following entirely.
  await ziehen(page);
  await page.locator('.zentrieren-unten').waitFor();
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  assert.deepEqual(await folgeZustand(page), { an: false, zentrieren: false });
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('following without the permission: the hint, and the state stays off', async () => {
  const page = await karteOeffnen(suite, demo);
  await page.evaluate(() => qvKarteTest.ruhig());
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  await page.waitForFunction(() => !document.querySelector('.kartenhinweis').hidden);
  assert.equal(await hinweisText(page), 'Standort ist aus. Du kannst ihn in den Systemeinstellungen erlauben.');
  assert.deepEqual(await folgeZustand(page), { an: false, zentrieren: false });
});

test('speed zoom: from zoom 12 at 0 km/h toward 17.2; fixes without a usable speed keep at least 15', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([8.4, 49.0], 12) } });
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  await page.evaluate(() => qvKarteTest.ruhig());
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  const zooms = [];
  for (let i = 1; i <= 4; i++) zooms.push((await fixMitBewegung(page, quelle, { lat: 49 + i * 1e-3, lng: 8.4, speed: 0 })).z);
  const erwartet = [12, 13.56, 13.56 + (17.2 - 13.56) * 0.3];
  erwartet.push(erwartet[2] + (17.2 - erwartet[2]) * 0.3);
  zooms.forEach((z, i) => assert.ok(nah(z, erwartet[i], 1e-9), `fix ${i}: ${z} against ${erwartet[i]}`));

  // At 100 km/h the smoothing turns toward 13.8.
  const schnell = (await fixMitBewegung(page, quelle, { lat: 49.01, lng: 8.4, speed: 100 / 3.6 })).z;
  assert.ok(nah(schnell, erwartet[3] + (13.8 - erwartet[3]) * 0.3, 1e-9), String(schnell));

  // Without speed, or with a negative one: at least 15, else the zoom stays.
  let breite = 49.02;
  for (const [start, speed, ziel] of [[12, undefined, 15], [16.5, undefined, 16.5], [12, -1, 15]]) {
    breite += 0.001;
    const jump = page.evaluate(() => qvKarteTest.naechstesMoveend());
    await page.evaluate((z) => qvKarteTest.karte().jumpTo({ zoom: z }), start);
    await jump;
    const z = (await fixMitBewegung(page, quelle, { lat: breite, lng: 8.4, speed })).z;
    assert.equal(z, ziel, `from ${start} with speed ${speed}`);
  }

  // "Zoom fest": stored, relabelled, and a zoom of 15 or more stays whatever the speed.
  await page.getByRole('button', { name: 'Auto-Zoom umschalten' }).click();
  assert.equal(await page.getByRole('button', { name: 'Auto-Zoom umschalten' }).textContent(), 'Zoom fest');
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_autozoom')), 'false');
  const jump = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.evaluate(() => qvKarteTest.karte().jumpTo({ zoom: 15.3 }));
  await jump;
  assert.equal((await fixMitBewegung(page, quelle, { lat: 49.03, lng: 8.4, speed: 0 })).z, 15.3);
});

test('a user zoom holds the speed zoom off for 8000 ms; then the smoothing starts from that zoom', async () => {
  const page = await karteOeffnen(suite, demo, { speicher: { qv_kartenlage: lage([8.4, 49.0], 12) } });
  const quelle = await standortQuelle(suite.context, page, suite.server.origin);
  await page.evaluate(() => qvKarteTest.ruhig());
  // The page's date stands still (the map's animations run on their own clock), so that a slow
  // machine cannot let the 8000 ms pass early.
  const t = Date.now();
  await page.clock.setFixedTime(t);
  await page.getByRole('button', { name: 'Mein Standort folgen' }).click();
  await fixMitBewegung(page, quelle, { lat: 49.0, lng: 8.4, speed: 0 });

  // The user zooms in with a double click: following pauses; "Zentrieren" brings it back.
  const gezoomt = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.mouse.dblclick(400, 300);
  await gezoomt;
  await page.locator('.zentrieren-unten').waitFor();
  const zentriert = page.evaluate(() => qvKarteTest.naechstesMoveend());
  await page.getByRole('button', { name: 'Zentrieren' }).click();
  const z0 = (await zentriert).z;
  assert.ok(z0 >= 15, String(z0));

  // Within 8000 ms of the gesture: fixes keep the zoom.
  assert.equal((await fixMitBewegung(page, quelle, { lat: 49.001, lng: 8.4, speed: 0 })).z, z0);
  await page.clock.setFixedTime(t + 8100);
  // The first later fix starts the smoothing at the current zoom; the next moves 30 % of the way.
  assert.equal((await fixMitBewegung(page, quelle, { lat: 49.002, lng: 8.4, speed: 0 })).z, z0);
  const z2 = (await fixMitBewegung(page, quelle, { lat: 49.003, lng: 8.4, speed: 0 })).z;
  assert.ok(nah(z2, z0 + (17.2 - z0) * 0.3, 1e-9), `${z2} from ${z0}`);
});


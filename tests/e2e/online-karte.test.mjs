// The online map's raster tiles from the demo server's tile port, drawn by MapLibre in Chromium on
// the asset server's page, over the real demo world. The screenshots are kept in the build folder
// (test-screens/online-karte-*.png) for a look by eye.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, startAssetServer } from './lib/harness.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { startDemoServer } from '../lib/demo-server.mjs';
import { keepScreen, openMapPage } from './lib/karte.mjs';

const VIEW = { width: 900, height: 600 };
const SEA = [0xaa, 0xd3, 0xdf];
const LAND = [0xf2, 0xef, 0xe9];

let browser, server, demo;
before(async () => {
  assert.ok(existsSync(path.join(buildDir, 'world/land.geojson')), 'the demo world is built');
  [server, browser, demo] = await Promise.all([startAssetServer(), launchBrowser(), startDemoServer()]);
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await demo?.stop();
});

// Shows the raster map at a camera, waits until it is idle, and returns what the canvas holds:
// the share of sea, land and dark (letter) pixels and the number of distinct colours.
async function show(page, camera) {
  return page.evaluate(async ({ camera, tiles, view, sea, land }) => {
    const { map, errors } = qvKarte.open(view, {
      attributionControl: false,
      ...camera,
      style: {
        version: 8,
        sources: { osm: { type: 'raster', tiles: [tiles], tileSize: 256, maxzoom: 19 } },
        layers: [{ id: 'osm', type: 'raster', source: 'osm' }],
      },
    }, 'onlinekarte');
    await qvKarte.drawn(map);
    const { data } = qvKarte.pixels(map);
    const near = (i, c) => Math.abs(data[i] - c[0]) <= 3 && Math.abs(data[i + 1] - c[1]) <= 3 && Math.abs(data[i + 2] - c[2]) <= 3;
    let seaPx = 0, landPx = 0, dark = 0;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) {
      if (near(i, sea)) seaPx++;
      else if (near(i, land)) landPx++;
      if (data[i] < 100 && data[i + 1] < 100 && data[i + 2] < 100) dark++;
      colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    }
    const n = data.length / 4;
    return { errors, sea: seaPx / n, land: landPx / n, dark, colours: colours.size };
  }, { camera, tiles: `${demo.tileOrigin}/{z}/{x}/{y}.png`, view: VIEW, sea: SEA, land: LAND });
}

test('MapLibre draws the raster tiles of the demo world: sea, land, roads and German town names', async () => {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const answers = [];
  page.on('response', (res) => {
    if (res.url().startsWith(demo.tileOrigin)) answers.push({ url: res.url(), status: res.status() });
  });
  await openMapPage(page, server);

  // The app's first camera: the whole covered region with North Sea and Baltic Sea.
  const overview = await show(page, { center: [10, 51], zoom: 5 });
  await keepScreen(page, 'online-karte-uebersicht');
  assert.deepEqual(overview.errors, []);
  assert.ok(overview.land > 0.3, `land ${overview.land}`);
  assert.ok(overview.sea > 0.05, `sea ${overview.sea}`);
  assert.ok(overview.dark > 300, `letters: ${overview.dark} dark pixels`);
  assert.ok(overview.colours > 500, `${overview.colours} colours`);

  // Freiburg im Breisgau close up: roads by class and the names of small places.
  const detail = await show(page, { center: [7.85, 48.0], zoom: 11 });
  await keepScreen(page, 'online-karte-freiburg');
  assert.deepEqual(detail.errors, []);
  assert.ok(detail.land > 0.5, `land ${detail.land}`);
  assert.ok(detail.dark > 300, `letters: ${detail.dark} dark pixels`);
  assert.ok(detail.colours > 500, `${detail.colours} colours`);

  assert.ok(answers.length >= 8, `${answers.length} tiles`);
  assert.deepEqual(answers.filter((a) => a.status !== 200), []);
  // Tiles the map asked for twice came from the server's cache the second time, if at all.
  const stats = await demo.kacheln();
  assert.ok(stats.gezeichnet >= 8 && stats.gezeichnet <= answers.length, JSON.stringify(stats));
  await context.close();
});

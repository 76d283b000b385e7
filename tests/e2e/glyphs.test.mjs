// MapLibre in Chromium draws German labels in all three Noto Sans stacks from the packed glyph
// ranges, served by the shell's asset server. The screenshot is kept in the build folder
// (test-screens/glyphs.png) for a look by eye.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import Protobuf from 'pbf';
import { launchBrowser, startAssetServer } from './lib/harness.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { keepScreen, openMapPage } from './lib/karte.mjs';

const STACKS = ['Noto Sans Regular', 'Noto Sans Medium', 'Noto Sans Italic'];
const TEXTS = {
  'Noto Sans Regular': 'Straße über Äcker – „Öl“ … 5 €',
  'Noto Sans Medium': 'Müßiggang · Größe 2–3 km',
  'Noto Sans Italic': 'Südhang „Bärenhöhle“ … Fähre',
};
const PROBE = 'HHH xxx';  // caps and x-height letters on one baseline
const SIZE = 24;          // label size in px: one field pixel per screen pixel
const SMALL = 13;         // a typical map label size, for the eye
const VIEW = { width: 960, height: 560 };
const BACKGROUND = '#a9bfa4';
const TEXT_COLOR = '#1a1a1a';
const HALO = '#ffffff';
const ROW = 80;           // vertical distance between the stacks' rows
const PROBE_X = 800;      // centre of the probe label
const TEXT_X = 340;       // centre of the German label
const glyphDir = path.join(buildDir, 'www-gen/fonts');

// Glyph advances from the generated files, to know how wide a label should come out.
// (pbf skips the fields a reader leaves alone.)
function advances(stack) {
  const map = new Map();
  const readGlyph = (tag, g, pbf) => {
    if (tag === 1) g.id = pbf.readVarint();
    else if (tag === 7) g.advance = pbf.readVarint();
  };
  const readStack = (tag, _, pbf) => {
    if (tag === 3) {
      const g = pbf.readMessage(readGlyph, {});
      map.set(g.id, g.advance);
    }
  };
  for (const range of ['0-255', '8192-8447']) {
    const bytes = readFileSync(path.join(glyphDir, stack, `${range}.pbf`));
    new Protobuf(bytes).readFields((tag, _, pbf) => { if (tag === 1) pbf.readMessage(readStack, null); }, null);
  }
  return map;
}

let browser, server;
before(async () => {
  server = await startAssetServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('German labels render in all three stacks from the packed glyphs', async () => {
  const context = await browser.newContext({ viewport: VIEW, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const fontAnswers = [];
  page.on('response', async (res) => {
    const url = decodeURIComponent(res.url());
    if (!url.includes('/fonts/')) return;
    fontAnswers.push({ url, status: res.status(), length: (await res.body()).length });
  });
  await openMapPage(page, server);

  const result = await page.evaluate(async (o) => {
    const { map, errors } = qvKarte.open(o.view, {
      attributionControl: false,
      center: [0, 0],
      zoom: 2,
      style: {
        version: 8,
        glyphs: `${location.origin}/fonts/{fontstack}/{range}.pbf`,
        sources: {},
        layers: [{ id: 'grund', type: 'background', paint: { 'background-color': o.background } }],
      },
    });
    await new Promise((resolve) => map.once('load', resolve));

    // One row per stack: the German label at 24 px, the probe, and a small copy below.
    const features = [];
    const anchors = [];
    o.stacks.forEach((stack, row) => {
      const y = 50 + row * o.row;
      const add = (x, yy, text, size) => {
        const [lng, lat] = map.unproject([x, yy]).toArray();
        features.push({ type: 'Feature', geometry: { type: 'Point', coordinates: [lng, lat] },
                        properties: { text, stack, size } });
      };
      add(o.textX, y, o.texts[stack], o.size);
      add(o.probeX, y, o.probe, o.size);
      add(o.textX, y + 32, o.texts[stack], o.small);
      anchors.push({ stack, text: [o.textX, y], probe: [o.probeX, y] });
    });
    map.addSource('labels', { type: 'geojson', data: { type: 'FeatureCollection', features } });
    for (const stack of o.stacks) {
      map.addLayer({
        id: stack, type: 'symbol', source: 'labels', filter: ['==', ['get', 'stack'], stack],
        layout: {
          'text-field': ['get', 'text'], 'text-font': [stack], 'text-size': ['get', 'size'],
          'text-allow-overlap': true, 'text-ignore-placement': true, 'text-max-width': 100,
        },
        paint: { 'text-color': o.textColor, 'text-halo-color': o.halo, 'text-halo-width': 2 },
      });
    }
    await qvKarte.drawn(map);
    const { data, width, height } = qvKarte.pixels(map);

    // Dark (text) and white (halo) pixels and the dark pixels' box in a region.
    const measure = (x0, y0, x1, y1) => {
      const m = { dark: 0, halo: 0, left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
      for (let y = Math.max(0, y0); y < Math.min(height, y1); y++) {
        for (let x = Math.max(0, x0); x < Math.min(width, x1); x++) {
          const i = (y * width + x) * 4;
          const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
          if (r < 90 && g < 90 && b < 90) {
            m.dark++;
            m.left = Math.min(m.left, x); m.right = Math.max(m.right, x);
            m.top = Math.min(m.top, y); m.bottom = Math.max(m.bottom, y);
          } else if (r > 240 && g > 240 && b > 240) {
            m.halo++;
          }
        }
      }
      return m;
    };
    const rows = anchors.map(({ stack, text, probe }) => ({
      stack,
      anchor: text[1],
      text: measure(text[0] - 320, text[1] - 24, text[0] + 320, text[1] + 22),
      caps: measure(probe[0] - 60, probe[1] - 24, probe[0] - 5, probe[1] + 22),
      xs: measure(probe[0] + 5, probe[1] - 24, probe[0] + 60, probe[1] + 22),
      small: measure(text[0] - 200, text[1] + 20, text[0] + 200, text[1] + 44),
    }));
    return { errors, rows };
  }, {
    view: VIEW, background: BACKGROUND, textColor: TEXT_COLOR, halo: HALO, stacks: STACKS, texts: TEXTS,
    probe: PROBE, size: SIZE, small: SMALL, row: ROW, textX: TEXT_X, probeX: PROBE_X,
  });

  await keepScreen(page, 'glyphs');

  assert.deepEqual(result.errors, [], 'the map reported errors');

  // Every stack's two ranges were asked for and answered with the real glyph files.
  for (const stack of STACKS) {
    for (const range of ['0-255', '8192-8447']) {
      const answer = fontAnswers.find((a) => a.url.endsWith(`/fonts/${stack}/${range}.pbf`));
      assert.ok(answer, `${stack} ${range} requested`);
      assert.equal(answer.status, 200, `${stack} ${range}`);
      assert.equal(answer.length, readFileSync(path.join(glyphDir, stack, `${range}.pbf`)).length, `${stack} ${range} body`);
    }
  }
  assert.ok(fontAnswers.every((a) => a.status === 200), JSON.stringify(fontAnswers));

  for (const row of result.rows) {
    const { stack, text, caps, xs, small } = row;
    for (const [name, m] of Object.entries({ text, caps, xs, small })) {
      assert.ok(m.dark > 40, `${stack} ${name}: ${m.dark} dark pixels`);
      assert.ok(m.halo > m.dark / 2, `${stack} ${name}: ${m.halo} halo pixels for ${m.dark} dark`);
    }
    // Spacing: the ink spans about the sum of the advances in the glyph files.
    const adv = advances(stack);
    const expected = [...TEXTS[stack]].reduce((sum, ch) => sum + adv.get(ch.codePointAt(0)), 0) * (SIZE / 24);
    const inkWidth = text.right - text.left + 1;
    assert.ok(inkWidth > expected - 8 && inkWidth < expected + 4, `${stack}: ink ${inkWidth} px for advances ${expected} px`);
    // Baseline: caps and x-height letters end on the same row; caps are taller.
    assert.ok(Math.abs(caps.bottom - xs.bottom) <= 1, `${stack}: caps bottom ${caps.bottom}, x bottom ${xs.bottom}`);
    assert.ok(caps.top <= xs.top - 3, `${stack}: caps top ${caps.top}, x top ${xs.top}`);
    // The renderer centres the line on the anchor: cap letters straddle it.
    const capMiddle = (caps.top + caps.bottom) / 2;
    assert.ok(Math.abs(capMiddle - row.anchor) <= 4, `${stack}: caps centred at ${capMiddle} for anchor ${row.anchor}`);
  }
  await context.close();
});

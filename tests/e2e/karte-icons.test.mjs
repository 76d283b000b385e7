// Contact sheet of the marker icon generator in Chromium: every type's marker, every group's
// cluster, the stage, calendar, badge and ring forms and the bare glyphs, at map size and larger.
// Each markup must parse as SVG and draw as an image; the sheet is saved for a look by eye.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launchBrowser } from './lib/harness.mjs';
import { buildDir } from '../lib/ordner.mjs';

let browser;

before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function seiteMitIcons(context) {
  const page = await context.newPage();
  await page.setContent('<!doctype html><html lang="de"><head><meta charset="utf-8"><style>'
    + 'body{margin:12px;font:10px sans-serif;background:#9fb5a8}'
    + '.reihe{display:flex;flex-wrap:wrap;gap:6px;margin-bottom:10px}'
    + '.zelle{display:flex;flex-direction:column;align-items:center;width:96px}'
    + '.zelle span{margin-top:2px;text-align:center;word-break:break-all}'
    + '.glyph{color:#222;background:#fff}'
    + '</style></head><body></body></html>');
  // The script as the build bundled it.
  await page.addScriptTag({ path: path.join(buildDir, 'www/karte-icons.js') });
  return page;
}

// Runs in the page: parses each markup, draws it through an image onto a canvas and reports the
// parse result, the drawn pixels, the white pixels inside the given box (in CSS pixels of the
// symbol) and a checksum of the picture.
const pruefenAlle = (auftraege) => Promise.all(auftraege.map(async ({ markup, box }) => {
  const doc = new DOMParser().parseFromString(markup, 'image/svg+xml');
  const fehler = doc.getElementsByTagName('parsererror').length > 0;
  const root = doc.documentElement;
  const w = Number(root.getAttribute('width') || 24);
  const h = Number(root.getAttribute('height') || 24);
  const img = new Image();
  img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markup);
  await img.decode();
  const d = 2;
  const c = document.createElement('canvas');
  c.width = Math.ceil(w * d); c.height = Math.ceil(h * d);
  const g = c.getContext('2d', { willReadFrequently: true });
  g.drawImage(img, 0, 0, c.width, c.height);
  const px = g.getImageData(0, 0, c.width, c.height).data;
  let deckend = 0; let weissImFeld = 0; let summe = 0;
  const [x0, y0, x1, y1] = (box || [0, 0, w, h]).map((v) => Math.round(v * d));
  for (let y = 0; y < c.height; y++) {
    for (let x = 0; x < c.width; x++) {
      const i = (y * c.width + x) * 4;
      if (px[i + 3] > 0) deckend++;
      summe = (summe * 31 + px[i] + px[i + 3]) >>> 0;
      if (x >= x0 && x < x1 && y >= y0 && y < y1 && px[i] > 230 && px[i + 1] > 230 && px[i + 2] > 230 && px[i + 3] > 230) weissImFeld++;
    }
  }
  return { fehler, ns: root.namespaceURI, name: root.localName, deckend, weissImFeld, summe };
}));

test('contact sheet: every marker, cluster and glyph parses as SVG and draws', async () => {
  const context = await browser.newContext({ deviceScaleFactor: 2 });
  const page = await seiteMitIcons(context);
  const arten = await page.evaluate(() => Object.keys(window.KarteIcons.arten));
  const gruppen = await page.evaluate(() => Object.keys(window.KarteIcons.gruppen));
  assert.equal(arten.length, 39);
  assert.equal(gruppen.length, 6);

  // Markers at two widths; the glyph occupies 10.5 to 25.5 of the 36 units, white there is the drawing.
  const marker = await page.evaluate((liste) => liste.flatMap((a) => [36, 72].map((breite) => ({
    name: `${a} ${breite}`, breite, markup: window.KarteIcons.marker(a, { breite }),
    box: [10.5, 10.5, 25.5, 25.5].map((v) => v * breite / 36),
  }))), arten);
  const glyphen = await page.evaluate((liste) => liste.map((a) => ({
    name: a, markup: window.KarteIcons.glyph(a).replace('<svg ', '<svg width="24" height="24" color="#000" '),
  })), arten);
  const cluster = await page.evaluate((liste) => liste.flatMap((g) => [1, 5, 150, 1500, 12000].map((z) => ({
    name: `${g} ${z}`, markup: window.KarteIcons.cluster(g, z),
  }))), [...gruppen, 'unbekannt']);
  const weitere = await page.evaluate(() => {
    const K = window.KarteIcons;
    return [
      K.etappe(3), K.etappe(12), K.etappe(150), K.kalender('2025-03-07'), K.kalender('2025-12-24'),
      K.marker('stellplatz', { nummer: 7, ring: ['wasser', 'muell', 'strom', 'entsorgung'] }),
      K.marker('workshop', { nummer: 150, ring: ['strom'] }), K.marker('<b>"&', { nummer: '12' }),
    ].map((markup, i) => ({ name: `weitere ${i}`, markup }));
  });

  const alle = [...marker, ...glyphen, ...cluster, ...weitere];
  const ergebnisse = await page.evaluate(pruefenAlle, alle.map(({ markup, box }) => ({ markup, box })));
  alle.forEach((auftrag, i) => {
    const r = ergebnisse[i];
    assert.equal(r.fehler, false, `${auftrag.name}: parse error`);
    assert.deepEqual([r.ns, r.name], ['http://www.w3.org/2000/svg', 'svg'], auftrag.name);
    assert.ok(r.deckend > 20, `${auftrag.name}: nothing drawn`);
  });
  marker.forEach((m, i) => {
    const weiss = ergebnisse[i].weissImFeld;
    assert.ok(weiss > 10 * (m.breite / 36) ** 2, `${m.name}: glyph hardly visible (${weiss} white pixels)`);
  });
  cluster.forEach((c, i) => assert.ok(ergebnisse[marker.length + glyphen.length + i].weissImFeld > 0, `${c.name}: no glyph or count`));
  // No two types share a drawing.
  const summen = glyphen.map((_, i) => ergebnisse[marker.length + i].summe);
  const doppelt = arten.filter((a, i) => summen.indexOf(summen[i]) !== i);
  assert.deepEqual(doppelt, []);

  // The sheet itself, for the eye.
  await page.evaluate((weitereMarkup) => {
    const K = window.KarteIcons;
    const zelle = (markup, text, klasse) => {
      const z = document.createElement('div');
      z.className = 'zelle ' + (klasse || '');
      const img = new Image();
      img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(markup);
      const s = document.createElement('span');
      s.textContent = text;
      z.append(img, s);
      return z;
    };
    const reihe = () => document.body.appendChild(Object.assign(document.createElement('div'), { className: 'reihe' }));
    let r = reihe();
    for (const a of Object.keys(K.arten)) r.append(zelle(K.marker(a), a));
    r = reihe();
    for (const a of Object.keys(K.arten)) r.append(zelle(K.marker(a, { breite: 72 }), a));
    r = reihe();
    for (const g of Object.keys(K.gruppen)) {
      for (const z of [5, 150, 1500]) r.append(zelle(K.cluster(g, z), g + ' ' + z));
    }
    r = reihe();
    for (const g of Object.keys(K.gruppen)) r.append(zelle(K.cluster(g, 12000).replace(/width="46" height="46"/, 'width="92" height="92"'), g));
    r = reihe();
    for (const m of weitereMarkup) r.append(zelle(m.markup, ''));
    r = reihe();
    for (const a of Object.keys(K.arten)) {
      r.append(zelle(K.glyph(a).replace('<svg ', '<svg width="48" height="48" '), a, 'glyph'));
    }
  }, weitere);
  await page.evaluate(() => Promise.all([...document.images].map((i) => i.decode())));
  const datei = path.join(buildDir, 'karte-icons-kontaktbogen.png');
  await page.setViewportSize({ width: 1100, height: 800 });
  await page.screenshot({ path: datei, fullPage: true });
  await context.close();
});

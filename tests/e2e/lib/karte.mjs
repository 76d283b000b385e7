// MapLibre maps drawn in a test page: the asset server's page with the map library loaded, a map
// over the page in a box of the view's size, its errors collected, the drawn frame and its pixels,
// and the screenshot kept in the build folder (test-screens/) for a look by eye.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { bibliothekenGeladen } from './harness.mjs';
import { buildDir } from '../../lib/ordner.mjs';

// Runs in the page: publishes the helpers below as window.qvKarte for the tests' own page code.
function pageHelpers() {
  window.qvKarte = {
    // A map in a fixed box of view.width × view.height over the page (one box per id); returns
    // { map, errors } with the map's error messages collected as they come.
    open(view, options, id) {
      if (id) document.getElementById(id)?.remove();
      const box = document.createElement('div');
      if (id) box.id = id;
      box.style.cssText = `position:fixed;left:0;top:0;width:${view.width}px;height:${view.height}px;z-index:2147483647`;
      document.body.append(box);
      const errors = [];
      const map = new maplibregl.Map({ container: box, preserveDrawingBuffer: true, fadeDuration: 0, ...options });
      map.on('error', (e) => errors.push(String(e.error?.message || e.error || e)));
      return { map, errors };
    },
    // Resolves once the map is idle and its last frame is on screen (it can land just after idle).
    async drawn(map) {
      await new Promise((resolve) => map.once('idle', resolve));
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    },
    // The canvas as ImageData (RGBA bytes, width, height).
    pixels(map) {
      const canvas = map.getCanvas();
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const ctx = copy.getContext('2d');
      ctx.drawImage(canvas, 0, 0);
      return ctx.getImageData(0, 0, copy.width, copy.height);
    },
  };
}

// Opens the asset server's page in `page` with the map scripts loaded and window.qvKarte in place.
export async function openMapPage(page, server) {
  await page.goto(server.url('/index.html'));
  await bibliothekenGeladen(page);
  await page.evaluate(pageHelpers);
}

// Saves a screenshot of the page as test-screens/<name>.png in the build folder.
export async function keepScreen(page, name) {
  const dir = path.join(buildDir, 'test-screens');
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, `${name}.png`) });
}

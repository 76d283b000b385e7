// The link-click script the shell places into every page, in Chromium: which clicks it hands
// to the shell and which it leaves to the browser (and so to the navigation and new-window rules).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startAssetServer } from './lib/harness.mjs';
import { mitLinkKanal } from './lib/mitglied.mjs';

let browser, server;
before(async () => {
  [browser, server] = await Promise.all([launchBrowser(), startAssetServer()]);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const link = (attrs, text = 'Link') => `<a id="l" ${attrs} style="display:block;height:40px">${text}</a>`;

const cases = [
  { name: 'https with target _blank', html: link('href="https://example.com/a?b=1" target="_blank"'), handed: 'https://example.com/a?b=1' },
  { name: 'mailto with target _blank', html: link('href="mailto:info@example.com" target="_blank"'), handed: 'mailto:info@example.com' },
  { name: 'tel with target _blank', html: link('href="tel:+4930123" target="_blank"'), handed: 'tel:+4930123' },
  { name: 'relative address resolved', html: link('href="/impressum/" target="_blank"'), handed: (o) => `${o}/impressum/` },
  { name: 'Ctrl-click without target', html: link('href="https://example.com/c"'), click: { modifiers: ['Control'] }, handed: 'https://example.com/c' },
  { name: 'Shift-click without target', html: link('href="https://example.com/s"'), click: { modifiers: ['Shift'] }, handed: 'https://example.com/s' },
  { name: 'target from the first base element carrying one', html: '<base href="/"><base target="_blank">' + link('href="https://example.com/b"'), handed: 'https://example.com/b' },
  { name: 'own target wins over the base target', html: '<base target="_blank">' + link('href="https://example.com/x" target="rahmen"'), handed: null },
  { name: 'click on an element inside the link', html: link('href="https://example.com/i" target="_blank"', '<span id="innen">Innen</span>'), selector: '#innen', handed: 'https://example.com/i' },
  { name: 'link inside a shadow root', html: '<div id="host"></div>', shadow: true, selector: '#host', handed: 'https://example.com/shadow' },
  { name: 'geo is left to the new-window rule', html: link('href="geo:52.5,13.4" target="_blank"'), handed: null },
  { name: 'javascript address', html: link('href="javascript:void 0" target="_blank"'), handed: null },
  { name: 'plain link without target', html: link('href="#unten"'), handed: null },
  { name: 'middle button', html: link('href="https://example.com/m" target="_blank"'), click: { button: 'middle' }, handed: null },
  { name: 'Alt held', html: link('href="https://example.com/alt" target="_blank"'), click: { modifiers: ['Alt'] }, handed: null },
  { name: 'Meta held', html: link('href="https://example.com/meta" target="_blank"'), click: { modifiers: ['Meta'] }, handed: null },
  { name: 'page cancelled the click itself', html: link('href="https://example.com/p" target="_blank"'), cancel: true, handed: null },
  { name: 'anchor without href', html: link('target="_blank"'), handed: null },
];

test('link clicks handed to the shell', async () => {
  const context = await browser.newContext();
  await mitLinkKanal(context);
  const page = await context.newPage();
  // Links the script leaves alone may open pop-ups or leave the page: keep everything local.
  context.on('page', (p) => p.close().catch(() => {}));
  await context.route(/^https?:\/\/(?!quarvel\.localhost)/, (r) => r.abort());

  await page.goto(server.url('/index.html'));
  for (const c of cases) {
    await page.evaluate(({ html, shadow, cancel }) => {
      window.__handed.length = 0;
      document.head.querySelectorAll('base').forEach((b) => b.remove());
      document.body.innerHTML = html;  // test-owned fixed markup
      if (shadow) {
        const root = document.getElementById('host').attachShadow({ mode: 'open' });
        root.innerHTML = '<a href="https://example.com/shadow" target="_blank" style="display:block;height:40px">S</a>';
      }
      if (cancel) document.getElementById('l').addEventListener('click', (e) => e.preventDefault());
    }, { html: c.html, shadow: c.shadow, cancel: c.cancel });
    await page.click(c.selector || '#l', c.click || {});
    const handed = await page.evaluate(() => window.__handed);
    const expected = typeof c.handed === 'function' ? c.handed(server.origin) : c.handed;
    assert.deepEqual(handed, expected ? [expected] : [], c.name);
  }
  await context.close();
});

// The screenshot problem report in Chromium against the demo community server: the window event
// "qv-screenshot" shows the card to active testers only, once however often it comes, and everyone
// else a short hint that the picture was saved; the report
// is a form upload with its header, the stored token and its fields in order; a failure keeps the
// text for another try, and the card goes 1.5 s after the thanks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { KONFIG } from '../lib/konfig.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, P, anfragen } from '../lib/sitzung.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { erledigt, oeffneMitUhr } from './lib/tester.mjs';

const suite = browserSuite();
const demo = demoServerSuite();

const BERICHT = '/wp-json/tarnholm-knowledge-webapp/v1/problem-report';
const FELDER = (text) => [['art', 'fehler'], ['text', text], ['app_ver', KONFIG.VERSION], ['shell_ver', KONFIG.VERSION],
  ['model', KONFIG.PLATTFORM], ['seite', KONFIG.PLATTFORM.toLowerCase() + '-app']];

const screenshot = (page, mal = 1) => page.evaluate((mal) => {
  for (let i = 0; i < mal; i += 1) window.dispatchEvent(new Event('qv-screenshot'));
}, mal);
const karten = (page) => page.locator('#qv-shot').count();
const HINWEIS = '#qv-shot-hinweis';
const hinweise = (page) => page.locator(HINWEIS).allTextContents();
const zeile = (page) => page.locator('#qv-shot > div.klein').last();
const melden = (page) => page.locator('#qv-shot').getByRole('button', { name: 'Problem melden' });

async function mitKarte(o) {
  const page = await oeffneMitUhr(suite, demo, o);
  const konsole = beobachten(page);
  await screenshot(page);
  await page.locator('#qv-shot').waitFor();
  return { page, konsole };
}

test('signed out: the event sends nothing and shows only the hint', async () => {
  await mitSpeicher(suite.context, {});
  const page = await suite.context.newPage();
  await page.goto(suite.server.url('/'));
  await page.locator('#ansicht .seite').waitFor();
  await screenshot(page, 2);
  // The page answers a marker request after any request the event might have started.
  await page.evaluate((u) => fetch(u).catch(() => {}), demo.origin + P + 'markierung');
  await demo.waitForLog((log) => log.some((a) => a.path === P + 'markierung'), 'the marker');
  assert.deepEqual((await anfragen(demo)).filter((a) => a.path === P + 'me/tester' || a.path === BERICHT), []);
  assert.equal(await karten(page), 0);
  assert.deepEqual(await hinweise(page), ['Bildschirmfoto gespeichert.'], 'one hint for two events');
});

for (const { name, vorher, regel } of [
  { name: 'a member on the waiting list', vorher: () => demo.tester(DEMO_KONTO.email, 'warte') },
  { name: 'a member who is no tester' },
  { name: 'a failed tester check', vorher: () => demo.tester(DEMO_KONTO.email, 'aktiv'), regel: { status: 500 } },
]) {
  test(`${name}: no card, the hint for 2.5 s`, async () => {
    await vorher?.();
    if (regel) await demo.rule({ method: 'GET', path: P + 'me/tester', ...regel });
    const page = await oeffneMitUhr(suite, demo, { konto: DEMO_KONTO, tab: 'handbuch' });
    const konsole = beobachten(page);
    await screenshot(page);
    await erledigt(page, 'me/tester');
    assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'me/tester').length, 1);
    assert.equal(await karten(page), 0);
    await page.locator(HINWEIS).waitFor();
    const hinweis = await page.evaluate((h) => {
      const e = document.querySelector(h);
      return { eltern: e.parentElement === document.body, text: e.textContent, kinder: e.children.length, rolle: e.getAttribute('role') };
    }, HINWEIS);
    assert.deepEqual(hinweis, { eltern: true, text: 'Bildschirmfoto gespeichert.', kinder: 0, rolle: 'status' });
    await page.clock.runFor(2400);
    assert.deepEqual(await hinweise(page), ['Bildschirmfoto gespeichert.']);
    await page.clock.runFor(200);
    assert.deepEqual(await hinweise(page), []);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('two events in quick succession show one card, in the body', async () => {
  const page = await oeffneMitUhr(suite, demo, { tab: 'handbuch' });
  await screenshot(page, 2);
  await page.locator('#qv-shot').waitFor();
  await erledigt(page, 'me/tester');
  assert.equal(await karten(page), 1);
  assert.deepEqual(await hinweise(page), [], 'the card says it all');
  const bild = await page.evaluate(() => {
    const k = document.getElementById('qv-shot');
    return {
      eltern: k.parentElement === document.body,
      klasse: k.className,
      kinder: [...k.children].map((n) => [n.tagName.toLowerCase() + (n.className ? '.' + n.className.replace(/ /g, '.') : ''),
        n.textContent, n.getAttribute('placeholder'), n.getAttribute('rows')]),
    };
  });
  assert.deepEqual(bild, {
    eltern: true,
    klasse: 'shot',
    kinder: [
      ['b', 'Bildschirmfoto gemacht', null, null],
      ['div.klein', 'Etwas aufgefallen? Dann melde es uns kurz.', null, null],
      ['textarea', '', 'Was ist dir aufgefallen? (optional)', '3'],
      ['button.knopf', 'Problem melden', null, null],
      ['button.knopf.zweit', 'Nicht jetzt', null, null],
      ['div.klein', '', null, null],
    ],
  });
  // It stays over a tab change.
  await page.locator('#leiste button[data-tab="konto"]').click();
  await page.locator('#ansicht h1', { hasText: 'Konto' }).waitFor();
  assert.equal(await karten(page), 1);
  await page.locator('#qv-shot').getByRole('button', { name: 'Nicht jetzt' }).click();
  assert.equal(await karten(page), 0);
});

for (const { name, getippt, text } of [
  { name: 'an empty text', getippt: '', text: 'Screenshot gemacht, ohne Text' },
  { name: 'a blank text', getippt: '  \n\t ', text: 'Screenshot gemacht, ohne Text' },
  { name: 'a sentence with spaces and markup', getippt: '  Die <b>Karte</b> springt.\n', text: 'Die <b>Karte</b> springt.' },
]) {
  test(`sending ${name}: header, token and fields in order; thanks; the card goes 1.5 s later`, async () => {
    const { page, konsole } = await mitKarte();
    await page.locator('#qv-shot textarea').fill(getippt);
    await melden(page).click();
    await page.locator('#qv-shot', { hasText: 'Danke, ist angekommen.' }).waitFor();
    const [bericht] = await demo.problemberichte();
    assert.deepEqual(bericht.felder.map((f) => [f.name, f.wert]), FELDER(text));
    const [anfrage] = (await anfragen(demo)).filter((a) => a.path === BERICHT);
    const tok = await page.evaluate(() => JSON.parse(localStorage.getItem('qv_tok')).a);
    assert.equal(anfrage.headers['x-tkw-problem'], '1');
    assert.equal(anfrage.headers.authorization, 'Bearer ' + tok);
    assert.match(anfrage.headers['content-type'], /^multipart\/form-data; boundary=/);
    assert.notEqual(anfrage.headers.accept, 'application/json');
    await page.clock.runFor(1499);
    assert.equal(await karten(page), 1);
    await page.clock.runFor(1);
    assert.equal(await karten(page), 0);
    // A new screenshot shows the card again.
    await screenshot(page);
    await page.locator('#qv-shot').waitFor();
    assert.equal(await page.locator('#qv-shot textarea').inputValue(), '');
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

for (const { name, regel } of [
  { name: 'the server refuses', regel: { status: 401, body: { code: 'tkw_token_ungueltig', message: 'x' } } },
  { name: 'a server error', regel: { status: 500 } },
  { name: 'no network', regel: { drop: true } },
]) {
  test(`${name}: the failure line, the text kept, the button usable again`, async () => {
    const { page } = await mitKarte();
    await demo.rule({ method: 'POST', path: BERICHT, ...regel });
    await page.locator('#qv-shot textarea').fill('Ton fehlt');
    await melden(page).click();
    await page.locator('#qv-shot', { hasText: 'Konnte nicht gesendet werden. Bitte später noch einmal.' }).waitFor();
    assert.equal(await page.locator('#qv-shot textarea').inputValue(), 'Ton fehlt');
    assert.equal(await melden(page).isEnabled(), true);
    // No renewal and no repeat after a 401: one request only.
    assert.equal((await anfragen(demo)).filter((a) => a.path === BERICHT || a.path === P + 'auth/refresh').length, 1);
    await page.clock.runFor(5000);
    assert.equal(await karten(page), 1);
    await melden(page).click();
    await page.locator('#qv-shot', { hasText: 'Danke, ist angekommen.' }).waitFor();
    assert.deepEqual((await demo.problemberichte()).map((b) => b.felder[1].wert), ['Ton fehlt']);
  });
}

test('while sending, the button is disabled and the line says so', async () => {
  const { page } = await mitKarte();
  await demo.rule({ method: 'POST', path: BERICHT, hang: true });
  await melden(page).click();
  await page.locator('#qv-shot', { hasText: 'Wird gesendet …' }).waitFor();
  assert.equal(await melden(page).isDisabled(), true);
});

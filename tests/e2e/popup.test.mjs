// Server pop-ups in Chromium against the demo community server, with the page's clock standing
// still until the test moves it: the schedule (8 s after start, 4 s after the page comes back,
// every 30 minutes; the throttle, silence after 403, the one quick retry), no poll while hidden,
// while a card is open or during a trip, each kind of card with its buttons and what they send,
// the target routing, a card over a tab change, and records that are not what the app expects.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, P, anfragen } from '../lib/sitzung.mjs';
import { appInnen } from './lib/innen.mjs';
import { abrufe, erledigt, oeffneMitUhr, sichtbar } from './lib/tester.mjs';

const suite = browserSuite();
const demo = demoServerSuite();

const MIN = 60_000;
const POPUP = P + 'popup';
const ANTWORT = P + 'popup/antwort';
const INNEN = await appInnen(['serverpopups.js', 'einstellungen.js']);

const TEXTE = {
  los: 'Los', spaeter: 'Später', nicht: 'Nein danke', klappt: 'Klappt alles?', satz: 'Ein Satz dazu?',
  hoch: 'Gut', runter: 'Schlecht', danke: 'Danke!', ok: 'Verstanden', fehler: 'Nicht gespeichert.',
};

// Pop-ups due from now on, in this order, with the label set above; nothing else in the queue.
const planen = (...popups) => demo.popups({ popups: popups.map((popup) => ({ popup })), texte: TEXTE });

async function oeffne(o = {}) {
  await demo.tagsueber();
  const page = await oeffneMitUhr(suite, demo, o);
  const konsole = beobachten(page);
  return { page, konsole };
}

const polls = (page) => abrufe(page, POPUP);
// Runs the page's clock and lets the page deal with any poll this started.
async function laufen(page, ms) {
  await page.clock.runFor(ms);
  await erledigt(page, POPUP);
}

// The open card as lines: each child as tag.classes and text; the button row as its buttons.
function karte(page) {
  return page.evaluate(() => {
    const art = (n) => n.tagName.toLowerCase() + [...n.classList].map((k) => '.' + k).join('');
    const k = document.querySelector('.qv-tp > .qv-tp-k');
    if (!k) return null;
    return [...k.children].map((n) => {
      if (n.classList.contains('qv-tp-z')) return [...n.children].map((b) => `${art(b)}[${b.type}] ${b.textContent}`);
      if (n.tagName === 'TEXTAREA') return `${art(n)} rows=${n.rows} max=${n.maxLength} hint=${n.placeholder} name=${n.getAttribute('aria-label')}`;
      if (n.getAttribute('role')) return `${art(n)}[${n.getAttribute('role')}] ${n.textContent}`;
      if (n.tagName === 'BUTTON') return `${art(n)}[${n.type}] ${n.textContent}`;
      return `${art(n)} ${n.textContent}`;
    });
  });
}

const gesendet = async () => (await anfragen(demo)).filter((a) => a.path === ANTWORT).map((a) => JSON.parse(a.body));
const offen = (page) => page.locator('.qv-tp').count();
const knopf = (page, name) => page.locator('.qv-tp').getByRole('button', { name, exact: true });

// ---- Schedule ----------------------------------------------------------------------------------

test('the seeded task appears 8 s after start, over everything, as plain text with its buttons', async () => {
  const { page, konsole } = await oeffne();
  await laufen(page, 7999);
  assert.equal(await polls(page), 0);
  await laufen(page, 1);
  assert.equal(await polls(page), 1);
  await page.locator('.qv-tp').waitFor();
  assert.deepEqual(await karte(page), [
    'div.qv-tp-g Hallo Betatester!',
    'b.qv-tp-t Neue Aufgabe: Fehlersuche ausprobieren',
    'div.qv-tp-x Such in der Fehlersuche einen Fehler für dein Fahrzeug heraus und prüf, ob die Ursachen verständlich sind. Das dauert etwa fünf Minuten.',
    ["button.qv-tp-pri[button] Los geht's", 'button.qv-tp-sec[button] Später', 'button.qv-tp-sec[button] Nein danke'],
    'button.qv-tp-sec.qv-tp-wid[button] Keine Aufgaben mehr schicken',
  ]);
  const huelle = await page.evaluate(() => {
    const h = document.querySelector('.qv-tp');
    return { letztes: document.body.lastElementChild === h, role: h.getAttribute('role'), modal: h.getAttribute('aria-modal'), name: h.getAttribute('aria-label') };
  });
  assert.deepEqual(huelle, { letztes: true, role: 'dialog', modal: 'true', name: 'Neue Aufgabe: Fehlersuche ausprobieren' });
  // The backdrop covers the tab bar: a click there reaches the pop-up, not the tab.
  const oben = await page.evaluate(() => {
    const r = document.querySelector('#leiste button[data-tab="handbuch"]').getBoundingClientRect();
    return Boolean(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2).closest('.qv-tp'));
  });
  assert.equal(oben, true);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('the 30-minute interval finds only 29:52 since the poll at 8 s and asks at 60 minutes', async () => {
  await demo.tagsueber();
  await planen();
  const { page } = await oeffne();
  await laufen(page, 8000);
  assert.equal(await polls(page), 1);
  await laufen(page, 30 * MIN - 8000);
  assert.equal(await polls(page), 1);
  await laufen(page, 30 * MIN - 1);
  assert.equal(await polls(page), 1);
  await laufen(page, 1);
  assert.equal(await polls(page), 2);
  assert.equal((await anfragen(demo)).filter((a) => a.path === POPUP).length, 2);
});

for (const { weg, fragt } of [{ weg: 31 * MIN, fragt: true }, { weg: 10 * MIN, fragt: false }]) {
  test(`returning to the page after ${weg / MIN} minutes ${fragt ? 'polls 4 s later' : 'does not poll'}`, async () => {
    await planen();
    const { page } = await oeffne();
    await laufen(page, 8000);
    await sichtbar(page, false);
    await laufen(page, weg);
    assert.equal(await polls(page), 1, 'no poll while hidden, also not the interval at 30 minutes');
    await sichtbar(page, true);
    await laufen(page, 3999);
    assert.equal(await polls(page), 1);
    await laufen(page, 1);
    assert.equal(await polls(page), fragt ? 2 : 1);
  });
}

test('a poll answered 403 is followed by no request for 30 minutes', async () => {
  const { page } = await oeffne({ konto: DEMO_KONTO });
  await laufen(page, 8000);
  const [erste] = (await anfragen(demo)).filter((a) => a.path === POPUP);
  assert.ok(erste);
  await laufen(page, 20_000);
  await sichtbar(page, false);
  await sichtbar(page, true);
  await laufen(page, 4000);
  await laufen(page, 30 * MIN - 32_000 - 1);
  assert.equal(await polls(page), 1, 'no retry, no poll on return, none at 30 minutes');
  await laufen(page, 30 * MIN + 1);
  assert.equal(await polls(page), 2);
  assert.equal(await offen(page), 0);
});

test('the first failed poll is repeated once after 20 s; later failures lift the throttle instead', async () => {
  await planen({ id: 'm', art: 'nachricht', titel: 'Hallo', text: 'Da bin ich.' });
  // An answer that is not JSON, then a server error, then none at all.
  await demo.rule([
    { method: 'GET', path: POPUP, status: 200, body: '<html>Wartung</html>', content_type: 'text/html' },
    { method: 'GET', path: POPUP, status: 500 },
    { method: 'GET', path: POPUP, drop: true },
  ]);
  const { page } = await oeffne();
  await laufen(page, 8000);
  await laufen(page, 19_999);
  assert.equal(await polls(page), 1);
  await laufen(page, 1);
  assert.equal(await polls(page), 2, 'the quick retry');
  await laufen(page, 5 * MIN);
  assert.equal(await polls(page), 2, 'the quick retry is used up');
  // The throttle is lifted: coming back asks at once (4 s later), not after 30 minutes.
  await sichtbar(page, false);
  await sichtbar(page, true);
  await laufen(page, 4000);
  assert.equal(await polls(page), 3);
  await laufen(page, 20_000);
  assert.equal(await polls(page), 3, 'no second quick retry in the page\'s life');
  await sichtbar(page, false);
  await sichtbar(page, true);
  await laufen(page, 4000);
  assert.equal(await polls(page), 4);
  await page.locator('.qv-tp', { hasText: 'Da bin ich.' }).waitFor();
});

test('no poll while a card is open; the next one after it was closed and 30 minutes have passed', async () => {
  await planen({ id: 'm1', art: 'nachricht', titel: 'Eins', text: 'a' }, { id: 'm2', art: 'nachricht', titel: 'Zwei', text: 'b' });
  const { page } = await oeffne();
  await laufen(page, 8000);
  await page.locator('.qv-tp', { hasText: 'Eins' }).waitFor();
  await laufen(page, 31 * MIN);
  await sichtbar(page, false);
  await sichtbar(page, true);
  await laufen(page, 4000);
  assert.equal(await polls(page), 1);
  await knopf(page, 'Verstanden').click();
  assert.equal(await offen(page), 0);
  await sichtbar(page, false);
  await sichtbar(page, true);
  await laufen(page, 4000);
  assert.equal(await polls(page), 2);
  await page.locator('.qv-tp', { hasText: 'Zwei' }).waitFor();
});

test('no poll during a trip; a card that arrives after the trip started is not shown', async () => {
  await planen({ id: 'm', art: 'nachricht', titel: 'Hallo', text: 'x' });
  const fahrt = (ctx) => ctx.addInitScript(() => {
    window.__fahrt = true;
    // Stands in for the guidance script, which would publish its own QvNav over a plain property.
    Object.defineProperty(window, 'QvNav', { configurable: true, get: () => ({ laeuft: () => window.__fahrt }), set() {} });
  });
  const { page } = await oeffne({ vorher: fahrt });
  await laufen(page, 8000);
  assert.equal(await polls(page), 0);
  // The trip ends; popLetzte was left alone, so coming back asks at once.
  await page.evaluate(() => { window.__fahrt = false; });
  await sichtbar(page, false);
  await sichtbar(page, true);
  // The answer is held back while a trip starts.
  await demo.rule({ method: 'GET', path: POPUP, delay_ms: 1500 });
  await page.clock.runFor(4000);
  await page.evaluate(() => { window.__fahrt = true; });
  await erledigt(page, POPUP);
  assert.equal(await polls(page), 1);
  assert.equal(await offen(page), 0);
});

test('guidance that cannot answer counts as not running', async () => {
  await planen({ id: 'm', art: 'nachricht', titel: 'Hallo', text: 'x' });
  const kaputt = (ctx) => ctx.addInitScript(() => {
    const nav = { laeuft: () => { throw new Error('noch nicht bereit'); } };
    Object.defineProperty(window, 'QvNav', { configurable: true, get: () => nav, set() {} });
  });
  const { page } = await oeffne({ vorher: kaputt });
  await laufen(page, 8000);
  await page.locator('.qv-tp', { hasText: 'Hallo' }).waitFor();
});

// ---- The cards and their answers ---------------------------------------------------------------

const AUFGABE = { id: 'a1', art: 'aufgabe', gruss: 'Hallo!', titel: 'Aufgabe', text: 'Bitte testen.', ziel: '/tarnholm/handbuch/fehler/42', widerruf: 'Keine mehr' };
const FEEDBACK = { id: 'f1', art: 'feedback', titel: 'Wie war die Route?' };
const EINWILLIGUNG = { id: 'e1', art: 'einwilligung', titel: 'Treffen?', text: 'Dürfen wir?', ja: 'Ja, gern', nein: 'Lieber nicht' };
const NACHRICHT = { id: 'n1', art: 'hinweis', titel: 'Neu', text: 'Version 2 ist da.' };

// The app with the card for `popup` open; `geplant` false hands the record over through a rule
// instead of the server's queue (for records the queue would refuse).
async function mitKarte(popup, { geplant = true, ...o } = {}) {
  if (geplant) await planen(popup);
  else await demo.rule({ method: 'GET', path: POPUP, status: 200, body: { popup, texte: TEXTE } });
  const r = await oeffne(o);
  await laufen(r.page, 8000);
  await r.page.locator('.qv-tp').waitFor();
  return r;
}

const KNOEPFE = [
  { name: 'task: accept waits for the answer, then goes to the target', popup: AUFGABE, knopf: 'Los', aktion: 'los', tab: 'handbuch' },
  { name: 'task: later closes at once', popup: AUFGABE, knopf: 'Später', aktion: 'spaeter', sofort: true },
  { name: 'task: no thanks closes at once', popup: AUFGABE, knopf: 'Nein danke', aktion: 'nicht', sofort: true },
  { name: 'task: withdraw closes once answered', popup: AUFGABE, knopf: 'Keine mehr', aktion: 'widerruf' },
  { name: 'message: ok closes at once', popup: NACHRICHT, knopf: 'Verstanden', aktion: 'ok', sofort: true },
  { name: 'consent: ja closes on ok', popup: EINWILLIGUNG, knopf: 'Ja, gern', aktion: 'ja' },
  { name: 'consent: nein closes on ok', popup: EINWILLIGUNG, knopf: 'Lieber nicht', aktion: 'nein' },
];

for (const f of KNOEPFE) {
  test(`card: ${f.name}`, async () => {
    const { page, konsole } = await mitKarte(f.popup);
    // Answers that close at once do not wait: the server holds this one back for good.
    if (f.sofort) await demo.rule({ method: 'POST', path: ANTWORT, hang: true });
    await knopf(page, f.knopf).click();
    if (f.sofort) assert.equal(await offen(page), 0);
    await page.locator('.qv-tp').waitFor({ state: 'detached' });
    await demo.waitForLog((log) => log.some((a) => a.method === 'POST' && a.path === ANTWORT), 'the answer');
    assert.deepEqual(await gesendet(), [{ id: f.popup.id, art: f.popup.art, aktion: f.aktion }]);
    const tab = await page.evaluate(() => document.querySelector('#leiste .an').dataset.tab);
    assert.equal(tab, f.tab ?? 'konto');
    if (f.tab) await page.locator('#ansicht h1', { hasText: 'Fehlersuche' }).waitFor();
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

test('card: a task whose answer fails closes without going anywhere', async () => {
  await demo.rule({ method: 'POST', path: ANTWORT, status: 500 });
  const { page } = await mitKarte(AUFGABE);
  await knopf(page, 'Los').click();
  await page.locator('.qv-tp').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.querySelector('#leiste .an').dataset.tab), 'konto');
});

test('card: consent as built; a click beside it does not close it, Escape does and sends nothing', async () => {
  const { page } = await mitKarte(EINWILLIGUNG);
  assert.deepEqual(await karte(page), [
    'b.qv-tp-t Treffen?', 'div.qv-tp-x Dürfen wir?', 'div.qv-tp-x.qv-tp-f[status] ',
    ['button.qv-tp-pri[button] Ja, gern', 'button.qv-tp-sec[button] Lieber nicht'],
  ]);
  await page.mouse.click(5, 5);
  assert.equal(await offen(page), 1);
  await page.keyboard.press('Escape');
  assert.equal(await offen(page), 0);
  assert.deepEqual(await gesendet(), []);
});

// Escape leaves every kind of card, at rest, while its answer is under way and after the answer
// failed; it sends nothing of its own, as "later" would not, and the app behind works again.
const ESCAPE = [
  { name: 'a task at rest', popup: AUFGABE },
  { name: 'a message at rest', popup: NACHRICHT },
  { name: 'a feedback card at rest', popup: FEEDBACK },
  { name: 'a task while accepting is under way (it then goes nowhere)', popup: AUFGABE, knopf: 'Los', regel: { hang: true } },
  { name: 'a task while withdrawing is under way', popup: AUFGABE, knopf: 'Keine mehr', regel: { hang: true } },
  { name: 'a feedback card while its answer is under way', popup: FEEDBACK, knopf: 'Gut', regel: { hang: true } },
  { name: 'a consent card while its answer is under way', popup: EINWILLIGUNG, knopf: 'Ja, gern', regel: { hang: true } },
  { name: 'a consent card after its answer failed', popup: EINWILLIGUNG, knopf: 'Lieber nicht', regel: { status: 500 }, gescheitert: true },
];

for (const f of ESCAPE) {
  test(`escape closes ${f.name}`, async () => {
    const { page } = await mitKarte(f.popup);
    if (f.knopf) {
      await demo.rule({ method: 'POST', path: ANTWORT, ...f.regel });
      await knopf(page, f.knopf).click();
      await demo.waitForLog((log) => log.some((a) => a.path === ANTWORT), 'the answer');
      if (f.gescheitert) await page.locator('.qv-tp-f', { hasText: TEXTE.fehler }).waitFor();
      // Sending once: the buttons are disabled while the answer is under way.
      else assert.equal(await knopf(page, f.knopf).isDisabled(), true);
    }
    await page.keyboard.press('Escape');
    assert.equal(await offen(page), 0);
    assert.equal((await gesendet()).length, f.knopf ? 1 : 0);
    assert.equal(await page.evaluate(() => document.getElementById('app').inert), false);
    await page.locator('#leiste button[data-tab="handbuch"]').click();
    await page.locator('#ansicht h1', { hasText: 'Fehlersuche' }).waitFor();
  });
}

test('the card takes the keyboard: focus inside, Tab goes round its buttons, the frame behind is inert', async () => {
  const { page } = await mitKarte(AUFGABE);
  const fokus = () => page.evaluate(() => (document.activeElement.closest('.qv-tp-k') ? document.activeElement.textContent : null));
  assert.equal(await fokus(), 'Los');
  const reihum = [];
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press('Tab');
    reihum.push(await fokus());
  }
  assert.deepEqual(reihum, ['Später', 'Nein danke', 'Keine mehr', 'Los', 'Später']);
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await fokus(), 'Keine mehr');
  assert.equal(await page.evaluate(() => document.getElementById('app').inert), true);
  // The card's texts can be selected and copied; its buttons cannot.
  const wahl = await page.evaluate(() => ['.qv-tp-t', '.qv-tp-x', '.qv-tp-z button'].map((k) => getComputedStyle(document.querySelector(k)).userSelect));
  assert.deepEqual(wahl, ['text', 'text', 'none']);
  // Enter on the focused button is a click: "Später" closes.
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await fokus(), 'Später');
  await page.keyboard.press('Enter');
  assert.equal(await offen(page), 0);
});

test('feedback: the sentence is sent as typed, at most 300 characters, then thanks and closed 1.6 s later', async () => {
  const { page } = await mitKarte(FEEDBACK);
  assert.deepEqual(await karte(page), [
    'b.qv-tp-t Klappt alles?', 'div.qv-tp-x Wie war die Route?',
    'textarea.qv-tp-satz rows=2 max=300 hint=Ein Satz dazu? name=Ein Satz dazu?', 'div.qv-tp-x.qv-tp-f[status] ',
    ['button.qv-tp-pri[button] Gut', 'button.qv-tp-sec[button] Schlecht', 'button.qv-tp-sec[button] Später'],
  ]);
  const satz = '  Die Ansage kam <zu> spät & leise. ' + 'x'.repeat(300);
  await page.locator('.qv-tp-satz').pressSequentially(satz);
  assert.equal((await page.locator('.qv-tp-satz').inputValue()).length, 300);
  await knopf(page, 'Schlecht').click();
  await page.locator('.qv-tp-k', { hasText: 'Danke!' }).waitFor();
  assert.deepEqual(await karte(page), ['div.qv-tp-x Danke!']);
  assert.deepEqual(await gesendet(), [{ id: 'f1', art: 'feedback', aktion: 'runter', satz: satz.slice(0, 300) }]);
  await page.clock.runFor(1599);
  assert.equal(await offen(page), 1);
  await page.clock.runFor(1);
  assert.equal(await offen(page), 0);
});

for (const { name, regel } of [
  { name: 'ok false', regel: { status: 200, body: { ok: false } } },
  { name: 'a server error', regel: { status: 500 } },
  { name: 'no network', regel: { drop: true } },
]) {
  test(`feedback and consent: ${name} shows the failure line and keeps the card and the text`, async () => {
    const { page } = await mitKarte(FEEDBACK);
    await demo.rule({ method: 'POST', path: ANTWORT, ...regel });
    await page.locator('.qv-tp-satz').fill('Alles gut.');
    await knopf(page, 'Gut').click();
    await page.locator('.qv-tp-f', { hasText: 'Nicht gespeichert.' }).waitFor();
    assert.equal(await page.locator('.qv-tp-satz').inputValue(), 'Alles gut.');
    // Another try works and empties the line first.
    await knopf(page, 'Gut').click();
    await page.locator('.qv-tp-k', { hasText: 'Danke!' }).waitFor();
    assert.deepEqual((await gesendet()).map((b) => b.satz), ['Alles gut.', 'Alles gut.']);
  });
}

test('feedback: later closes and sends nothing', async () => {
  const { page } = await mitKarte(FEEDBACK);
  await knopf(page, 'Später').click();
  assert.equal(await offen(page), 0);
  assert.deepEqual(await gesendet(), []);
});

test('consent: ok false keeps the card until an answer is saved', async () => {
  await demo.rule({ method: 'POST', path: ANTWORT, status: 200, body: { ok: 'ja' } });
  const { page } = await mitKarte(EINWILLIGUNG);
  await knopf(page, 'Lieber nicht').click();
  await page.locator('.qv-tp-f', { hasText: 'Nicht gespeichert.' }).waitFor();
  await knopf(page, 'Lieber nicht').click();
  await page.locator('.qv-tp').waitFor({ state: 'detached' });
});

test('a card stays open over a tab change, with what was typed', async () => {
  const { page } = await mitKarte(FEEDBACK);
  await page.locator('.qv-tp-satz').fill('halb getippt');
  await page.evaluate(() => document.querySelector('#leiste button[data-tab="handbuch"]').click());
  await page.locator('#ansicht h1', { hasText: 'Fehlersuche' }).waitFor();
  assert.equal(await offen(page), 1);
  assert.equal(await page.locator('.qv-tp-satz').inputValue(), 'halb getippt');
});

test('target routing by prefix', async () => {
  const { page } = await oeffne({ tab: 'konto' });
  await page.evaluate(INNEN);
  const faelle = [
    ['/tarnholm/konto', 'konto'], ['/tarnholm/konto/daten', 'konto'],
    ['/tarnholm/handbuch', 'handbuch'], ['/tarnholm/handbuch/fehler/42/ursachen', 'handbuch'], ['/tarnholm/wissen/artikel', 'handbuch'],
    ['/tarnholm/', 'karte'], ['/tarnholm/karte?x=1', 'karte'], ['/tarnholm/irgendwo', 'karte'],
    ['/tarnholm', null], ['tarnholm/konto', null], ['https://example.test/tarnholm/konto', null], ['javascript:alert(1)', null],
    ['', null], [undefined, null], [42, null], [{}, null],
  ];
  for (const [ziel, tab] of faelle) {
    const neu = await page.evaluate((ziel) => {
      localStorage.setItem('qv_tab', '"vorher"');
      window.qvInnen.popZiel(ziel);
      return JSON.parse(localStorage.getItem('qv_tab'));
    }, ziel);
    assert.equal(neu, tab ?? 'vorher', String(ziel));
  }
});

// ---- What the server may send ------------------------------------------------------------------

const MARKUP = '<img src=x onerror="window.__boese=1"><b>fett</b>';

test('records that are not what the app expects show what they can, as plain text', async () => {
  const lang = 'Lang '.repeat(4000);
  const faelle = [
    { name: 'unknown kind as a message', popup: { id: 'u', art: 'umfrage', titel: 'Umfrage', text: 'Text', ja: 'x' },
      zeilen: ['b.qv-tp-t Umfrage', 'div.qv-tp-x Text', ['button.qv-tp-pri[button] Verstanden']] },
    { name: 'no kind, no fields', popup: { id: 'leer' },
      zeilen: ['b.qv-tp-t ', 'div.qv-tp-x ', ['button.qv-tp-pri[button] Verstanden']] },
    { name: 'markup in every text', popup: { id: 'm', art: 'aufgabe', gruss: MARKUP, titel: MARKUP, text: MARKUP, widerruf: MARKUP, ziel: MARKUP },
      zeilen: [`div.qv-tp-g ${MARKUP}`, `b.qv-tp-t ${MARKUP}`, `div.qv-tp-x ${MARKUP}`,
        ['button.qv-tp-pri[button] Los', 'button.qv-tp-sec[button] Später', 'button.qv-tp-sec[button] Nein danke'],
        `button.qv-tp-sec.qv-tp-wid[button] ${MARKUP}`] },
    { name: 'fields of the wrong type', popup: { id: 7, art: 'einwilligung', titel: ['x'], text: { a: 1 }, ja: 12, nein: null },
      zeilen: ['b.qv-tp-t ', 'div.qv-tp-x ', 'div.qv-tp-x.qv-tp-f[status] ', ['button.qv-tp-pri[button] 12', 'button.qv-tp-sec[button] ']] },
    { name: 'huge texts', popup: { id: 'h', art: 'feedback', titel: lang },
      zeilen: ['b.qv-tp-t Klappt alles?', `div.qv-tp-x ${lang}`, 'textarea.qv-tp-satz rows=2 max=300 hint=Ein Satz dazu? name=Ein Satz dazu?',
        'div.qv-tp-x.qv-tp-f[status] ', ['button.qv-tp-pri[button] Gut', 'button.qv-tp-sec[button] Schlecht', 'button.qv-tp-sec[button] Später']] },
  ];
  for (const f of faelle) {
    // A fresh context (storage, init scripts) and server for each record.
    await suite.context.close();
    suite.context = await suite.browser.newContext();
    await demo.reset();
    const { page, konsole } = await mitKarte(f.popup, { geplant: false });
    assert.deepEqual(await karte(page), f.zeilen, f.name);
    assert.equal(await page.evaluate(() => document.querySelectorAll('.qv-tp img, .qv-tp-k b b').length), 0, f.name);
    const k = await page.evaluate(() => {
      const r = document.querySelector('.qv-tp-k').getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight;
    });
    assert.equal(k, true, `${f.name}: the card fits the window and scrolls inside`);
    // The first button answers (the server knows none of these records); a bad target changes no tab.
    await page.locator('.qv-tp-z button').first().click();
    if (f.popup.art === 'einwilligung' || f.popup.art === 'feedback') await page.locator('.qv-tp-f', { hasText: 'Nicht gespeichert.' }).waitFor();
    else await page.locator('.qv-tp').waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.querySelector('#leiste .an').dataset.tab), 'konto', f.name);
    assert.equal(await page.evaluate(() => window.__boese), undefined);
    assert.deepEqual(fremdeFehler(konsole), [], f.name);
  }
});

test('a label set with markup, or none at all, is shown as text', async () => {
  await demo.popups({ popups: [{ popup: FEEDBACK }], texte: { klappt: MARKUP, hoch: MARKUP } });
  const { page } = await oeffne();
  await laufen(page, 8000);
  await page.locator('.qv-tp').waitFor();
  assert.deepEqual(await karte(page), [
    `b.qv-tp-t ${MARKUP}`, 'div.qv-tp-x Wie war die Route?', 'textarea.qv-tp-satz rows=2 max=300 hint= name=',
    'div.qv-tp-x.qv-tp-f[status] ', [`button.qv-tp-pri[button] ${MARKUP}`, 'button.qv-tp-sec[button] ', 'button.qv-tp-sec[button] '],
  ]);
});

for (const { name, body } of [
  { name: 'a pop-up that is not an object', body: { popup: 'Hallo', texte: TEXTE } },
  { name: 'a pop-up of null', body: { popup: null, texte: TEXTE } },
  { name: 'an answer that is a list', body: [{ popup: FEEDBACK }] },
]) {
  test(`poll answer with ${name} shows no card`, async () => {
    await demo.rule({ method: 'GET', path: POPUP, status: 200, body });
    const { page, konsole } = await oeffne();
    await laufen(page, 8000);
    assert.equal(await polls(page), 1);
    assert.equal(await offen(page), 0);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

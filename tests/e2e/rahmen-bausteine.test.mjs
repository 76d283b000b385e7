// The frame's screen-building operations and the button runner (the tab switch with the map it
// releases: karte.test.mjs).
// No screen uses most of them yet, so the tests reach them through a second copy of the app's modules
// (lib/innen.mjs) inside the real frame page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, ANSICHT, beobachten, fremdeFehler, fehlerZeilen } from './lib/harness.mjs';
import { appInnen } from './lib/innen.mjs';
import { mitSpeicher } from './lib/speicher.mjs';

const WARTEN = 60_000;
const INNEN = await appInnen(['rahmen.js']);

const suite = browserSuite({ timeout: WARTEN });

// Node types and text of an element's child nodes, e.g. ['#text:a', 'B:x'].
const KNOTEN = (n) => [...n.childNodes].map((k) => (k.nodeType === 3 ? `#text:${k.data}` : `${k.tagName}:${k.textContent}`));

async function oeffne(speicher = {}) {
  await mitSpeicher(suite.context, speicher);
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.waitForSelector(ANSICHT);
  await page.evaluate(INNEN);
  await page.evaluate(`window.knoten = ${KNOTEN}`);
  return { page, fehler };
}

test('el setzt Text als Text, Attribute in Reihenfolge, Listener und Kinder', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { knoten } = window;
    const { el } = window.qvInnen;
    const aus = {};

    const p = el('p', { text: '<b>fett</b> & <script>window.lief = 1</script>' });
    aus.text = { text: p.textContent, elemente: p.children.length };

    const d = el('div', { class: 'a b', hidden: '', 'data-x': '1', 'aria-label': '<i>' });
    aus.attribute = {
      namen: d.getAttributeNames(), hidden: d.hidden, klassen: [...d.classList], label: d.getAttribute('aria-label'),
    };

    let klicks = 0;
    let eigenes = 0;
    const b = el('button', { onclick: () => { klicks += 1; }, 'onqv-probe': () => { eigenes += 1; } });
    b.click();
    b.click();
    b.dispatchEvent(new Event('qv-probe'));
    aus.listener = { klicks, eigenes, attribute: b.getAttributeNames(), eigenschaft: b.onclick };

    const kinder = el('div', {}, [null, 'a', undefined, el('b', { text: 'x' }), '', '<i>y</i>', false]);
    aus.kinder = knoten(kinder);
    aus.textUndKinder = knoten(el('p', { text: 'A' }, ['B', el('em', { text: 'C' })]));
    const leer = el('span');
    aus.leer = { tag: leer.tagName, attribute: leer.getAttributeNames(), knoten: leer.childNodes.length };
    aus.lief = window.lief ?? null;
    return aus;
  });

  assert.deepEqual(r, {
    text: { text: '<b>fett</b> & <script>window.lief = 1</script>', elemente: 0 },
    attribute: { namen: ['class', 'hidden', 'data-x', 'aria-label'], hidden: true, klassen: ['a', 'b'], label: '<i>' },
    listener: { klicks: 2, eigenes: 1, attribute: [], eigenschaft: null },
    kinder: ['#text:a', 'B:x', '#text:<i>y</i>'],
    textUndKinder: ['#text:A', '#text:B', 'EM:C'],
    leer: { tag: 'SPAN', attribute: [], knoten: 0 },
    lief: null,
  });
});

test('$ sucht im Dokument oder unter einer Wurzel, leeren entfernt alle Kinder', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { $, el, leeren } = window.qvInnen;
    const vorne = el('i', { class: 'ziel', text: 'vorne' });
    const wurzel = el('div', {}, ['frei', el('i', { class: 'ziel', text: 'innen' }), el('b', {}, ['tief'])]);
    document.body.prepend(vorne);
    document.body.append(wurzel);
    const aus = {
      dokument: $('.ziel').textContent,
      wurzel: $('.ziel', wurzel).textContent,
      keins: $('.gibt-es-nicht'),
      keinsUnterWurzel: $('#ansicht', wurzel),
    };
    leeren(wurzel);
    aus.nachLeeren = wurzel.childNodes.length;
    aus.wurzelBleibt = wurzel.isConnected;
    return aus;
  });
  assert.deepEqual(r, {
    dokument: 'vorne', wurzel: 'innen', keins: null, keinsUnterWurzel: null, nachLeeren: 0, wurzelBleibt: true,
  });
});

test('seite ersetzt die Ansicht durch genau eine Seite mit dem Inhalt', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { knoten } = window;
    const { seite, el } = window.qvInnen;
    const ansicht = document.querySelector('#ansicht');
    const vorher = ansicht.firstElementChild;
    ansicht.append(el('div', { class: 'uebrig' }));
    const s = seite([el('h1', { text: 'Titel' }), 'frei', null, el('p', { text: 'Absatz' })]);
    return {
      zurueck: s === ansicht.firstElementChild,
      kinder: [...ansicht.childNodes].map((k) => k.className),
      inhalt: knoten(s),
      vorherWeg: !vorher.isConnected,
    };
  });
  assert.deepEqual(r, {
    zurueck: true, kinder: ['seite'], inhalt: ['H1:Titel', '#text:frei', 'P:Absatz'], vorherWeg: true,
  });
});

test('feld baut Beschriftung und Eingabe, wert liest sie ungekürzt', async () => {
  const { page } = await oeffne();
  await page.evaluate(() => {
    const { seite, feld } = window.qvInnen;
    window.felder = [feld('em', 'E-Mail <b>', 'email', 'username'), feld('frei', 'Frei')];
    seite([...window.felder[0], ...window.felder[1]]);
  });
  const felder = await page.evaluate(() => window.felder.map(([l, i]) => ({
    label: [l.tagName, l.htmlFor, l.textContent, l.children.length],
    eingabe: [i.tagName, i.id, ...['type', 'autocomplete', 'autocapitalize', 'autocorrect'].map((a) => i.getAttribute(a))],
  })));
  assert.deepEqual(felder, [
    { label: ['LABEL', 'em', 'E-Mail <b>', 0], eingabe: ['INPUT', 'em', 'email', 'username', 'none', 'off'] },
    { label: ['LABEL', 'frei', 'Frei', 0], eingabe: ['INPUT', 'frei', 'text', 'off', 'none', 'off'] },
  ]);

  const werte = () => page.evaluate(() => {
    const { wert } = window.qvInnen;
    return [wert('em'), wert('frei'), wert('gibt-es-nicht'), wert('ansicht')];
  });
  assert.deepEqual(await werte(), ['', '', '', '']);
  // Each label belongs to its field: clicking it puts the cursor there.
  await page.getByText('E-Mail <b>').click();
  await page.keyboard.type('a@b.de');
  await page.getByText('Frei', { exact: true }).click();
  await page.keyboard.type('  zwei Wörter ');
  assert.deepEqual(await werte(), ['a@b.de', '  zwei Wörter ', '', '']);
});

test('knopfLauf schreibt in die Zeile seines Bildschirms, nie in die eines später gezeigten', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(async () => {
    const { seite, el, knopfLauf } = window.qvInnen;
    const knopf = el('button', { class: 'knopf', text: 'Los' });
    seite([knopf, el('div', { class: 'fehler' })]);
    let scheitern;
    const lauf = knopfLauf(knopf, () => new Promise((_, nein) => { scheitern = nein; }));
    // Another screen is shown before the work fails.
    seite([el('div', { class: 'fehler', text: 'neu' })]);
    scheitern(new Error('zu spät'));
    await lauf;
    return [...document.querySelectorAll('.fehler')].map((z) => z.textContent);
  });
  assert.deepEqual(r, ['neu']);
});

// A screen with one button whose work the test controls, as the sign-in screens will have it.
async function knopfSeite(page) {
  await page.evaluate(() => {
    const { seite, el, knopfLauf } = window.qvInnen;
    window.laeufe = 0;
    const knopf = el('button', { class: 'knopf', text: 'Los' });
    seite([knopf, el('div', { class: 'fehler', text: 'alte Meldung' })]);
    knopf.addEventListener('click', () => {
      window.laeufe += 1;
      window.lauf = knopfLauf(knopf, window.arbeit);
    });
  });
}

const knopfZustand = (page) => page.evaluate(() => {
  const knopf = document.querySelector('button.knopf');
  return { aus: knopf.disabled, deckkraft: getComputedStyle(knopf).opacity, zeile: document.querySelector('.fehler').textContent };
});

test('knopfLauf sperrt den Knopf während der Arbeit und gibt ihn danach frei', async () => {
  const { page, fehler } = await oeffne();
  await knopfSeite(page);
  await page.evaluate(() => {
    window.arbeiten = 0;
    window.arbeit = () => {
      window.arbeiten += 1;
      return new Promise((fertig) => { window.fertig = fertig; });
    };
  });
  await page.getByRole('button', { name: 'Los' }).click();
  assert.deepEqual(await knopfZustand(page), { aus: true, deckkraft: '0.5', zeile: '' });

  // A second press during the work starts nothing.
  await page.evaluate(() => document.querySelector('button.knopf').click());
  assert.deepEqual(await page.evaluate(() => [window.laeufe, window.arbeiten]), [1, 1]);

  await page.evaluate(() => window.fertig('ok'));
  await page.evaluate(() => window.lauf);
  assert.deepEqual(await knopfZustand(page), { aus: false, deckkraft: '1', zeile: '' });
  assert.deepEqual(fehlerZeilen(fehler), []);
});

const FEHLSCHLAEGE = [
  { name: 'Netzfehler', arbeit: 'async () => { throw new TypeError("Failed to fetch"); }', zeile: 'Keine Verbindung. Bitte Netz prüfen.' },
  { name: 'Netzfehler in WebKit', arbeit: 'async () => { throw new TypeError("Load failed"); }', zeile: 'Keine Verbindung. Bitte Netz prüfen.' },
  { name: 'Zeitüberschreitung', arbeit: 'async () => { throw Object.assign(new Error("Zeitüberschreitung"), { name: "TimeoutError" }); }', zeile: 'Keine Verbindung. Bitte Netz prüfen.' },
  {
    name: 'Serverfehler mit Status und Code',
    arbeit: 'async () => { throw Object.assign(new Error("E-Mail oder Passwort falsch."), { status: 403, code: "x" }); }',
    zeile: 'E-Mail oder Passwort falsch.',
  },
  { name: 'Fehler ohne Serverantwort', arbeit: 'async () => { throw new Error("Fehler 502"); }', zeile: 'Fehler 502' },
  { name: 'Markup in der Meldung', arbeit: 'async () => { throw new Error("<b>laut</b>"); }', zeile: '<b>laut</b>' },
  { name: 'sofortiger Wurf', arbeit: '() => { throw new Error("sofort"); }', zeile: 'sofort' },
  { name: 'Erfolg mit einfachem Wert', arbeit: '() => 42', zeile: '' },
];

for (const fall of FEHLSCHLAEGE) {
  test(`knopfLauf: ${fall.name}`, async () => {
    const { page, fehler } = await oeffne();
    await knopfSeite(page);
    await page.evaluate(`window.arbeit = ${fall.arbeit}`);
    await page.getByRole('button', { name: 'Los' }).click();
    await page.evaluate(() => window.lauf);
    assert.deepEqual(await knopfZustand(page), { aus: false, deckkraft: '1', zeile: fall.zeile });
    assert.equal(await page.locator('.fehler *').count(), 0);
    // The failure ends in the error line, not as an unhandled rejection.
    assert.deepEqual(fehlerZeilen(fehler), []);
  });
}

test('knopfLauf ohne Netz zeigt die Verbindungsmeldung, danach geht der Knopf wieder', async () => {
  const { page } = await oeffne();
  await knopfSeite(page);
  await page.evaluate(() => { window.arbeit = () => fetch('/app.css?ohne-netz'); });
  await suite.context.setOffline(true);
  await page.getByRole('button', { name: 'Los' }).click();
  await page.evaluate(() => window.lauf);
  assert.deepEqual(await knopfZustand(page), { aus: false, deckkraft: '1', zeile: 'Keine Verbindung. Bitte Netz prüfen.' });

  await suite.context.setOffline(false);
  await page.getByRole('button', { name: 'Los' }).click();
  await page.evaluate(() => window.lauf);
  assert.deepEqual(await knopfZustand(page), { aus: false, deckkraft: '1', zeile: '' });
});

test('logo liefert jedes Mal ein neues Sechseck mit dem weißen Anfangsbuchstaben', async () => {
  const { page } = await oeffne();
  const r = await page.evaluate(() => {
    const { logo, seite } = window.qvInnen;
    const a = logo();
    const b = logo();
    seite([a]);
    const vieleck = a.querySelector('polygon');
    const linien = [...a.querySelectorAll('path, line, polyline, circle, ellipse')];
    const rahmen = linien.map((l) => l.getBBox()).reduce((r, k) => ({
      x1: Math.min(r.x1, k.x), y1: Math.min(r.y1, k.y), x2: Math.max(r.x2, k.x + k.width), y2: Math.max(r.y2, k.y + k.height),
    }), { x1: Infinity, y1: Infinity, x2: -Infinity, y2: -Infinity });
    const g = a.getBoundingClientRect();
    return {
      neu: a !== b,
      tag: a.namespaceURI + ' ' + a.localName,
      viewBox: a.getAttribute('viewBox'),
      klasse: a.getAttribute('class'),
      groesse: [g.width, g.height],
      punkte: [...vieleck.points].map((p) => [p.x, p.y]),
      flaeche: vieleck.getAttribute('fill'),
      striche: linien.map((l) => [l.getAttribute('stroke'), l.getAttribute('stroke-width'), l.getAttribute('fill'), getComputedStyle(l).strokeLinecap]),
      imKasten: rahmen.x1 >= 24 && rahmen.x2 <= 42 && rahmen.y1 >= 19 && rahmen.y2 <= 45,
    };
  });
  assert.ok(r.striche.length > 0);
  assert.deepEqual(r, {
    neu: true,
    tag: 'http://www.w3.org/2000/svg svg',
    viewBox: '0 0 64 64',
    klasse: 'logo',
    groesse: [64, 64],
    punkte: [[32, 3], [57, 17.5], [57, 46.5], [32, 61], [7, 46.5], [7, 17.5]],
    flaeche: '#1f5b47',
    striche: r.striche.map(() => ['#fff', '6', 'none', 'butt']),
    imKasten: true,
  });
});

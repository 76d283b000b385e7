// The frame page in Chromium against the asset server: document structure, start, tab switching,
// colour schemes and the content policy as the page sees it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, ANSICHT, beobachten, fremdeFehler, bibliothekenGeladen } from './lib/harness.mjs';
import { mitSpeicher, TOKEN } from './lib/speicher.mjs';

const WARTEN = 60_000;

const suite = browserSuite({ timeout: WARTEN });

// Opens the frame page with the given raw local-storage entries and waits until a screen is shown.
async function oeffne(speicher = {}, pfad = '/') {
  await mitSpeicher(suite.context, speicher);
  const page = await suite.context.newPage();
  const fehler = beobachten(page);
  await page.goto(suite.server.url(pfad));
  await page.waitForSelector(ANSICHT);
  return { page, fehler };
}

// What the user sees of the frame right now.
function zustand(page) {
  return page.evaluate(() => {
    const leiste = document.querySelector('#leiste');
    return {
      // The map tab has no heading: its map area names it.
      titel: (document.getElementById('kartenflaeche') ? 'Karte' : document.querySelector('#ansicht h1')?.textContent ?? null),
      seiten: [...document.querySelectorAll('#ansicht > .seite, #ansicht > #kartenflaeche')].map((n) => n.id || n.className),
      leiste: [leiste.hasAttribute('hidden'), getComputedStyle(leiste).display],
      an: [...leiste.querySelectorAll('button.an')].map((b) => b.dataset.tab),
      gespeichert: localStorage.getItem('qv_tab'),
    };
  });
}


const tabKnopf = (page, label) => page.locator('#leiste').getByRole('button', { name: label, exact: true });

// The scripts the app loads after its first screen, and what they publish.
const BIBLIOTHEKEN = ['/vendor/maplibre-gl.js', '/vendor/pmtiles.js', '/vendor/basemaps.js', '/karten.js', '/nav.js',
  '/karte-icons.js', '/nav-ui.js'];
const GLOBALE = ['maplibregl', 'pmtiles', 'basemaps', 'QvKarten', 'QvNavKern', 'KarteIcons', 'QvNav'];

const LADEFAELLE = [
  { name: 'abgemeldet', speicher: {}, pfad: '/' },
  { name: 'angemeldet', speicher: { qv_tok: TOKEN }, pfad: '/' },
  { name: 'angemeldet, Handbuch', speicher: { qv_tok: TOKEN, qv_tab: '"handbuch"' }, pfad: '/' },
  // The asset server answers unknown paths with the frame page; its addresses must still resolve.
  { name: 'unter einem tieferen Pfad', speicher: { qv_tok: TOKEN }, pfad: '/ordner/seite' },
];

for (const fall of LADEFAELLE) {
  test(`lädt ohne Konsolen- und Seitenfehler: ${fall.name}`, async () => {
    const { page, fehler } = await oeffne(fall.speicher, fall.pfad);
    await bibliothekenGeladen(page);
    const geladen = await page.evaluate((globale) => ({
      stile: [...document.styleSheets].map((s) => new URL(s.href).pathname),
      skripte: [...document.scripts].map((s) => new URL(s.src).pathname),
      globale: globale.filter((g) => g in window),
    }), GLOBALE);
    assert.deepEqual(geladen.stile, ['/vendor/maplibre-gl.css', '/app.css']);
    // The app first; it adds the others in the order they need each other, each once.
    assert.deepEqual(geladen.skripte, ['/app.js', ...BIBLIOTHEKEN]);
    assert.deepEqual(geladen.globale, GLOBALE);
    assert.deepEqual(fremdeFehler(fehler), []);
  });
}

test('die Rahmenseite hat Aufbau, Reihenfolge und Texte wie festgelegt', async () => {
  const { page } = await oeffne({ qv_tok: TOKEN });
  // The document as delivered, before any script has changed it.
  const d = await page.evaluate(async () => {
    const text = await (await fetch('/index.html')).text();
    const doc = new DOMParser().parseFromString(text, 'text/html');
    const pfad = (a) => new URL(a, location.href).pathname;
    const art = (n) => n.tagName.toLowerCase() + (n.id ? '#' + n.id : '');
    const app = doc.querySelector('#app');
    const ansicht = doc.querySelector('#ansicht');
    const leiste = doc.querySelector('#leiste');
    return {
      sprache: doc.documentElement.getAttribute('lang'),
      zeichensatz: doc.querySelector('meta[charset]')?.getAttribute('charset').toUpperCase(),
      viewport: doc.querySelector('meta[name="viewport"]')?.content,
      farbschema: doc.querySelector('meta[name="color-scheme"]')?.content,
      titel: doc.title,
      stile: [...doc.querySelectorAll('link[rel="stylesheet"]')].map((l) => pfad(l.getAttribute('href'))),
      koerper: [...doc.body.children].map(art),
      skripte: [...doc.scripts].map((s) => pfad(s.getAttribute('src'))),
      inlineSkripte: [...doc.scripts].filter((s) => !s.src || s.textContent.trim()).length,
      handler: [...doc.querySelectorAll('*')].flatMap((n) => n.getAttributeNames().filter((a) => a.startsWith('on'))),
      appKinder: [...app.children].map(art),
      ansichtLive: ansicht.getAttribute('aria-live'),
      ansichtKnoten: ansicht.childNodes.length,
      leisteVersteckt: leiste.hasAttribute('hidden'),
      knoepfe: [...leiste.children].map((b) => ({
        tag: b.tagName.toLowerCase(),
        tab: b.dataset.tab,
        kinder: [...b.children].map((k) => k.tagName.toLowerCase()),
        viewBox: b.querySelector('svg')?.getAttribute('viewBox'),
        verborgen: b.querySelector('svg')?.getAttribute('aria-hidden'),
        pfade: [...b.querySelectorAll('svg path')].map((p) => p.getAttribute('d')),
        label: b.querySelector('span')?.textContent,
      })),
    };
  });
  assert.equal(d.sprache, 'de');
  assert.equal(d.zeichensatz, 'UTF-8');
  assert.equal(d.viewport, 'width=device-width, initial-scale=1, viewport-fit=cover, user-scalable=no');
  assert.equal(d.farbschema, 'light dark');
  assert.equal(d.titel, 'Quarvel');
  assert.deepEqual(d.stile, ['/vendor/maplibre-gl.css', '/app.css']);
  // The app alone: it loads the map and guidance scripts once its first screen is drawn.
  assert.deepEqual(d.skripte, ['/app.js']);
  // The script closes the body, after the one container.
  assert.deepEqual(d.koerper, ['div#app', 'script']);
  assert.equal(d.inlineSkripte, 0);
  assert.deepEqual(d.handler, []);
  assert.deepEqual(d.appKinder, ['main#ansicht', 'nav#leiste']);
  assert.equal(d.ansichtLive, 'polite');
  assert.equal(d.ansichtKnoten, 0);
  assert.equal(d.leisteVersteckt, true);
  const knopf = (tab, label, pfad) => ({
    tag: 'button', tab, kinder: ['svg', 'span'], viewBox: '0 0 24 24', verborgen: 'true', pfade: [pfad], label,
  });
  assert.deepEqual(d.knoepfe, [
    knopf('karte', 'Karte', 'M12 2a7 7 0 0 0-7 7c0 5 7 13 7 13s7-8 7-13a7 7 0 0 0-7-7zm0 9.5A2.5 2.5 0 1 1 12 6.5a2.5 2.5 0 0 1 0 5z'),
    knopf('handbuch', 'Handbuch', 'M4 4h12a3 3 0 0 1 3 3v13H7a3 3 0 0 1-3-3V4zm3 3v2h9V7H7zm0 4v2h9v-2H7z'),
    knopf('konto', 'Konto', 'M12 12a4.5 4.5 0 1 0 0-9 4.5 4.5 0 0 0 0 9zm0 2c-4.4 0-8 2.2-8 5v2h16v-2c0-2.8-3.6-5-8-5z'),
  ]);
  // The labels are the buttons' accessible names; the icons stay silent.
  for (const label of ['Karte', 'Handbuch', 'Konto']) assert.equal(await tabKnopf(page, label).count(), 1);
});

// The first screen does not wait for the map renderer, and what needs the later scripts waits
// for them: with the renderer held back, the sign-in screen, or the tab bar over the map tab with a
// "Route" tap, are there; let go, the map is made and the planner opens, without a page error.
test('der erste Bildschirm wartet nicht auf die Kartenskripte; was sie braucht, wartet auf sie', async () => {
  for (const [name, speicher] of [['abgemeldet', {}], ['angemeldet', { qv_tok: TOKEN }]]) {
    await mitSpeicher(suite.context, speicher);
    const page = await suite.context.newPage();
    const fehler = beobachten(page);
    let loslassen;
    const gehalten = new Promise((weiter) => { loslassen = weiter; });
    await page.route('**/vendor/maplibre-gl.js', async (route) => { await gehalten; await route.continue(); });
    // The page's load ends only after the held script: wait for what is drawn instead.
    await page.goto(suite.server.url('/'), { waitUntil: 'commit' });
    if (name === 'abgemeldet') {
      await page.getByRole('button', { name: 'Anmelden', exact: true }).waitFor();
    } else {
      await page.locator('#kartenflaeche').waitFor();
      await tabKnopf(page, 'Karte').waitFor();
      await page.getByRole('button', { name: 'Route planen' }).click();
    }
    assert.equal(await page.evaluate(() => typeof maplibregl), 'undefined', `${name}: drawn before the renderer ran`);
    loslassen();
    await page.waitForFunction(() => typeof maplibregl !== 'undefined' && typeof QvNav !== 'undefined');
    if (name === 'angemeldet') {
      await page.locator('#kartenflaeche canvas.maplibregl-canvas').waitFor();
      await page.locator('#ansicht > .nav-blatt').waitFor();
    }
    assert.deepEqual(fremdeFehler(fehler), [], name);
    await page.close();
  }
});

// Stored entries under which nobody counts as signed in.
const ABGEMELDET = [
  { name: 'ohne Token', tok: null },
  { name: 'Token ohne r', tok: JSON.stringify({ a: 'x', bis: 0 }) },
  { name: 'leeres r', tok: JSON.stringify({ a: 'x', r: '', bis: 0 }) },
  { name: 'r keine Zeichenkette', tok: JSON.stringify({ a: 'x', r: 5, bis: 0 }) },
  { name: 'Token kein JSON', tok: '{kaputt' },
];

for (const fall of ABGEMELDET) {
  test(`Start ${fall.name} zeigt die Anmeldung ohne Leiste`, async () => {
    const { page } = await oeffne({ qv_tok: fall.tok, qv_tab: '"konto"' });
    const z = await zustand(page);
    assert.equal(z.titel, 'Quarvel');
    assert.deepEqual(z.seiten, ['seite']);
    assert.deepEqual(z.leiste, [true, 'none']);
    assert.equal(await page.locator('#ansicht .seite > svg.logo').count(), 1);
    assert.equal(await page.locator('#ansicht .seite > p.klein').textContent(), 'Melde dich an, um Karte, Handbuch und Treffpunkte zu nutzen.');
    // The stored tab is kept for after the sign-in.
    assert.equal(z.gespeichert, '"konto"');
  });
}

const STARTTABS = [
  { gespeichert: '"handbuch"', tab: 'handbuch', titel: 'Fehlersuche' },
  { gespeichert: '"konto"', tab: 'konto', titel: 'Konto' },
  { gespeichert: '"karte"', tab: 'karte', titel: 'Karte' },
  { gespeichert: null, tab: 'karte', titel: 'Karte' },
  { gespeichert: '"fremd"', tab: 'karte', titel: 'Karte' },
  { gespeichert: '"toString"', tab: 'karte', titel: 'Karte' },
  { gespeichert: '["handbuch"]', tab: 'karte', titel: 'Karte' },
  { gespeichert: 'handbuch', tab: 'karte', titel: 'Karte' },
  { gespeichert: '', tab: 'karte', titel: 'Karte' },
];

for (const fall of STARTTABS) {
  test(`Start angemeldet mit gespeichertem Tab ${JSON.stringify(fall.gespeichert)} öffnet ${fall.titel}`, async () => {
    const { page } = await oeffne({ qv_tok: TOKEN, qv_tab: fall.gespeichert });
    assert.deepEqual(await zustand(page), {
      titel: fall.titel,
      seiten: [fall.tab === 'karte' ? 'kartenflaeche' : 'seite'],
      leiste: [false, 'flex'],
      an: [fall.tab],
      gespeichert: JSON.stringify(fall.tab),
    });
  });
}

test('Tabs wechseln per Klick, merken sich die Wahl und bauen den gewählten Tab neu', async () => {
  const { page, fehler } = await oeffne({ qv_tok: TOKEN });
  assert.equal((await zustand(page)).titel, 'Karte');

  const titel = { konto: 'Konto', handbuch: 'Fehlersuche', karte: 'Karte' };
  for (const [label, tab] of [['Konto', 'konto'], ['Handbuch', 'handbuch'], ['Karte', 'karte'], ['Handbuch', 'handbuch']]) {
    await tabKnopf(page, label).click();
    assert.deepEqual(await zustand(page), {
      titel: titel[tab], seiten: [tab === 'karte' ? 'kartenflaeche' : 'seite'], leiste: [false, 'flex'], an: [tab], gespeichert: JSON.stringify(tab),
    });
  }

  // A click on the selected tab replaces its screen with a new one.
  const alt = await page.evaluateHandle(() => document.querySelector('#ansicht > .seite'));
  await tabKnopf(page, 'Handbuch').click();
  await page.waitForFunction((a) => !a.isConnected, alt);
  assert.deepEqual((await zustand(page)).an, ['handbuch']);
  assert.equal((await zustand(page)).titel, 'Fehlersuche');

  await page.reload();
  await page.waitForSelector(ANSICHT);
  assert.equal((await zustand(page)).titel, 'Fehlersuche');
  assert.deepEqual((await zustand(page)).an, ['handbuch']);
  assert.deepEqual(fremdeFehler(fehler), []);
});

const FARBEN = {
  '--bg': ['#f2efe9', '#0f1412'],
  '--card': ['#fff', '#1a211e'],
  '--text': ['#18211c', '#e8eee9'],
  '--muted': ['#5b655e', '#9fb1a6'],
  '--primary': ['#1f5b47', '#63c79a'],
  '--on-primary': ['#fff', '#0b1a13'],
  '--line': ['#d9d5cc', '#2c3732'],
  '--warn': ['#a33b2a', '#ff9a86'],
  '--bar': ['rgba(255,255,255,.94)', 'rgba(26,33,30,.94)'],
};

// Resolves colours in the page, so tokens and expected values compare as colours, not as spellings.
function farben(page, paare) {
  return page.evaluate((paare) => {
    const probe = document.createElement('i');
    document.body.append(probe);
    const farbe = (wert) => {
      probe.style.color = '';
      probe.style.color = wert;
      return getComputedStyle(probe).color;
    };
    const ergebnis = paare.map(([a, b]) => [farbe(a), farbe(b)]);
    probe.remove();
    return ergebnis;
  }, paare);
}

for (const [schema, i] of [['light', 0], ['dark', 1]]) {
  test(`Farbschema ${schema}: jedes Token hat seinen Wert, das Logo bleibt #1f5b47`, async () => {
    const { page } = await oeffne({ qv_tab: '"konto"' });
    await page.emulateMedia({ colorScheme: schema });
    const paare = Object.entries(FARBEN).map(([token, werte]) => [`var(${token})`, werte[i]]);
    for (const [[ist, soll], token] of (await farben(page, paare)).map((p, j) => [p, paare[j][0]])) {
      assert.equal(ist, soll, token);
    }
    const logo = await page.evaluate(() => {
      const s = getComputedStyle;
      return {
        flaeche: s(document.querySelector('.logo polygon')).fill,
        buchstabe: s(document.querySelector('.logo path')).stroke,
        seite: s(document.body).backgroundColor,
        text: s(document.body).color,
      };
    });
    const [[gruen], [weiss], [bg], [text]] = await farben(page, [['#1f5b47'], ['#fff'], [FARBEN['--bg'][i]], [FARBEN['--text'][i]]]);
    assert.deepEqual(logo, { flaeche: gruen, buchstabe: weiss, seite: bg, text });

    // Signed in: the selected tab in the primary colour, the others muted.
    await page.evaluate((t) => localStorage.setItem('qv_tok', t), TOKEN);
    await page.reload();
    await page.waitForSelector('#leiste button.an');
    const knoepfe = await page.evaluate(() => [...document.querySelectorAll('#leiste button')].map((b) => [
      getComputedStyle(b).color, getComputedStyle(b.querySelector('svg')).fill]));
    const [[primaer], [gedaempft]] = await farben(page, [[FARBEN['--primary'][i]], [FARBEN['--muted'][i]]]);
    assert.deepEqual(knoepfe, [[gedaempft, gedaempft], [gedaempft, gedaempft], [primaer, primaer]]);
  });
}

test('die Inhaltsrichtlinie: kein Inline-Skript, Stilattribute wirken, fremde Verbindungen nicht', async () => {
  const { page } = await oeffne();
  await page.evaluate(() => {
    window.verstoesse = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.verstoesse.push({ richtlinie: e.effectiveDirective, adresse: e.blockedURI });
    });
  });
  const r = await page.evaluate(async () => {
    const s = document.createElement('script');
    s.textContent = 'window.inlineLief = true;';
    document.body.append(s);

    const knopf = document.createElement('button');
    knopf.setAttribute('onclick', 'window.handlerLief = true');
    document.body.append(knopf);
    knopf.click();

    const d = document.createElement('div');
    d.setAttribute('style', 'color: rgb(1, 2, 3)');
    document.body.append(d);
    const e = document.createElement('div');
    e.style.marginLeft = '7px';
    document.body.append(e);

    let fremd = 'erreicht';
    try {
      await fetch('http://127.0.0.1:9/');
    } catch (err) {
      fremd = err.message;
    }
    return {
      inline: window.inlineLief === true,
      handler: window.handlerLief === true,
      stilAttribut: getComputedStyle(d).color,
      stilEigenschaft: getComputedStyle(e).marginLeft,
      fremd,
      eigen: (await fetch('/app.css')).ok,
    };
  });
  assert.deepEqual(r, {
    inline: false, handler: false, stilAttribut: 'rgb(1, 2, 3)', stilEigenschaft: '7px', fremd: 'Failed to fetch', eigen: true,
  });
  // The refusals come from the policy, not from a closed port.
  await page.waitForFunction(() => window.verstoesse.length >= 3);
  const verstoesse = await page.evaluate(() => window.verstoesse);
  const richtlinien = verstoesse.map((v) => v.richtlinie).sort();
  assert.deepEqual(richtlinien, ['connect-src', 'script-src-attr', 'script-src-elem']);
  assert.match(verstoesse.find((v) => v.richtlinie === 'connect-src').adresse, /^http:\/\/127\.0\.0\.1:9\b/);
});

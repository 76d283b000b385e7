// The sign-in screens in Chromium against the demo community server: what each screen shows, the
// ways through sign-in, registration, code entry and password reset, the error lines, and answers
// that are not what a client hopes for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, beobachten, fremdeFehler, ohneTokens } from './lib/harness.mjs';
import { GERAET } from '../lib/konfig.mjs';
import { mitSpeicher } from './lib/speicher.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { DEMO_KONTO, OFFENES_KONTO, anfragen, passwortGilt, P } from '../lib/sitzung.mjs';

const suite = browserSuite();
const demo = demoServerSuite();

const KEINE_VERBINDUNG = 'Keine Verbindung. Bitte Netz prüfen.';

async function oeffne(speicher = {}) {
  await mitSpeicher(suite.context, speicher);
  const page = await suite.context.newPage();
  const konsole = beobachten(page);
  await page.goto(suite.server.url('/'));
  await page.locator('#ansicht > .seite h1').waitFor();
  return { page, konsole };
}

const knopf = (page, name) => page.locator('#ansicht').getByRole('button', { name, exact: true });
const eingabe = (page, id) => page.locator(`#ansicht input#${id}`);
const titel = (page) => page.locator('#ansicht > .seite h1').textContent();
const zeile = (page) => page.locator('.fehler').textContent();

// Waits until the screen with this heading is shown.
// The map tab has no heading: its map area stands for "Karte".
async function warteAuf(page, h1) {
  if (h1 === 'Karte') await page.locator('#kartenflaeche').waitFor();
  else await page.locator('#ansicht > .seite h1', { hasText: new RegExp(`^${h1}$`) }).waitFor();
}

// Presses a button and waits until its work is over: the button is usable again or its screen is gone.
async function druecke(page, name) {
  const b = await knopf(page, name).elementHandle();
  await b.click();
  await page.waitForFunction((k) => !k.isConnected || !k.disabled, b);
}

// The screen as a list of lines, one per element in order: tag and classes, then the text; fields
// with id, type, autocomplete hint, automatic capitalisation and correction, and input mode when set.
function bild(page) {
  return page.evaluate(() => [...document.querySelector('#ansicht > .seite').children].map((n) => {
    const art = n.tagName.toLowerCase() + [...n.classList].map((k) => '.' + k).join('');
    if (n.tagName === 'LABEL') return `label[${n.htmlFor}] ${n.textContent}`;
    if (n.tagName === 'INPUT') {
      const a = ['type', 'autocomplete', 'autocapitalize', 'autocorrect', 'inputmode'].map((x) => n.getAttribute(x)).filter((x) => x !== null);
      return `input#${n.id} ${a.join(' ')}`;
    }
    return n.textContent ? `${art} ${n.textContent}` : art;
  }));
}

// Everything the page sent to the server's sign-in endpoints since the last reset: path and body.
async function gesendet() {
  return (await anfragen(demo)).filter((a) => a.path.startsWith(P + 'auth/'))
    .map((a) => [a.path.slice(P.length), a.body ? JSON.parse(a.body) : null]);
}

async function zurRegistrierung(page) {
  await knopf(page, 'Neu hier? Konto anlegen').click();
  await warteAuf(page, 'Konto anlegen');
}

async function registrieren(page, email, passwort) {
  await zurRegistrierung(page);
  await eingabe(page, 'em').fill(email);
  await eingabe(page, 'pw').fill(passwort);
  await knopf(page, 'Code per E-Mail senden').click();
  await warteAuf(page, 'Code eingeben');
}

async function zumResetCode(page, email) {
  await knopf(page, 'Passwort vergessen').click();
  await warteAuf(page, 'Passwort vergessen');
  await eingabe(page, 'em').fill(email);
  await knopf(page, 'Code senden').click();
  await warteAuf(page, 'Neues Passwort');
}

async function anmelden(page, email, passwort) {
  await eingabe(page, 'em').fill(email);
  await eingabe(page, 'pw').fill(passwort);
  await knopf(page, 'Anmelden').click();
}

const LOGIN = [
  'svg.logo',
  'h1 Quarvel',
  'p.klein Melde dich an, um Karte, Handbuch und Treffpunkte zu nutzen.',
  'label[em] E-Mail',
  'input#em email username none off',
  'label[pw] Passwort',
  'input#pw password current-password none off',
  'button.knopf Anmelden',
  'div.fehler',
  'button.link Neu hier? Konto anlegen',
  'button.link Passwort vergessen',
];

// The five screens: how to get there, and what they show.
const SCHIRME = [
  { name: 'Anmeldung', hin: async () => {}, bild: LOGIN, felder: ['em', 'pw'], knopf: 'Anmelden', pfad: 'auth/login' },
  {
    name: 'Registrierung',
    hin: zurRegistrierung,
    bild: [
      'button.zurueck ‹ Zurück',
      'h1 Konto anlegen',
      'p.klein Du bekommst einen 6-stelligen Code per E-Mail.',
      'label[em] E-Mail',
      'input#em email username none off',
      'label[pw] Passwort (mindestens 8 Zeichen)',
      'input#pw password new-password none off',
      'button.knopf Code per E-Mail senden',
      'div.fehler',
    ],
    felder: ['em', 'pw'],
    knopf: 'Code per E-Mail senden',
    pfad: 'auth/register',
  },
  {
    name: 'Code-Eingabe',
    hin: (page) => registrieren(page, 'neu@example.org', 'lang genug 123'),
    bild: [
      'button.zurueck ‹ Zurück',
      'h1 Code eingeben',
      'p.klein Wir haben einen Code an neu@example.org geschickt. Er gilt 15 Minuten.',
      'label[cd] 6-stelliger Code',
      'input#cd text one-time-code none off numeric',
      'button.knopf Bestätigen',
      'div.fehler',
      'button.link Neuen Code senden',
    ],
    felder: ['cd'],
    knopf: 'Bestätigen',
    pfad: 'auth/confirm',
  },
  {
    name: 'Passwort vergessen',
    hin: async (page) => {
      await knopf(page, 'Passwort vergessen').click();
      await warteAuf(page, 'Passwort vergessen');
    },
    bild: [
      'button.zurueck ‹ Zurück',
      'h1 Passwort vergessen',
      'label[em] E-Mail',
      'input#em email username none off',
      'button.knopf Code senden',
      'div.fehler',
    ],
    felder: ['em'],
    knopf: 'Code senden',
    pfad: 'auth/password-reset-request',
  },
  {
    name: 'Neues Passwort',
    hin: (page) => zumResetCode(page, DEMO_KONTO.email),
    bild: [
      'button.zurueck ‹ Zurück',
      'h1 Neues Passwort',
      'label[cd] Code aus der E-Mail',
      'input#cd text one-time-code none off',
      'label[pw] Neues Passwort',
      'input#pw password new-password none off',
      'button.knopf Passwort ändern',
      'div.fehler',
    ],
    felder: ['cd', 'pw'],
    knopf: 'Passwort ändern',
    pfad: 'auth/password-reset',
  },
];

for (const schirm of SCHIRME) {
  test(`${schirm.name}: Elemente, Beschriftungen und Feldarten in Reihenfolge`, async () => {
    const { page, konsole } = await oeffne();
    await schirm.hin(page);
    assert.deepEqual(await bild(page), schirm.bild);
    assert.equal(await page.locator('#leiste').isHidden(), true);
    assert.deepEqual(fremdeFehler(konsole), []);
  });

  test(`${schirm.name}: die Eingabetaste sendet wie der Knopf, einmal; ein gehaltener Versand endet deutsch`, async () => {
    const { page } = await oeffne();
    await schirm.hin(page);
    const pfad = P + schirm.pfad;
    await demo.rule({ method: 'POST', path: pfad, hang: true });
    for (const id of schirm.felder) await eingabe(page, id).fill('etwas 123');
    await eingabe(page, schirm.felder.at(-1)).press('Enter');
    await demo.waitForLog((log) => log.some((a) => a.path === pfad), 'the request sent by Enter');
    // While it is under way the button is disabled and a second Enter sends nothing.
    assert.equal(await knopf(page, schirm.knopf).isDisabled(), true);
    await eingabe(page, schirm.felder[0]).press('Enter');
    assert.equal((await anfragen(demo)).filter((a) => a.path === pfad).length, 1);
    // The server lets go without an answer: the German text, and the button can be pressed again.
    await demo.reset();
    await page.locator('.fehler', { hasText: KEINE_VERBINDUNG }).waitFor();
    assert.equal(await knopf(page, schirm.knopf).isEnabled(), true);
  });

  if (schirm.bild[0] === 'button.zurueck ‹ Zurück') {
    test(`${schirm.name}: Zurück führt zur leeren Anmeldung`, async () => {
      const { page } = await oeffne();
      await schirm.hin(page);
      for (const id of schirm.felder) await eingabe(page, id).fill('etwas');
      await knopf(page, '‹ Zurück').click();
      await warteAuf(page, 'Quarvel');
      assert.deepEqual(await bild(page), LOGIN);
      assert.deepEqual([await eingabe(page, 'em').inputValue(), await eingabe(page, 'pw').inputValue(), await zeile(page)], ['', '', '']);
    });
  }
}

// What the member sees once signed in.
function angemeldetZustand(page) {
  return page.evaluate(() => {
    const t = JSON.parse(localStorage.getItem('qv_tok'));
    return {
      leiste: document.querySelector('#leiste').hidden,
      an: [...document.querySelectorAll('#leiste button.an')].map((b) => b.dataset.tab),
      titel: (document.getElementById('kartenflaeche') ? 'Karte' : document.querySelector('#ansicht h1')?.textContent ?? null),
      tok: t && [typeof t.a, typeof t.r, typeof t.bis, t.bis > Date.now()],
      konto: JSON.parse(localStorage.getItem('qv_konto'))?.email ?? null,
    };
  });
}

test('Anmelden mit dem Demo-Konto: gekürzte Adresse, Passwort wie getippt, dann Leiste und letzter Tab', async () => {
  const { page, konsole } = await oeffne({ qv_tab: '"handbuch"' });
  await anmelden(page, `  ${DEMO_KONTO.email}\t `, DEMO_KONTO.passwort);
  await warteAuf(page, 'Fehlersuche');
  assert.deepEqual(await angemeldetZustand(page), {
    leiste: false, an: ['handbuch'], titel: 'Fehlersuche', tok: ['string', 'string', 'number', true], konto: DEMO_KONTO.email,
  });
  assert.deepEqual(await gesendet(), [['auth/login', { email: DEMO_KONTO.email, password: '***', geraet: GERAET }]]);
  const t = JSON.parse(await page.evaluate(() => localStorage.getItem('qv_tok')));
  ohneTokens(konsole, [t.a, t.r]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Anmelden mit falschem Passwort: Meldung des Servers, Eingaben bleiben, Knopf wieder frei', async () => {
  const { page, konsole } = await oeffne();
  await eingabe(page, 'em').fill(DEMO_KONTO.email);
  await eingabe(page, 'pw').fill(DEMO_KONTO.passwort + ' ');
  await druecke(page, 'Anmelden');
  assert.equal(await zeile(page), 'E-Mail-Adresse oder Passwort ist falsch.');
  assert.deepEqual([await eingabe(page, 'em').inputValue(), await eingabe(page, 'pw').inputValue()], [DEMO_KONTO.email, DEMO_KONTO.passwort + ' ']);
  assert.equal(await knopf(page, 'Anmelden').isEnabled(), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
  // The trailing space went to the server as typed: it compares passwords exactly and refused.
  assert.deepEqual(await gesendet(), [['auth/login', { email: DEMO_KONTO.email, password: '***', geraet: GERAET }]]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Registrieren, Code bestätigen: Leiste und beim ersten Start die Karte', async () => {
  const { page, konsole } = await oeffne();
  await registrieren(page, ' Neu.Mitglied@example.org  ', 'mit Leerzeichen am Ende ');
  assert.equal(await page.locator('#ansicht p.klein').textContent(), 'Wir haben einen Code an Neu.Mitglied@example.org geschickt. Er gilt 15 Minuten.');
  assert.equal(await zeile(page), '');
  const code = await demo.code('neu.mitglied@example.org');
  await eingabe(page, 'cd').fill(`  ${code} `);
  await knopf(page, 'Bestätigen').click();
  await warteAuf(page, 'Karte');
  assert.deepEqual(await angemeldetZustand(page), {
    leiste: false, an: ['karte'], titel: 'Karte', tok: ['string', 'string', 'number', true], konto: 'neu.mitglied@example.org',
  });
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tab')), '"karte"');
  assert.deepEqual(await gesendet(), [
    ['auth/register', { email: 'Neu.Mitglied@example.org', password: '***', geraet: GERAET }],
    ['auth/confirm', { email: 'Neu.Mitglied@example.org', code: String(code), geraet: GERAET }],
  ]);
  // The password was registered as typed, with its trailing space.
  assert.deepEqual([await passwortGilt(demo, 'neu.mitglied@example.org', 'mit Leerzeichen am Ende '),
    await passwortGilt(demo, 'neu.mitglied@example.org', 'mit Leerzeichen am Ende')], [true, false]);
  const t = JSON.parse(await page.evaluate(() => localStorage.getItem('qv_tok')));
  ohneTokens(konsole, [t.a, t.r]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Anmelden mit unbestätigtem Konto führt ohne Fehler zur Code-Eingabe, dann zur Leiste', async () => {
  const { page, konsole } = await oeffne({ qv_tab: '"konto"' });
  await anmelden(page, ` ${OFFENES_KONTO.email} `, OFFENES_KONTO.passwort);
  await warteAuf(page, 'Code eingeben');
  assert.equal(await page.locator('#ansicht p.klein').textContent(), `Wir haben einen Code an ${OFFENES_KONTO.email} geschickt. Er gilt 15 Minuten.`);
  assert.equal(await zeile(page), '');
  assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);

  await eingabe(page, 'cd').fill(await demo.code(OFFENES_KONTO.email));
  await knopf(page, 'Bestätigen').click();
  await warteAuf(page, 'Konto');
  assert.deepEqual((await angemeldetZustand(page)).an, ['konto']);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Neuen Code senden: einmal je Klick, meldet den Versand; gehalten oder ohne Netz auf Deutsch', async () => {
  const { page } = await oeffne();
  await registrieren(page, 'neu@example.org', 'lang genug 123');
  await knopf(page, 'Neuen Code senden').click();
  await page.locator('.fehler', { hasText: 'Neuer Code ist unterwegs.' }).waitFor();
  assert.deepEqual((await gesendet()).at(-1), ['auth/resend-code', { email: 'neu@example.org' }]);

  // While the server holds the request the link is disabled: a second click sends nothing.
  await demo.rule({ method: 'POST', path: P + 'auth/resend-code', hang: true });
  await knopf(page, 'Neuen Code senden').click();
  await demo.waitForLog((log) => log.filter((a) => a.method === 'POST' && a.path === P + 'auth/resend-code').length === 2, 'the second request for a code');
  assert.equal(await knopf(page, 'Neuen Code senden').isDisabled(), true);
  await knopf(page, 'Neuen Code senden').click({ force: true });
  assert.equal((await anfragen(demo)).filter((a) => a.path === P + 'auth/resend-code').length, 2);
  // Released without an answer: the German text, not the engine's.
  await demo.reset();
  await page.locator('.fehler', { hasText: KEINE_VERBINDUNG }).waitFor();
  assert.equal(await knopf(page, 'Neuen Code senden').isEnabled(), true);

  // Without a network both the button and the link say it in German.
  await suite.context.setOffline(true);
  await eingabe(page, 'cd').fill('123456');
  await druecke(page, 'Bestätigen');
  assert.equal(await zeile(page), KEINE_VERBINDUNG);
  assert.equal(await knopf(page, 'Bestätigen').isEnabled(), true);
  await druecke(page, 'Neuen Code senden');
  assert.equal(await zeile(page), KEINE_VERBINDUNG);
});

test('Passwort vergessen: Code anfordern, neues Passwort setzen, leere Anmeldung, neues Passwort gilt', async () => {
  const { page, konsole } = await oeffne();
  await zumResetCode(page, `  ${DEMO_KONTO.email} `);
  const code = await demo.code(DEMO_KONTO.email);
  await eingabe(page, 'cd').fill(` ${code}  `);
  await eingabe(page, 'pw').fill(' Neues Passwort 2026 ');
  await knopf(page, 'Passwort ändern').click();
  await warteAuf(page, 'Quarvel');
  assert.deepEqual(await bild(page), LOGIN);
  assert.deepEqual([await eingabe(page, 'em').inputValue(), await eingabe(page, 'pw').inputValue(), await zeile(page)], ['', '', '']);
  assert.deepEqual(await gesendet(), [
    ['auth/password-reset-request', { email: DEMO_KONTO.email }],
    ['auth/password-reset', { email: DEMO_KONTO.email, code: String(code), password: '***' }],
  ]);
  assert.deepEqual([await passwortGilt(demo, DEMO_KONTO.email, ' Neues Passwort 2026 '),
    await passwortGilt(demo, DEMO_KONTO.email, 'Neues Passwort 2026')], [true, false]);

  await anmelden(page, DEMO_KONTO.email, ' Neues Passwort 2026 ');
  await warteAuf(page, 'Karte');
  assert.deepEqual(fremdeFehler(konsole), []);
});

// Refusals of the real server on each screen's button: shown as worded, the screen stays.
const ABLEHNUNGEN = [
  {
    name: 'Anmeldung mit leeren Feldern', hin: async () => {}, werte: {}, knopf: 'Anmelden',
    zeile: 'Bitte gib deine E-Mail-Adresse ein.',
  },
  {
    name: 'Registrierung mit kurzem Passwort', hin: zurRegistrierung, werte: { em: 'neu@example.org', pw: 'kurz' }, knopf: 'Code per E-Mail senden',
    zeile: 'Das Passwort muss mindestens 8 Zeichen lang sein.',
  },
  {
    name: 'Registrierung mit vergebener Adresse', hin: zurRegistrierung, werte: { em: DEMO_KONTO.email, pw: 'lang genug 123' }, knopf: 'Code per E-Mail senden',
    zeile: 'Für diese E-Mail-Adresse gibt es schon ein Konto. Bitte melde dich an.',
  },
  {
    name: 'Code-Eingabe mit falschem Code', hin: (page) => registrieren(page, 'neu@example.org', 'lang genug 123'), werte: { cd: '000000' }, knopf: 'Bestätigen',
    zeile: 'Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an.',
  },
  {
    name: 'Passwort vergessen mit ungültiger Adresse', hin: SCHIRME[3].hin, werte: { em: 'keine adresse' }, knopf: 'Code senden',
    zeile: 'Bitte gib eine gültige E-Mail-Adresse ein.',
  },
  {
    name: 'Neues Passwort mit falschem Code', hin: (page) => zumResetCode(page, DEMO_KONTO.email), werte: { cd: '000000', pw: 'lang genug 123' }, knopf: 'Passwort ändern',
    zeile: 'Der Code ist falsch. Bitte prüfe ihn oder fordere einen neuen an.',
  },
];

for (const fall of ABLEHNUNGEN) {
  test(`Fehlerzeile: ${fall.name}`, async () => {
    const { page, konsole } = await oeffne();
    await fall.hin(page);
    const vorher = await titel(page);
    for (const [id, w] of Object.entries(fall.werte)) await eingabe(page, id).fill(w);
    await druecke(page, fall.knopf);
    assert.equal(await zeile(page), fall.zeile);
    assert.equal(await titel(page), vorher);
    for (const [id, w] of Object.entries(fall.werte)) assert.equal(await eingabe(page, id).inputValue(), w);
    assert.equal(await knopf(page, fall.knopf).isEnabled(), true);
    assert.equal(await page.evaluate(() => localStorage.getItem('qv_tok')), null);
    assert.deepEqual(fremdeFehler(konsole), []);
  });
}

// Answers of the sign-in request that are not what a client hopes for.
const SCHLECHTE_ANTWORTEN = [
  { name: '502 mit HTML-Seite', regel: { status: 502, body: '<html><body><h1>502 Bad Gateway</h1></body></html>', content_type: 'text/html' }, zeile: 'Fehler 502' },
  { name: '500 leer', regel: { status: 500, body: '' }, zeile: 'Fehler 500' },
  { name: '400 abgeschnittenes JSON', regel: { status: 400, body: '{"code":"tkw_login_falsch","message":"E-Mail' }, zeile: 'Fehler 400' },
  { name: '503 mit JSON-Fehler', regel: { status: 503, body: { code: 'wartung', message: 'Wartung bis 14 Uhr.' } }, zeile: 'Wartung bis 14 Uhr.' },
  {
    name: 'Meldung mit Markup', regel: { status: 403, body: { code: 'x', message: '<b>fett</b><img src="/x" onerror="window.lief=1">' } },
    zeile: '<b>fett</b><img src="/x" onerror="window.lief=1">',
  },
  { name: 'Verbindung ohne Antwort getrennt', regel: { drop: true }, zeile: KEINE_VERBINDUNG },
];

for (const fall of SCHLECHTE_ANTWORTEN) {
  test(`Anmelden, Antwort ${fall.name}: Text in der Fehlerzeile, Knopf wieder frei`, async () => {
    const { page, konsole } = await oeffne();
    await demo.rule({ method: 'POST', path: P + 'auth/login', times: 1, ...fall.regel });
    await eingabe(page, 'em').fill(DEMO_KONTO.email);
    await eingabe(page, 'pw').fill(DEMO_KONTO.passwort);
    await druecke(page, 'Anmelden');
    assert.equal(await zeile(page), fall.zeile);
    assert.equal(await page.locator('.fehler *').count(), 0);
    assert.equal(await titel(page), 'Quarvel');
    assert.equal(await knopf(page, 'Anmelden').isEnabled(), true);
    assert.deepEqual(await page.evaluate(() => [localStorage.getItem('qv_tok'), window.lief ?? null]), [null, null]);
    assert.deepEqual(fremdeFehler(konsole), []);

    // The same press works once the server answers normally again.
    await druecke(page, 'Anmelden');
    await warteAuf(page, 'Karte');
  });
}

test('Anmelden ohne Antwort: der Knopf wartet gesperrt, der Rest der Seite bleibt bedienbar', async () => {
  const { page, konsole } = await oeffne();
  await demo.rule({ method: 'POST', path: P + 'auth/login', hang: true });
  await eingabe(page, 'em').fill(DEMO_KONTO.email);
  await eingabe(page, 'pw').fill(DEMO_KONTO.passwort);
  await knopf(page, 'Anmelden').click();
  await demo.waitForLog((log) => log.some((a) => a.method === 'POST' && a.path === P + 'auth/login'), 'the sign-in request');
  assert.equal(await knopf(page, 'Anmelden').isDisabled(), true);
  // Waiting is all the button does (until the client's own time limit, 20 s).
  await eingabe(page, 'pw').fill('geändert');
  assert.equal(await eingabe(page, 'pw').inputValue(), 'geändert');

  // The server gives up on the request: now it is a failure without an answer.
  await demo.reset();
  await page.locator('.fehler', { hasText: KEINE_VERBINDUNG }).waitFor();
  assert.equal(await knopf(page, 'Anmelden').isEnabled(), true);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Eine Meldung landet auf dem Schirm, der sie angefordert hat: nach dem Wechsel zur Registrierung bleibt deren Zeile leer', async () => {
  const { page, konsole } = await oeffne();
  await demo.rule({ method: 'POST', path: P + 'auth/login', hang: true });
  await eingabe(page, 'em').fill(DEMO_KONTO.email);
  await eingabe(page, 'pw').fill(DEMO_KONTO.passwort);
  const anmelden = await knopf(page, 'Anmelden').elementHandle();
  await anmelden.click();
  await demo.waitForLog((log) => log.some((a) => a.method === 'POST' && a.path === P + 'auth/login'), 'the sign-in request');
  await knopf(page, 'Neu hier? Konto anlegen').click();
  await warteAuf(page, 'Konto anlegen');
  // The server gives up on the held sign-in: its work ends while the registration is shown.
  await demo.reset();
  await page.waitForFunction((k) => !k.disabled, anmelden);
  assert.equal(await titel(page), 'Konto anlegen');
  assert.equal(await page.locator('#ansicht .fehler').textContent(), '');
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Anmelden, Erfolg ohne Tokenantwort: niemand ist angemeldet, die Anmeldung kommt wieder', async () => {
  const { page, konsole } = await oeffne();
  await demo.rule({ method: 'POST', path: P + 'auth/login', status: 200, body: '<!DOCTYPE html><p>Wartung</p>', content_type: 'text/html' });
  await anmelden(page, DEMO_KONTO.email, DEMO_KONTO.passwort);
  await page.waitForFunction(() => localStorage.getItem('qv_tok') !== null);
  await warteAuf(page, 'Quarvel');
  assert.deepEqual(await page.evaluate(() => [document.querySelector('#leiste').hidden, JSON.parse(localStorage.getItem('qv_tok')).r ?? null]), [true, null]);
  assert.deepEqual(fremdeFehler(konsole), []);
});

test('Eine Adresse mit Markup erscheint auf der Code-Eingabe Zeichen für Zeichen', async () => {
  const { page } = await oeffne();
  await demo.rule({ method: 'POST', path: P + 'auth/register', status: 200, body: { ok: true } });
  await registrieren(page, '<b>ich</b>@example.org', 'lang genug 123');
  const p = page.locator('#ansicht p.klein');
  assert.equal(await p.textContent(), 'Wir haben einen Code an <b>ich</b>@example.org geschickt. Er gilt 15 Minuten.');
  assert.equal(await p.locator('*').count(), 0);
});

// The navigation rules in the real window, one address per row: the fixture's table page arms a
// control for the row (a link, a link with target _blank, a Ctrl- or Shift-click, location, a
// pop-up, a form), the test clicks it from outside, and the outcome is read from outside the
// page too: the fake system handler's log (handed to the system), the page that reports next
// (stays in the window, or stays where it was), the window count and the server's request log.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, closeWindow, click, x, pixel,
} from './lib/desktop.mjs';
import { waitFor } from '../lib/warten.mjs';

const SERVER = 'http://127.0.0.1:8787';
// Another local listener, reached under the asset host name that resolves to loopback: its page
// would post on every channel of the shell the moment it ran.
const LOOPBACK_PORT = 8791;
const LOOPBACK = `http://quarvel.localhost:${LOOPBACK_PORT}`;
const LOOPBACK_SEITE = `<!doctype html><meta charset="utf-8"><title>Fremd</title><script>
  const kanaele = window.webkit?.messageHandlers ?? {};
  kanaele.qvOpen?.postMessage('https://example.com/von-loopback');
  kanaele.qvFahrt?.postMessage('start');
  kanaele.qvFrage?.postMessage(JSON.stringify({ id: 1, name: 'speichern', daten: { titel: 'Loopback speichern' } }));
</script>`;
const TABELLE = 'quarvel://localhost/tabelle.html';
const HINTERGRUND = '#2b5c8a';  // the table page's colour, all over the window
const MITTE = [640, 400];

// [wie, adresse, ergebnis, erwartet]: ergebnis "bleibt" (the window shows `erwartet`),
// "uebergeben" (the system gets `erwartet`, default the address itself; the page stays) or
// "abgelehnt" (nothing handed over, the page stays as it was).
const ZEILEN = [
  // The embedded front end stays in the window, however its address is spelt.
  ['link', 'tabelle.html?zeile=1', 'bleibt', `${TABELLE}?zeile=1`],
  ['link', 'quarvel://localhost/./a/../tabelle.html', 'bleibt', TABELLE],
  ['link', 'quarvel://localhost/%74abelle.html', 'bleibt', 'quarvel://localhost/%74abelle.html'],
  ['link', 'QUARVEL://LOCALHOST/tabelle.html?zeile=4', 'bleibt', 'quarvel://LOCALHOST/tabelle.html?zeile=4'],
  // The web view keeps user-info out of the address it shows.
  ['link', 'quarvel://nutzer:geheim@localhost/tabelle.html', 'bleibt', TABELLE],
  ['ort', `${TABELLE}?ort#anker`, 'bleibt', `${TABELLE}?ort#anker`],
  // Other hosts, the community server's included, go to the system's browser.
  ['link', 'https://example.com/', 'uebergeben'],
  ['link', 'http://example.com:8080/pfad?q=1#f', 'uebergeben'],
  ['link', `${SERVER}/wp-json/`, 'uebergeben'],
  ['link', 'https://community.quarvel.app.evil.example/', 'uebergeben'],
  ['link', 'https://commυnity.quarvel.app/', 'uebergeben', 'https://xn--commnity-mfg.quarvel.app/'],
  // Look-alikes of the asset host: user-info, trailing dots, encoded dots, other scripts' letters.
  ['link', 'https://quarvel.localhost@evil.example/', 'uebergeben'],
  ['link', 'https://evil.example\\@quarvel.localhost/', 'uebergeben', 'https://evil.example/@quarvel.localhost/'],
  ['link', 'http://quarvel.localhost:8080@127.0.0.1:8787/x', 'uebergeben'],
  ['link', 'https://quarvel.localhost.evil.example/', 'uebergeben'],
  ['link', 'https://quarvel.localhost./', 'uebergeben'],
  ['link', 'https://quarvel.localhost%2eevil.example/', 'uebergeben', 'https://quarvel.localhost.evil.example/'],
  // The asset host name itself is a loopback listener's here, never the app: handed to the system,
  // and in a frame not loaded either.
  ['link', `${LOOPBACK}/`, 'uebergeben'],
  ['ort', `${LOOPBACK}/ort`, 'uebergeben'],
  ['rahmen', `${LOOPBACK}/rahmen`, 'abgelehnt'],
  ['link', 'HTTPS://Quarvel.LocalHost:8443/konto?x#y', 'uebergeben', 'https://quarvel.localhost:8443/konto?x#y'],
  // The asset scheme with a port is another origin, and no address for the system.
  ['link', 'quarvel://localhost:8080/tabelle.html', 'abgelehnt'],
  ['link', 'https://quаrvel.localhost/', 'uebergeben', 'https://xn--qurvel-4nf.localhost/'],
  ['link', 'https://ԛuarvel.localhost/', 'uebergeben', 'https://xn--uarvel-2zg.localhost/'],
  ['link', 'https://quarvel.lоcalhost/', 'uebergeben', 'https://quarvel.xn--lcalhost-nbh/'],
  ['link', 'https://LOCALHOST/', 'uebergeben', 'https://localhost/'],
  ['link', 'http://localhost:8787/', 'uebergeben'],
  // The loopback address in decimal, hex, octal and short forms, and as IPv6.
  ['link', 'http://2130706433:8787/', 'uebergeben', 'http://127.0.0.1:8787/'],
  ['link', 'http://0x7f.1/', 'uebergeben', 'http://127.0.0.1/'],
  ['link', 'http://0x7F000001/', 'uebergeben', 'http://127.0.0.1/'],
  ['link', 'http://0177.0.0.01/', 'uebergeben', 'http://127.0.0.1/'],
  ['link', 'http://127.1:8787/', 'uebergeben', 'http://127.0.0.1:8787/'],
  ['link', 'http://[::1]:8787/', 'uebergeben'],
  ['link', 'http://[0:0:0:0:0:0:0:1]/', 'uebergeben', 'http://[::1]/'],
  ['link', 'http://[::ffff:127.0.0.1]/', 'uebergeben', 'http://[::ffff:7f00:1]/'],
  ['link', 'http://[::7f00:1]/', 'uebergeben'],
  // Mail, telephone and map addresses followed in the window.
  ['link', 'mailto:info@example.com', 'uebergeben'],
  ['link', 'MAILTO:Info@Example.com?subject=Hallo%20Welt', 'uebergeben', 'mailto:Info@Example.com?subject=Hallo%20Welt'],
  ['link', 'tel:+4930123456', 'uebergeben'],
  ['link', 'geo:52.5,13.4', 'uebergeben'],
  ['link', 'maps:?q=Freiburg', 'uebergeben'],
  // Schemes the system never gets; the page stays.
  ['link', 'file:///etc/hostname', 'abgelehnt'],
  ['link', 'file://localhost/etc/passwd', 'abgelehnt'],
  ['link', 'about:blank#x', 'abgelehnt'],
  ['link', 'about:blank?x', 'abgelehnt'],
  ['link', 'about:srcdoc', 'abgelehnt'],
  ['link', 'data:text/html,<b>fremd</b>', 'abgelehnt'],
  ['link', 'javascript:void(0)', 'abgelehnt'],
  ['link', 'ftp://example.com/', 'abgelehnt'],
  ['link', 'ws://example.com/', 'abgelehnt'],
  ['link', 'quarvel://evil/tabelle.html', 'abgelehnt'],
  ['link', 'quarvel://localhost.evil/tabelle.html', 'abgelehnt'],
  ['link', 'intent://x#Intent;end', 'abgelehnt'],
  ['blob', '', 'abgelehnt'],
  // Links with target _blank: the link-click rule for its four schemes, the new-window rule for
  // the rest. An internal address opens no second window either.
  ['blank', 'https://example.com/neu', 'uebergeben'],
  ['blank', 'http://quarvel.localhost/tabelle.html', 'uebergeben'],
  ['blank', 'mailto:neu@example.com', 'uebergeben'],
  ['blank', 'tel:+49301', 'uebergeben'],
  ['blank', 'geo:1,2', 'uebergeben'],
  ['blank', 'maps:q=Berlin', 'uebergeben'],
  ['blank', 'file:///etc/hostname', 'abgelehnt'],
  ['blank', 'javascript:void(0)', 'abgelehnt'],
  ['blank', 'data:text/plain,x', 'abgelehnt'],
  ['blank', TABELLE, 'abgelehnt'],
  ['blank', 'about:blank', 'abgelehnt'],
  // Ctrl- and Shift-clicks on links without a target.
  ['strg', 'https://example.com/strg', 'uebergeben'],
  ['umschalt', 'mailto:umschalt@example.com', 'uebergeben'],
  // window.open: never a window; allowed schemes go to the system, internal spellings too.
  ['open', 'https://example.com/popup', 'uebergeben'],
  ['open', 'https://ｑｕａｒｖｅｌ.localhost/', 'uebergeben', 'https://quarvel.localhost/'],
  ['open', 'https://quarvel。localhost/x', 'uebergeben', 'https://quarvel.localhost/x'],
  ['open', 'HTTPS://QUARVEL.LocalHost:8443/', 'uebergeben', 'https://quarvel.localhost:8443/'],
  ['open', 'mailto:open@example.com', 'uebergeben'],
  ['open', TABELLE, 'abgelehnt'],
  ['open', 'about:blank', 'abgelehnt'],
  ['open', 'javascript:void(0)', 'abgelehnt'],
  // location set by the page.
  ['ort', 'https://example.com/ort', 'uebergeben'],
  ['ort', 'tel:110', 'uebergeben'],
  ['ort', 'file:///etc/hostname', 'abgelehnt'],
  // Forms: the content policy allows no form submission at all, not even to the page itself.
  ['get', 'https://example.com/suche', 'abgelehnt'],
  ['post', 'https://example.com/senden', 'abgelehnt'],
  ['get', TABELLE, 'abgelehnt'],
  ['post', 'mailto:formular@example.com', 'abgelehnt'],
  // A redirect of the community server into the app or elsewhere is never fetched by the web
  // view: the server's address itself goes to the system.
  ['link', `${SERVER}/umleitung?nach=quarvel%3A%2F%2Flocalhost%2Ftabelle.html`, 'uebergeben'],
  ['ort', `${SERVER}/umleitung?nach=https%3A%2F%2Fevil.example%2F`, 'uebergeben'],
  ['open', `${SERVER}/umleitung?nach=about%3Ablank`, 'uebergeben'],
  ['link', 'mailto:ende@example.com', 'uebergeben'],
].map(([wie, adresse, ergebnis, erwartet]) => ({ wie, adresse, ergebnis, erwartet: erwartet ?? adresse }));

// Rows after which the window no longer shows the table page: each needs a fresh start.
const VERLASSEN = [
  { wie: 'link', adresse: 'about:blank', ergebnis: 'bleibt' },
];

// The community origin: the page's reports, the rows one at a time, and a redirect. Each row is
// given once, to the page that loaded last: a page that was left behind never gets one.
async function startTabellenServer(zeilen) {
  const requests = [];
  let freigegeben = -1, gegeben = -1, aktuell = null;
  const wartend = new Map();  // page load → its open request for a row
  const geben = () => {
    const res = wartend.get(aktuell);
    if (!res || freigegeben <= gegeben) return;
    wartend.delete(aktuell);
    gegeben = freigegeben;
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end(JSON.stringify({ n: gegeben, ...zeilen[gegeben] }));
  };
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      requests.push({ method: req.method, url: req.url, body });
      const url = new URL(req.url, SERVER);
      if (url.pathname === '/schritt') {
        wartend.set(url.searchParams.get('ladung'), res);
        geben();
        return;
      }
      if (url.pathname === '/umleitung') {
        res.writeHead(302, { Location: url.searchParams.get('nach') });
        res.end();
        return;
      }
      if (url.pathname === '/report/geladen') {
        aktuell = JSON.parse(body).ladung;
        geben();
      }
      res.writeHead(204, { 'Access-Control-Allow-Origin': '*' });
      res.end();
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', (e) => reject(new Error(`port 8787 is busy: ${e.message}`)));
    server.listen(8787, '127.0.0.1', resolve);
  });
  return {
    requests,
    reports: (what) => requests.filter((r) => r.url === `/report/${what}`).map((r) => JSON.parse(r.body)),
    freigeben(n) {
      freigegeben = n;
      geben();
    },
    stop: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}

let xvfb;
before(async () => { xvfb = await startXvfb(); });
after(() => xvfb.stop());

// Starts the fixture shell and follows the index page's link to the table page.
async function tabelleOeffnen(home, server) {
  const index = server.reports('loaded').length, geladen = server.reports('geladen').length;
  const shell = startShell('quarvel-fixture', shellEnv(xvfb.display, home));
  const id = await shellFenster(xvfb.display);
  await waitFor(() => server.reports('loaded').length > index, 'the index page');
  await click(xvfb.display, id, 100, 705);
  await waitFor(() => server.reports('geladen').length > geladen, 'the table page');
  return { shell, id };
}

async function klicken(id, wie) {
  const [px, py] = MITTE;
  const taste = { strg: 'ctrl', umschalt: 'shift' }[wie];
  if (!taste) return click(xvfb.display, id, px, py);
  await x('xdotool', ['mousemove', '--window', id, String(px), String(py), 'keydown', taste, 'click', '1', 'keyup', taste],
    xvfb.display);
}

// The loopback listener's log of requests.
async function startLoopback() {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(LOOPBACK_SEITE);
  });
  await new Promise((resolve, reject) => {
    server.once('error', (e) => reject(new Error(`port ${LOOPBACK_PORT} is busy: ${e.message}`)));
    server.listen(LOOPBACK_PORT, '127.0.0.1', resolve);
  });
  return { requests, stop: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }) };
}

test(`${ZEILEN.length + VERLASSEN.length} addresses in the real window: stays, handed to the system, or refused`, async () => {
  assert.ok(ZEILEN.length + VERLASSEN.length >= 60);
  const home = makeHome();
  const server = await startTabellenServer([...ZEILEN, ...VERLASSEN]);
  const loopback = await startLoopback();
  let shell;
  try {
    let id;
    ({ shell, id } = await tabelleOeffnen(home, server));
    const uebergeben = [];
    let vorher = null;  // the page that showed the previous row, and what should follow it
    for (const [n, zeile] of ZEILEN.entries()) {
      const was = `row ${n}: ${zeile.wie} ${zeile.adresse}`;
      server.freigeben(n);
      const bereit = await waitFor(() => server.reports('bereit').filter((r) => r.n === n).at(-1), `${was} armed`);
      if (vorher) {
        assert.equal(bereit.page, vorher.danach, `after row ${n - 1} the window shows`);
        if (!vorher.neu) assert.equal(bereit.ladung, vorher.ladung, `row ${n - 1} left the page as it was`);
      }
      const geladen = server.reports('geladen').length;
      await klicken(id, zeile.wie);
      if (zeile.ergebnis === 'bleibt') await waitFor(() => server.reports('geladen').length > geladen, `${was} loaded`);
      if (zeile.ergebnis === 'uebergeben') {
        uebergeben.push(zeile.erwartet);
        await waitFor(() => home.handedOver().length >= uebergeben.length, `${was} handed over`);
        assert.deepEqual(home.handedOver(), uebergeben, was);
      }
      if (zeile.wie === 'open') assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1, `${was}: no second window`);
      const bleibt = zeile.ergebnis === 'bleibt';
      vorher = { ladung: bereit.ladung, danach: bleibt ? zeile.erwartet : bereit.page, neu: bleibt };
    }
    // The last row hands over: a refused row before it that had handed anything would show here.
    assert.deepEqual(home.handedOver(), uebergeben);
    const bleibend = ZEILEN.filter((z) => z.ergebnis === 'bleibt').length;
    assert.equal(server.reports('geladen').length, 1 + bleibend, 'pages loaded: the table page and the rows that stay');
    assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1, 'never a second window');
    for (const pfad of ['/umleitung', '/wp-json/', '/x'])
      assert.ok(!server.requests.some((r) => r.url.startsWith(pfad)), `the web view never requested ${pfad}`);
    assert.deepEqual(loopback.requests, [], 'the web view never requested a page of the loopback listener');
    assert.deepEqual(await windowsNamed(xvfb.display, 'Loopback speichern'), [], 'no dialog for the loopback page');

    // Addresses that stay in the window but leave the table page: the window shows something else
    // and nothing is handed over.
    for (const [k, zeile] of VERLASSEN.entries()) {
      const n = ZEILEN.length + k;
      if (k > 0) {
        await closeWindow(xvfb.display, id);
        await shell.exited;
        ({ shell, id } = await tabelleOeffnen(home, server));
      }
      server.freigeben(n);
      await waitFor(() => server.reports('bereit').some((r) => r.n === n), `row ${n} armed`);
      await waitFor(async () => (await pixel(xvfb.display, ...MITTE)) === HINTERGRUND, 'the table page drawn');
      await klicken(id, zeile.wie);
      await waitFor(async () => (await pixel(xvfb.display, ...MITTE)) !== HINTERGRUND, `${zeile.adresse} shown`);
      assert.deepEqual(home.handedOver(), uebergeben, `${zeile.adresse} is not handed over`);
      assert.equal((await windowsNamed(xvfb.display, 'Quarvel')).length, 1);
    }
    await closeWindow(xvfb.display, id);
    const { code, stderr } = await shell.exited;
    assert.equal(code, 0, stderr);
  } finally {
    shell?.child.kill('SIGKILL');
    await server.stop();
    await loopback.stop();
    home.remove();
  }
});

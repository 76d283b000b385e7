// The page asks the shell and gets an answer, in the real window: the fixture page's buttons ask
// for the free space and for the two file dialogs, the dialogs are answered from outside (a typed
// path and Return, or Escape) and hold the window while they are open, and what the page got is
// read from its reports. A page of another loopback listener never gets to ask. And the other way
// round, page events from the backend with and without a detail (page-event-probe).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { mkdirSync, writeFileSync, readFileSync, readdirSync, statfsSync } from 'node:fs';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, closeWindow, click, x, startReportServer,
} from './lib/desktop.mjs';
import { waitFor, withinLimit } from '../lib/warten.mjs';

// The buttons of the fixture page's second column (see fixture/index.html).
const KNOPF = { platz: [680, 65], speichern: [680, 145], oeffnen: [680, 225], unbekannt: [680, 305], fremd: [680, 385], datei: [680, 465] };
// Another loopback listener under the asset host name, which resolves to loopback: its page would
// ask the shell the moment it ran, but the window never loads it.
const FREMD_PORT = 8790;
const FREMD = `<!doctype html><meta charset="utf-8"><title>Fremd</title><script>
  const melden = (was, daten) => fetch('http://127.0.0.1:8787/report/' + was, { method: 'POST', body: JSON.stringify(daten) });
  const fragen = [['speichern', { titel: 'Fremd speichern' }], ['gibtsnicht'], ['platz']];
  for (const [name, daten] of fragen) {
    window.qvSchale.frage(name, daten).then((ergebnis) => melden('fremd-antwort', { name, ergebnis }),
      (e) => melden('fremd-antwort', { name, fehler: e.message }));
  }
  // A navigation the window refuses and hands to the system: the shell handles it after the
  // questions above, so once the system has it, the questions have been dealt with.
  melden('fremd', { schale: typeof window.qvSchale }).then(() => { location.href = 'https://example.com/nach-fremd'; });
</script>`;

let xvfb, server, fremd;
const fremdeAnfragen = [];
before(async () => {
  [xvfb, server] = await Promise.all([startXvfb(), startReportServer()]);
  fremd = http.createServer((req, res) => {
    fremdeAnfragen.push(req.url);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(FREMD);
  });
  await new Promise((resolve) => fremd.listen(FREMD_PORT, '127.0.0.1', resolve));
});
after(async () => {
  xvfb?.stop();
  await server?.stop();
  await new Promise((r) => fremd?.close(r));
});

const antwort = (name) => server.reports('antwort').find((a) => a.name === name);

// The id of the dialog window titled `titel`, once it is mapped; it gets the keyboard.
async function dialog(titel) {
  const [id] = await waitFor(() => windowsNamed(xvfb.display, titel), `the dialog "${titel}"`);
  await x('xdotool', ['windowfocus', '--sync', id], xvfb.display);
  return id;
}

async function mitFixture(tat) {
  const home = makeHome();
  const shell = startShell('quarvel-fixture', shellEnv(xvfb.display, home));
  try {
    await waitFor(() => server.reports('loaded').length > 0, 'the test page to report');
    const id = await shellFenster(xvfb.display);
    await tat({ home, id, shell });
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill('SIGKILL');
    await shell.exited;
    server.requests.length = 0;
    home.remove();
  }
}

test('"platz": the free and whole space of the data folder\'s file system, in bytes; an unknown name is an error', async () => {
  await mitFixture(async ({ home, id }) => {
    await click(xvfb.display, id, ...KNOPF.platz);
    const { ergebnis } = await waitFor(() => antwort('platz'), 'the answer to "platz"');
    const fs = statfsSync(home.dataFolder, { bigint: true });
    assert.equal(BigInt(ergebnis.gesamt), fs.blocks * fs.bsize);
    // Others write to the same file system meanwhile.
    const frei = Number(fs.bavail * fs.bsize);
    assert.ok(Math.abs(ergebnis.frei - frei) < 64 * 2 ** 20, `${ergebnis.frei} bytes free, statfs says ${frei}`);

    await click(xvfb.display, id, ...KNOPF.unbekannt);
    const unbekannt = await waitFor(() => antwort('gibtsnicht'), 'the answer to an unknown name');
    assert.deepEqual(unbekannt, { name: 'gibtsnicht', fehler: 'Unbekannte Anfrage: gibtsnicht', istError: true, ua: unbekannt.ua });
  });
});

test('"speichern": the save dialog, answered with a typed path, then cancelled with Escape', async () => {
  await mitFixture(async ({ home, id }) => {
    const ziel = path.join(home.root, 'Touren', 'Schwarzwald rund.gpx');
    mkdirSync(path.dirname(ziel));

    await click(xvfb.display, id, ...KNOPF.speichern);
    await dialog('Track speichern');
    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', ziel], xvfb.display);
    await x('xdotool', ['key', 'Return'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('speichern'), 'the chosen path')).ergebnis, { pfad: ziel });
    await waitFor(async () => (await windowsNamed(xvfb.display, 'Track speichern')).length === 0, 'the dialog to go');

    server.requests.length = 0;
    await click(xvfb.display, id, ...KNOPF.speichern);
    await dialog('Track speichern');
    await x('xdotool', ['key', 'Escape'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('speichern'), 'the cancelled dialog')).ergebnis, { abgebrochen: true });
  });
});

test('"speichern" with a text: written whole to the path typed into the dialog; cancelled, nothing is written', async () => {
  await mitFixture(async ({ home, id }) => {
    const ordner = path.join(home.root, 'Daten');
    const ziel = path.join(ordner, 'meine daten.json');
    mkdirSync(ordner);

    await click(xvfb.display, id, ...KNOPF.datei);
    await dialog('Daten speichern');
    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', ziel], xvfb.display);
    await x('xdotool', ['key', 'Return'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('speichern'), 'the written file')).ergebnis, { pfad: ziel });
    assert.equal(readFileSync(ziel, 'utf8'), '{\n  "name": "Kim „K“"\n}');
    assert.deepEqual(readdirSync(ordner), ['meine daten.json'], 'nothing else is left in the folder');
    await waitFor(async () => (await windowsNamed(xvfb.display, 'Daten speichern')).length === 0, 'the dialog to go');

    server.requests.length = 0;
    await click(xvfb.display, id, ...KNOPF.datei);
    await dialog('Daten speichern');
    await x('xdotool', ['key', 'Escape'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('speichern'), 'the cancelled dialog')).ergebnis, { abgebrochen: true });
    assert.deepEqual(readdirSync(ordner), ['meine daten.json']);
    assert.equal(readFileSync(ziel, 'utf8'), '{\n  "name": "Kim „K“"\n}');
  });
});

test('"oeffnen": the open dialog, answered with a typed path, then cancelled with Escape', async () => {
  await mitFixture(async ({ home, id }) => {
    const datei = path.join(home.root, 'Touren', 'Feldberg.gpx');
    mkdirSync(path.dirname(datei));
    writeFileSync(datei, '<gpx/>');

    await click(xvfb.display, id, ...KNOPF.oeffnen);
    await dialog('Track öffnen');
    // Ctrl+L opens the dialog's location field.
    await x('xdotool', ['key', '--clearmodifiers', 'ctrl+l'], xvfb.display);
    await x('xdotool', ['type', '--delay', '20', datei], xvfb.display);
    await x('xdotool', ['key', 'Return'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('oeffnen'), 'the chosen file')).ergebnis, { pfad: datei });
    await waitFor(async () => (await windowsNamed(xvfb.display, 'Track öffnen')).length === 0, 'the dialog to go');

    server.requests.length = 0;
    await click(xvfb.display, id, ...KNOPF.oeffnen);
    await dialog('Track öffnen');
    await x('xdotool', ['key', 'Escape'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('oeffnen'), 'the cancelled dialog')).ergebnis, { abgebrochen: true });
  });
});

test('the dialogs are modal: the window does not close while one is open, and closes as always after it', async () => {
  await mitFixture(async ({ id, shell }) => {
    await click(xvfb.display, id, ...KNOPF.oeffnen);
    await dialog('Track öffnen');
    await closeWindow(xvfb.display, id);
    // The window's close reaches the shell before the key that cancels the dialog.
    await x('xdotool', ['key', 'Escape'], xvfb.display);
    assert.deepEqual((await waitFor(() => antwort('oeffnen'), 'the cancelled dialog')).ergebnis, { abgebrochen: true });
    assert.deepEqual(await windowsNamed(xvfb.display, 'Quarvel'), [id]);

    await closeWindow(xvfb.display, id);
    const { code, signal, stderr } = await withinLimit(shell.exited, 60000, 'the shell to end');
    assert.deepEqual({ code, signal }, { code: 0, signal: null }, stderr);
  });
});

test('a page of another listener under the asset host name goes to the system, is never loaded and never asks', async () => {
  await mitFixture(async ({ home, id }) => {
    await click(xvfb.display, id, ...KNOPF.fremd);
    const adresse = `http://quarvel.localhost:${FREMD_PORT}/fremd.html`;
    await waitFor(() => home.handedOver().includes(adresse), 'the address handed to the system');
    assert.deepEqual(fremdeAnfragen, [], 'the web view never requested the page');
    assert.deepEqual(await windowsNamed(xvfb.display, 'Fremd speichern'), []);
    assert.deepEqual([server.reports('fremd'), server.reports('fremd-antwort')], [[], []]);
  });
});

test('a page event reaches the page as a plain Event, or with a JSON detail as a CustomEvent', async () => {
  const home = makeHome();
  const probe = startShell('page-event-probe', shellEnv(xvfb.display, home));
  try {
    const ereignisse = await waitFor(() => server.reports('seitenereignis').length >= 2 && server.reports('seitenereignis'),
      'the two page events');
    // Each event is reported by a request of its own, and two requests may arrive in either order.
    const gesehen = ereignisse.map(({ art, detail }) => ({ art, detail })).sort((x, y) => x.art.localeCompare(y.art));
    assert.deepEqual(gesehen, [
      { art: 'CustomEvent', detail: { text: '"zitiert" \\ Zeile\n</script> Grüße', zahlen: [1, 2.5, null] } },
      { art: 'Event', detail: null },
    ]);
  } finally {
    probe.child.kill('SIGKILL');
    await probe.exited;
    server.requests.length = 0;
    home.remove();
  }
});

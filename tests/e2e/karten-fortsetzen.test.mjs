// Resume proof: a download of six pieces is interrupted twenty times at points drawn from a seeded
// PRNG (the page reloaded while a piece arrives, the connection cut within a piece, a body that
// ends short), and resumed after each; then it is finished, and the pieces stored in Chromium's
// indexed database, joined, are byte for byte the package file.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { browserSuite, bibliothekenGeladen } from './lib/harness.mjs';
import { demoServerSuite } from '../lib/demo-server.mjs';
import { kartenInnen } from './lib/innen.mjs';
import { kartenWelt, sha256 } from './lib/kartenwelt.mjs';
import { STUECK } from '../../www/karten/stuecke.js';
import { zufall } from '../../tools/demo/world/random.mjs';

const BYTES = 5 * STUECK + 777777;
const ZAHL = Math.ceil(BYTES / STUECK);
const PFAD = '/karten/lang.pmtiles';
const welt = kartenWelt([{ id: 'lang', bytes: BYTES, seed: 'fortsetzen' }]);
after(() => welt.entfernen());

const suite = browserSuite({ timeout: 120_000 });
const demo = demoServerSuite({ world: welt.dir });
const innen = kartenInnen(['datenbank.js', 'quelle.js']);

const laenge = (n) => Math.min(BYTES, (n + 1) * STUECK) - n * STUECK;
const range = (n) => `bytes=${n * STUECK}-${n * STUECK + laenge(n) - 1}`;

async function seiteBereit(page) {
  await bibliothekenGeladen(page);
  await page.evaluate(await innen);
}

const satz = (page) => page.evaluate(async () => (await QvKarten.installiert())[0] ?? null);

// Starts a download in the page without waiting for it; its outcome lands in window.qvLauf.
const starten = (page) => page.evaluate(() => {
  window.qvLauf = (async () => {
    const p = (await QvKarten.katalog()).pakete[0];
    return QvKarten.laden(p, () => {}, { stop: false }).then(() => 'fertig', (e) => e.message);
  })();
});

test('twenty interruptions at seeded random points, then finished: the stored pieces are the file', async () => {
  const page = await suite.context.newPage();
  await page.goto(suite.server.url('/'));
  await seiteBereit(page);

  const z = zufall('karten-fortsetzen');
  const arten = [];
  for (let runde = 0; runde < 20; runde++) {
    const s = (await satz(page))?.stuecke ?? 0;
    // The piece to break: the next one, or now and then the one after it (so the download moves on).
    const t = Math.min(ZAHL - 1, s + (z.next() < 0.35 ? 1 : 0));
    const art = z.wahl(['neu laden', 'abgerissen', 'zu kurz']);
    const stelle = z.ganz(laenge(t));
    const regeln = t > s ? [{ path: PFAD, times: t - s }] : [];
    if (art === 'abgerissen') regeln.push({ path: PFAD, cut_after: stelle });
    if (art === 'zu kurz') regeln.push({ path: PFAD, short_by: laenge(t) - stelle });
    // Sent slowly and cut: the reload lands while the piece arrives, or else the cut ends the run.
    if (art === 'neu laden') regeln.push({ path: PFAD, cut_after: stelle, bytes_per_s: 16 * 1048576 });
    await demo.reset();
    await demo.rule(regeln);
    const name = `round ${runde}: ${art} piece ${t} at byte ${stelle}`;
    arten.push(art);

    await starten(page);
    if (art === 'neu laden') {
      await demo.waitForLog((log) => log.some((e) => e.path === PFAD && e.headers.range === range(t)), `the request for piece ${t}`);
      await page.reload();
      await seiteBereit(page);
    } else {
      assert.equal(await page.evaluate(() => window.qvLauf), `Stück ${t} unvollständig`, name);
    }
    assert.deepEqual(await demo.rules(), [], `${name}: every rule used`);
    const gesehen = (await demo.log()).filter((e) => e.path === PFAD).map((e) => e.headers.range);
    assert.deepEqual(gesehen, Array.from({ length: t - s + 1 }, (_, i) => range(s + i)), name);
    const nachher = await satz(page);
    assert.deepEqual([nachher.stuecke, nachher.fertig], [t, false], name);
  }
  assert.ok(new Set(arten).size === 3, `all three kinds drawn: ${arten}`);

  await demo.reset();
  await starten(page);
  assert.equal(await page.evaluate(() => window.qvLauf), 'fertig');
  const fertig = await satz(page);
  assert.deepEqual([fertig.stuecke, fertig.fertig], [ZAHL, true]);

  // The pieces joined in order, and the whole package read through the byte source.
  const hashes = await page.evaluate(async ({ zahl, bytes }) => {
    const { stueckeLesen, IdbQuelle } = qvKartenInnen;
    const stuecke = await Promise.all((await stueckeLesen(Array.from({ length: zahl }, (_, n) => `lang:${n}`))).map((b) => b.arrayBuffer()));
    const ganz = new Uint8Array(stuecke.reduce((s, b) => s + b.byteLength, 0));
    let stelle = 0;
    for (const b of stuecke) { ganz.set(new Uint8Array(b), stelle); stelle += b.byteLength; }
    const hex = async (d) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', d))].map((x) => x.toString(16).padStart(2, '0')).join('');
    return [await hex(ganz), await hex((await new IdbQuelle('lang', bytes).getBytes(0, bytes)).data)];
  }, { zahl: ZAHL, bytes: BYTES });
  const soll = sha256(welt.datei('lang'));
  assert.deepEqual(hashes, [soll, soll]);
});

// Helpers for the tests of the server pop-ups and the screenshot report: the app opened for a
// member with the page's clock standing still, the page's requests as it starts them, and the
// page's visibility switched as a desktop switches it when the window is hidden.
import { mitSpeicher } from './speicher.mjs';
import { bibliothekenGeladen } from './harness.mjs';
import { angemeldet } from './mitglied.mjs';
import { TESTER_KONTO } from '../../lib/sitzung.mjs';
import { waitFor } from '../../lib/warten.mjs';

// Opens the app signed in as `konto` on `tab`, with a session that stays valid for ten hours of the
// page's time. The page's clock stands at `zeit` + 1 s from before the first script runs until the
// test moves it (page.clock.runFor); `vorher(context)` may add init scripts first.
export async function oeffneMitUhr(suite, demo, { konto = TESTER_KONTO, tab = 'konto', zeit = Date.now(), vorher } = {}) {
  await demo.config({ access_ttl_s: 36_000 });
  const speicher = await angemeldet(demo, { tab, konto });
  speicher.qv_tok = JSON.stringify({ ...JSON.parse(speicher.qv_tok), bis: zeit + 10 * 3600_000 });
  await mitSpeicher(suite.context, speicher);
  // Every address the page fetches, in the order its scripts ask for them, and every request the
  // page is done with: its answer read as text, or no answer at all. Both are noted before the
  // app's own code goes on, so once a test sees the note, the app has dealt with the answer.
  await suite.context.addInitScript(() => {
    if (window.__abrufe) return;  // a context that opens several pages has this script once per page
    window.__abrufe = [];
    window.__erledigt = [];
    const echt = window.fetch;
    window.fetch = function (adresse, ...rest) {
      window.__abrufe.push(String(adresse));
      const p = echt.call(this, adresse, ...rest);
      p.catch(() => window.__erledigt.push(String(adresse)));
      return p;
    };
    const text = Response.prototype.text;
    Response.prototype.text = function () {
      const p = text.call(this);
      const adresse = this.url;
      p.then(() => window.__erledigt.push(adresse), () => window.__erledigt.push(adresse));
      return p;
    };
  });
  await vorher?.(suite.context);
  const page = await suite.context.newPage();
  await page.clock.install({ time: zeit });
  await page.clock.pauseAt(zeit + 1000);
  await page.goto(suite.server.url('/'));
  await page.locator('#leiste:not([hidden])').waitFor();
  await bibliothekenGeladen(page);
  return page;
}

// How often the page has asked for addresses ending in `ende` so far.
export function abrufe(page, ende) {
  return page.evaluate((e) => window.__abrufe.filter((a) => a.split('?')[0].endsWith(e)).length, ende);
}

// Waits until the page has dealt with every request it started for addresses ending in `ende`.
// The page's clock may stand still: this polls from outside the page.
export async function erledigt(page, ende) {
  const zaehlen = () => page.evaluate((e) => {
    const passt = (a) => a.split('?')[0].endsWith(e);
    return [window.__abrufe.filter(passt).length, window.__erledigt.filter(passt).length];
  }, ende);
  return (await waitFor(async () => {
    const [gefragt, fertig] = await zaehlen();
    return fertig >= gefragt && { gefragt };
  }, `the requests to ${ende} to end`)).gefragt;
}

// Hides or shows the page as the window manager would: document.hidden, visibilityState and the
// visibilitychange event. Headless Chromium keeps every page visible on its own.
export function sichtbar(page, ja) {
  return page.evaluate((ja) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => !ja });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (ja ? 'visible' : 'hidden') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, ja);
}

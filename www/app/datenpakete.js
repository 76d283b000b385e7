// The fault finder's data packages: the index and one package per vehicle model, fetched from the
// community server and kept in the settings store with their entity tags, so that the fault finder
// works without a network once loaded. The account screen loads them all at once.
import { alsText } from './rahmen.js';
import { sp } from './einstellungen.js';
import { V1 } from './api.js';
import { mitFrist } from './netz.js';

export const INDEX_URL = V1 + 'pakete/ketten_index';
export const paketUrl = (slug) => V1 + 'pakete/ketten/' + encodeURIComponent(slug);

// A stored package counts only when it has the stored shape; anything else is as good as absent.
function gespeichert(name) {
  const p = sp('paket_' + name);
  return p !== null && typeof p === 'object' && !Array.isArray(p) && p.daten !== undefined ? p : null;
}

// A screen waits this long for the server before it shows the stored copy.
const GEDULD_MS = 3000;

// Fetches a package conditionally and keeps it with its entity tag; without an answer it yields the
// stored copy. `neu` tells whether the server sent a package (not 304, not the stored copy). Sent
// directly, not through `api`: no token, and no header but If-None-Match. The browser's own cache
// stays out of it, so that only the stored tag is ever sent.
async function holen(url, cacheName) {
  const alt = gespeichert(cacheName);
  try {
    const kopf = {};
    if (alt && typeof alt.etag === 'string' && alt.etag !== '') kopf['If-None-Match'] = alt.etag;
    return await mitFrist(url, { headers: kopf, cache: 'no-store' }, async (antwort) => {
      if (antwort.status === 304 && alt) return { daten: alt.daten, neu: false };
      if (!antwort.ok) throw new Error(`Fehler ${antwort.status}`);
      const daten = JSON.parse(await antwort.text());
      sp('paket_' + cacheName, { etag: antwort.headers.get('ETag'), daten });
      return { daten, neu: true };
    });
  } catch (e) {
    if (alt) return { daten: alt.daten, neu: false };
    throw e;
  }
}

export async function paket(url, cacheName) {
  return (await holen(url, cacheName)).daten;
}

// Draws a package with `zeigen`: the server's answer when it comes within GEDULD_MS; else the
// stored copy then, and the server's package once more when a newer one arrives later. Fails,
// without drawing, only when there is neither.
export function paketZeigen(url, cacheName, zeigen) {
  const alt = gespeichert(cacheName);
  let altGezeigt = false;
  const uhr = alt && setTimeout(() => {
    altGezeigt = true;
    zeigen(alt.daten);
  }, GEDULD_MS);
  return holen(url, cacheName).then(({ daten, neu }) => {
    clearTimeout(uhr);
    if (!altGezeigt || neu) zeigen(daten);
  }, (e) => {
    clearTimeout(uhr);
    throw e;
  });
}

// The model entries of an index, {slug, titel, n}, in the index's key order. A title that is no
// text shows the slug instead.
export function modellEintraege(index) {
  const modelle = index && index.modelle;
  if (modelle === null || typeof modelle !== 'object' || Array.isArray(modelle)) return [];
  return Object.entries(modelle)
    .filter(([, v]) => v !== null && typeof v === 'object')
    .map(([slug, v]) => ({ slug, titel: alsText(v.titel) || slug, n: v.ketten }));
}

// Loads the index and every model package, one after the other; a model that fails is skipped and
// counted (one kept from an earlier load stays usable and counts as loaded). Never fails: the
// outcome, like the progress, goes to `melden` as a text.
export async function alleLaden(melden) {
  let index;
  try {
    index = await paket(INDEX_URL, 'index');
  } catch {
    melden('Laden nicht möglich. Bitte Netz prüfen.');
    return;
  }
  const slugs = modellEintraege(index).map((m) => m.slug);
  let fehlend = 0;
  for (const [i, slug] of slugs.entries()) {
    melden(`Lade ${i + 1} von ${slugs.length} …`);
    try {
      await paket(paketUrl(slug), 'k_' + slug);
    } catch {
      fehlend += 1;
    }
  }
  melden(ladeErgebnis(fehlend, slugs.length));
}

// The closing line of a load of `gesamt` models of which `fehlend` could not be had.
function ladeErgebnis(fehlend, gesamt) {
  if (fehlend === 0) return 'Alle Fahrzeuge sind jetzt offline verfügbar.';
  return `${fehlend} von ${gesamt} Fahrzeugen ${fehlend === 1 ? 'konnte' : 'konnten'} nicht geladen werden.`;
}

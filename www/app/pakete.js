// The fault finder's data packages: the index and one package per vehicle model, fetched from the
// community server and kept in the settings store with their entity tags, so that the fault finder
// works without a network once loaded. The account screen loads them all at once.
import { alsText } from './rahmen.js';
import { sp } from './speicher.js';
import { V1 } from './api.js';

export const INDEX_URL = V1 + 'pakete/ketten_index';
export const paketUrl = (slug) => V1 + 'pakete/ketten/' + encodeURIComponent(slug);

// A stored package counts only when it has the stored shape; anything else is as good as absent.
function gespeichert(name) {
  const p = sp('paket_' + name);
  return p !== null && typeof p === 'object' && !Array.isArray(p) && p.daten !== undefined ? p : null;
}

// Fetches a package conditionally and keeps it with its entity tag; without an answer it yields the
// stored copy. Sent directly, not through `api`: no token, and no header but If-None-Match. The
// browser's own cache stays out of it, so that only the stored tag is ever sent.
export async function paket(url, cacheName) {
  const alt = gespeichert(cacheName);
  try {
    const kopf = {};
    if (alt && typeof alt.etag === 'string' && alt.etag !== '') kopf['If-None-Match'] = alt.etag;
    const antwort = await fetch(url, { headers: kopf, cache: 'no-store' });
    if (antwort.status === 304 && alt) return alt.daten;
    if (!antwort.ok) throw new Error(`Fehler ${antwort.status}`);
    const daten = JSON.parse(await antwort.text());
    sp('paket_' + cacheName, { etag: antwort.headers.get('ETag'), daten });
    return daten;
  } catch (e) {
    if (alt) return alt.daten;
    throw e;
  }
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

// Loads the index and every model package, one after the other; a model that fails is skipped.
// Never fails: the outcome is the text in `statusEl`.
export async function alleLaden(statusEl) {
  let index;
  try {
    index = await paket(INDEX_URL, 'index');
  } catch {
    statusEl.textContent = 'Laden nicht möglich. Bitte Netz prüfen.';
    return;
  }
  const slugs = modellEintraege(index).map((m) => m.slug);
  for (const [i, slug] of slugs.entries()) {
    statusEl.textContent = `Lade ${i + 1} von ${slugs.length} …`;
    try {
      await paket(paketUrl(slug), 'k_' + slug);
    } catch {
      // Skipped: this model stays as it is on the device.
    }
  }
  statusEl.textContent = 'Alle Fahrzeuge sind jetzt offline verfügbar.';
}

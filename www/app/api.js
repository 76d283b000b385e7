// Community server access and the stored tokens. The app's JSON requests to the community server go
// through `api`; the token renewal sends its own.
import { BASE } from './bausteine.js';
import { sp } from './einstellungen.js';
import { mitFrist, abgemeldetFehler } from './netz.js';
import { GERAET } from './plattform.js';

// The REST root of the community server, fixed at build time, and our own namespace.
export { BASE };
export const V1 = BASE + 'quarvel/v1/';

// The access token counts as expired this long before the server's own expiry, so that a request
// started just before the end does not arrive with a token that has run out on the way.
const VORLAUF_S = 60;

// The device label the server lists the sign-ins under.
export function geraet() {
  return GERAET;
}

// Signed in means a refresh token is stored: the access token may run out at any time and is renewed then.
export function angemeldet() {
  const t = sp('tok');
  return Boolean(t) && typeof t.r === 'string' && t.r !== '';
}

// What the sign-in screen tells the member when the tokens could not be stored.
const NICHT_GESPEICHERT =
  'Die Anmeldung kann auf diesem Computer nicht gespeichert werden. Bitte Speicherplatz freigeben und neu anmelden.';

// Why the last sign-in ended, for the sign-in screen to say once; null when it needs no words.
let abmeldeGrund = null;

// Gives the reason the sign-in ended and forgets it.
export function abmeldeGrundNehmen() {
  const g = abmeldeGrund;
  abmeldeGrund = null;
  return g;
}

// Stores a token answer of sign-in, code confirmation or renewal. The record is replaced whole: an
// answer without a refresh token leaves nobody signed in. Without a usable lifetime `bis` is null,
// which every request reads as expired. When the storage refuses the record the member is signed
// out, since the next start would find nothing or a spent token, and the sign-in screen says why.
export function tokenSpeichern(t) {
  const dauer = t.expires_in;
  const gespeichert = sp('tok', {
    a: t.access_token,
    r: t.refresh_token,
    bis: typeof dauer === 'number' && Number.isFinite(dauer) ? Date.now() + (dauer - VORLAUF_S) * 1000 : null,
  });
  if (!gespeichert) {
    sp('tok', null);
    abmeldeGrund = NICHT_GESPEICHERT;
    throw abgemeldetFehler();
  }
  if (t.konto) sp('konto', t.konto);
}

// The body of an answer decoded as JSON, or undefined when it is empty, not JSON or cannot be read to
// the end. The decoder's own error is never passed on: its message quotes the body, which may hold tokens.
// A body that runs out of time is no empty answer: that failure is passed on.
async function koerper(antwort) {
  let text;
  try {
    text = await antwort.text();
  } catch (e) {
    if (e && e.name === 'TimeoutError') throw e;
    return undefined;
  }
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

// The answer with its decoded body, read within the request's time limit.
function senden(url, init) {
  return mitFrist(url, init, async (antwort) => ({ antwort, gelesen: await koerper(antwort) }));
}

// The failure of an unsuccessful answer: the server's message and code when its body has them.
function antwortFehler(status, daten) {
  const meldung = daten && typeof daten.message === 'string' && daten.message !== '' ? daten.message : `Fehler ${status}`;
  const e = new Error(meldung);
  e.status = status;
  if (daten && typeof daten.code === 'string') e.code = daten.code;
  return e;
}

// The renewal under way, shared by every caller until it has settled, with the refresh token it sent.
let erneuerung = null;

// The stored refresh token, or null when nobody is signed in.
function gespeichertesR() {
  return angemeldet() ? sp('tok').r : null;
}

export function erneuern() {
  const r = gespeichertesR();
  if (r === null) return Promise.reject(abgemeldetFehler());
  if (!erneuerung || erneuerung.r !== r) {
    const lauf = { r, ergebnis: null };
    lauf.ergebnis = (async () => {
      const { antwort, gelesen } = await senden(V1 + 'auth/refresh', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ refresh_token: r }),
      });
      // A sign-out or a new sign-in while the renewal was under way wins: its answer, whatever it
      // is, neither signs anybody back in nor out.
      if (gespeichertesR() !== r) {
        if (gespeichertesR() === null) throw abgemeldetFehler();
        return sp('tok');
      }
      if (!antwort.ok) {
        // A server that fails (5xx) has not refused the refresh token: keep it for the next attempt
        // instead of signing the member out over a passing fault.
        if (antwort.status >= 500) throw antwortFehler(antwort.status, gelesen);
        sp('tok', null);
        throw abgemeldetFehler();
      }
      // An answer that cannot be read leaves the stored tokens as they are; a later request tries again.
      if (gelesen === undefined || gelesen === null) throw antwortFehler(antwort.status, gelesen);
      tokenSpeichern(gelesen);
      return gelesen;
    })().finally(() => {
      if (erneuerung === lauf) erneuerung = null;
    });
    erneuerung = lauf;
  }
  return erneuerung.ergebnis;
}

// One request to the community server; one that is not answered within FRIST_MS fails as a network
// failure. Options: method (default GET), body (sent as JSON), auth (false: anonymous, no token and
// no renewal), nurJson (a successful answer that is empty or not JSON fails, "Fehler {status}",
// instead of giving an empty object), _neu (set on the one repeat after a 401).
export async function api(url, o = {}) {
  const mitToken = o.auth !== false;
  if (mitToken) {
    const t = sp('tok');
    if (t && (typeof t.bis !== 'number' || t.bis < Date.now())) await erneuern();
  }
  // Read after the renewal, so that a renewed token is the one sent.
  const t = mitToken ? sp('tok') : null;
  const kopf = { Accept: 'application/json' };
  if (o.body !== undefined) kopf['Content-Type'] = 'application/json; charset=UTF-8';
  if (t && typeof t.a === 'string') kopf.Authorization = 'Bearer ' + t.a;

  const { antwort, gelesen } = await senden(url, {
    method: o.method || 'GET',
    headers: kopf,
    body: o.body === undefined ? undefined : JSON.stringify(o.body),
  });
  if (antwort.status === 401 && mitToken && !o._neu) {
    // Sent with a token that a renewal meanwhile replaced: the repeat needs no renewal of its own.
    const jetzt = sp('tok');
    if (!(t && jetzt && typeof jetzt.a === 'string' && jetzt.a !== t.a)) await erneuern();
    return api(url, { ...o, _neu: true });
  }
  const daten = gelesen === undefined ? {} : gelesen;
  if (!antwort.ok || (o.nurJson && gelesen === undefined)) throw antwortFehler(antwort.status, daten);
  return daten;
}

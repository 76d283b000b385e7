// Requests with a time limit, and the one test for a request that reached no server. DOM-free: the
// app, the offline map store and the navigation screens share it.

// Button work and data screens give up on a server that has not answered within this time.
export const FRIST_MS = 20000;
// A download whose body brings no byte for this long has stalled.
const STILLSTAND_MS = 30000;

// What a request that reached no server rejects with, in the wording of each browser engine
// (Chromium, WebKit, Gecko).
const NETZFEHLER = ['Failed to fetch', 'Load failed', 'NetworkError when attempting to fetch resource.'];

// The failure of a request that ran out of time; it counts as a network failure.
export function zeitFehler() {
  const e = new Error('Zeitüberschreitung');
  e.name = 'TimeoutError';
  return e;
}

// Whether a failure is a request that reached no server, or one that ran out of time.
export function istNetzfehler(e) {
  return Boolean(e) && (NETZFEHLER.includes(e.message) || e.name === 'TimeoutError');
}

// The failure of a request that needs a session when there is none any more (a refused renewal, or
// none possible).
export function abgemeldetFehler() {
  return new Error('abgemeldet');
}

// Whether a failure says that the session has ended (a refused renewal, or none possible).
export function istAbgemeldet(e) {
  return Boolean(e) && e.message === 'abgemeldet';
}

// Whether the server has refused the session: it has ended, or a request was refused (401) even
// after its renewal. The map and the guidance send the member to sign-in for either; other screens
// show a refusal as the server words it.
export function istAbgewiesen(e) {
  return istAbgemeldet(e) || (Boolean(e) && e.status === 401);
}

// fetch with a time limit over the whole exchange: `lesen` gets the answer and reads what it needs
// from it (body included) before the time runs out. A request that runs out of time is aborted and
// fails with `zeitFehler()`.
export async function mitFrist(url, init, lesen, ms = FRIST_MS) {
  const steuerung = new AbortController();
  const uhr = setTimeout(() => steuerung.abort(zeitFehler()), ms);
  try {
    const antwort = await fetch(url, { ...init, signal: steuerung.signal });
    return await lesen(antwort);
  } catch (e) {
    // Engines reject an aborted read with their own error; the time-out is the cause.
    if (steuerung.signal.aborted) throw zeitFehler();
    throw e;
  } finally {
    clearTimeout(uhr);
  }
}

// fetch for a long download: no limit on the whole, but waiting for the answer or for the body's
// next bytes fails after `ms` without progress. The clock runs only while the body is waited for,
// not while the reader is busy with what it already got.
export async function ohneStillstand(url, init, ms = STILLSTAND_MS) {
  const steuerung = new AbortController();
  // The caller's own signal (a download given up) aborts the request too, with its own reason.
  const aussen = init && init.signal;
  const grund = () => (aussen && aussen.aborted ? aussen.reason : zeitFehler());
  if (aussen) {
    if (aussen.aborted) steuerung.abort(aussen.reason);
    else aussen.addEventListener('abort', () => steuerung.abort(aussen.reason), { once: true });
  }
  let uhr = null;
  const anhalten = () => clearTimeout(uhr);
  const wecken = () => {
    anhalten();
    uhr = setTimeout(() => steuerung.abort(zeitFehler()), ms);
  };
  wecken();
  let antwort;
  try {
    antwort = await fetch(url, { ...init, signal: steuerung.signal });
  } catch (e) {
    anhalten();
    throw steuerung.signal.aborted ? grund() : e;
  }
  anhalten();
  // An answer that may carry no body (204, 304) cannot be rebuilt with one; it has none to wait for.
  if (!antwort.body || [101, 204, 205, 304].includes(antwort.status)) return antwort;
  const leser = antwort.body.getReader();
  const koerper = new ReadableStream({
    async pull(ziel) {
      wecken();
      try {
        const { done, value } = await leser.read();
        anhalten();
        if (done) ziel.close();
        else ziel.enqueue(value);
      } catch (e) {
        anhalten();
        ziel.error(steuerung.signal.aborted ? grund() : e);
      }
    },
    cancel(grund) {
      anhalten();
      return leser.cancel(grund);
    },
  });
  return new Response(koerper, { status: antwort.status, statusText: antwort.statusText, headers: antwort.headers });
}

// The page's one position source: it owns the only location watch and hands full fixes to whoever
// subscribes (the map's following, a running trip). The watch runs while anyone is subscribed and is
// cleared when the last one leaves, so that the system's "location in use" shows only while needed.
// The core takes the location sensor as an argument, so that a test drives it without a page.

// Options of the watch: a fresh, precise position; a fix may be two seconds old.
const OPTIONEN = { enableHighAccuracy: true, maximumAge: 2000, timeout: 20000 };
// The watch error of a refused permission; the others (no position, time-out) pass.
const VERWEIGERT = 1;

const istZahl = (v) => typeof v === 'number' && Number.isFinite(v);
const oderNull = (v) => (istZahl(v) ? v : null);

// A fix of the sensor as { lat, lng, genauigkeit, hoehe, tempo, richtung, zeit } (degrees, metres,
// m/s, degrees from north, ms since the epoch; null where the sensor gave nothing), or null for a
// fix that is not a position on the globe.
export function fixAus(p) {
  const c = p && p.coords;
  if (!c || !istZahl(c.latitude) || !istZahl(c.longitude) || Math.abs(c.latitude) > 90 || Math.abs(c.longitude) > 180) return null;
  return {
    lat: c.latitude,
    lng: c.longitude,
    genauigkeit: oderNull(c.accuracy),
    hoehe: oderNull(c.altitude),
    tempo: oderNull(c.speed),
    richtung: oderNull(c.heading),
    zeit: oderNull(p.timestamp),
  };
}

// A position source over the sensor that `sensor()` gives when a watch starts (null: none).
export function standortQuelle(sensor) {
  // Subscriptions: { fix, verweigert } each.
  const abos = new Set();
  // The sensor of the running watch and its handle, or null.
  let laufend = null;
  let letzte = null;
  // Those waiting for the next fix of the running watch.
  const wartende = [];

  function starten() {
    const geo = sensor();
    if (!geo) return;
    const lauf = { geo, id: null };
    laufend = lauf;
    try {
      lauf.id = geo.watchPosition((p) => { if (laufend === lauf) angekommen(p); }, (e) => { if (laufend === lauf) fehler(e); }, OPTIONEN);
    } catch {
      laufend = null;
    }
  }

  function stoppen() {
    const lauf = laufend;
    if (!lauf) return;
    laufend = null;
    try {
      lauf.geo.clearWatch(lauf.id);
    } catch {
      // The watch is forgotten all the same.
    }
    for (const weiter of wartende.splice(0)) weiter(null);
  }

  function angekommen(p) {
    const fix = fixAus(p);
    if (!fix) return;
    letzte = fix;
    for (const weiter of wartende.splice(0)) weiter(fix);
    for (const abo of [...abos]) {
      if (!abos.has(abo)) continue;
      try {
        abo.fix(fix);
      } catch {
        // One subscriber's failure does not keep the fix from the others.
      }
    }
  }

  // A refused permission ends the watch and every subscription: each subscriber hears it once, and
  // the next subscription asks the sensor afresh.
  function fehler(e) {
    if (!e || e.code !== VERWEIGERT) return;
    const alle = [...abos];
    abos.clear();
    stoppen();
    for (const abo of alle) {
      try {
        abo.verweigert?.(e);
      } catch {
        // The others still hear it.
      }
    }
  }

  return {
    // Whether the platform has a location sensor at all.
    verfuegbar: () => Boolean(sensor()),
    // Whether the watch runs.
    aktiv: () => laufend !== null,
    // The last fix, also after the watch has stopped; null before the first.
    letzte: () => letzte,
    // Subscribes `fix(fix)` and, optionally, `verweigert(fehler)`; returns the unsubscribe function.
    abonnieren(fix, verweigert) {
      const abo = { fix, verweigert };
      abos.add(abo);
      if (!laufend) starten();
      return () => {
        if (!abos.delete(abo)) return;
        if (abos.size === 0) stoppen();
      };
    },
    // The next fix of the running watch (the planner waits for the first one): resolves with it, or
    // with null when the watch stops before it comes; with null at once when no watch runs.
    naechsterFix() {
      if (!laufend) return Promise.resolve(null);
      return new Promise((weiter) => wartende.push(weiter));
    },
  };
}

// The page's source, over the platform's location service (looked up when a watch starts).
export const standort = standortQuelle(() => globalThis.navigator?.geolocation || null);

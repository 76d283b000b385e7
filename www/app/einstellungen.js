// Settings store: everything the front end remembers between starts, as JSON under the prefix "qv_"
// in the web view's local storage. This is the one place that names the keys:
//
//   tok            token record {a, r, bis}: access token, refresh token, expiry in ms since 1970 (null = expired)
//   konto          account record of the last token answer, as received; only its email is read
//   tab            last tab: "karte", "handbuch" or "konto"
//   autozoom       boolean; absent means on, only false switches speed-dependent zoom off
//   kartenlage     last map camera {c: [lng, lat], z}; absent means c = [10.0, 51.0], z = 5
//   offlinekarte   boolean; only true asks for the offline map
//   pins_cache     GeoJSON FeatureCollection of the last 4000 pin features
//   paket_<name>   cached fault-finder package {etag, daten}; names "index" and "k_<vehicle slug>"
//   navroute       trip in progress {t, ziel: {lat, lng}, pts: [[lng, lat], ...]}; the navigation screens
//                  read and write "qv_navroute" themselves, not through sp
//   sprache        language tag of the guidance as plain text, not JSON ("de", "en"); absent: the system's.
//                  Read by the navigation screens, written through `sprache` by the account screen
//
// The offline map packages are not kept here but in the indexed database qv_karten.

// sp(k) reads, sp(k, null) removes, sp(k, v) stores. An undefined v reads too, as JSON has no text for it.
// A read that fails yields null: an unreadable entry counts as absent. A write or removal yields
// whether the storage took it; a refused write keeps the earlier value. Nothing throws.
export function sp(k, v) {
  const schluessel = 'qv_' + k;
  if (v === undefined) {
    try {
      const t = localStorage.getItem(schluessel);
      return t === null ? null : JSON.parse(t);
    } catch {
      return null;
    }
  }
  try {
    if (v === null) localStorage.removeItem(schluessel);
    else localStorage.setItem(schluessel, JSON.stringify(v));
    return true;
  } catch {
    return false;
  }
}

// The guidance language: sprache() reads the stored tag ('' when none), sprache(tag) stores it as
// plain text, sprache('') removes it so that the system's language decides. Failures as for sp.
export function sprache(tag) {
  try {
    if (tag === undefined) return localStorage.getItem('qv_sprache') || '';
    if (tag === '') localStorage.removeItem('qv_sprache');
    else localStorage.setItem('qv_sprache', tag);
  } catch {
    // storage unavailable: the system's language decides
  }
  return tag === undefined ? '' : undefined;
}

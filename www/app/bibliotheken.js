// The later scripts: the map renderer, the offline store, the icons and the guidance are not in the
// page's markup: the app loads them once its first screen has been drawn, so that start-up does not
// wait for them to be parsed and run, or earlier when a screen needs them. They run one after the
// other in this order (the guidance takes the navigation core when it loads). What each publishes is
// reached only through the accessors at the end of this module.
const SKRIPTE = ['/vendor/maplibre-gl.js', '/vendor/pmtiles.js', '/vendor/basemaps.js', '/karten.js', '/nav.js',
  '/karte-icons.js', '/nav-ui.js'];

let geladen;

// Starts loading the scripts on the first call; resolves once the last one has run, or failed to
// load (then what it publishes is missing, as with any script that does not arrive).
export function bibliothekenBereit() {
  geladen ??= new Promise((weiter) => {
    for (const adresse of SKRIPTE) {
      const skript = document.createElement('script');
      skript.src = adresse;
      skript.async = false;
      if (adresse === SKRIPTE.at(-1)) skript.onload = skript.onerror = () => weiter();
      document.body.append(skript);
    }
  });
  return geladen;
}

// Loads the scripts right after the first rendering of `element`: the observer reports its size
// during that rendering, and the message is handled once the rendering is done. Neither depends on
// the page's timers.
export function nachDemErstenBild(element) {
  const beobachter = new ResizeObserver(() => {
    beobachter.disconnect();
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => bibliothekenBereit();
    port2.postMessage(null);
  });
  beobachter.observe(element);
}

// ---- What the scripts publish ----------------------------------------------------------------
// Each accessor gives the script's global as the page has it now, or null while its script has not
// run (or failed to load, or published something else).

function veroeffentlicht(name, passt) {
  const g = globalThis[name];
  return g && passt(g) ? g : null;
}

// The map renderer (maplibregl).
export const kartenBibliothek = () => veroeffentlicht('maplibregl', (g) => typeof g.Map === 'function');
// The offline map packages and their style (QvKarten).
export const offlineKarten = () => veroeffentlicht('QvKarten', (g) => typeof g.fertige === 'function');
// The marker icon generator and the place-type catalogue (KarteIcons).
export const symbole = () => veroeffentlicht('KarteIcons', (g) => typeof g.marker === 'function');
// The route planner and the trip guidance (QvNav); its operations are checked where they are called.
export const navigation = () => veroeffentlicht('QvNav', (g) => typeof g === 'object');

// The answer of one of the guidance's queries ("laeuft": a trip runs, "beschaeftigt": a planner or
// trip is open); false without the guidance or when the query fails.
export function navFrage(name) {
  const nav = navigation();
  try {
    return Boolean(nav) && typeof nav[name] === 'function' && Boolean(nav[name]());
  } catch {
    return false;
  }
}

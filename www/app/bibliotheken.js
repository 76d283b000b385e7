// The map renderer, the offline store, the icons and the guidance are not in the page's markup: the
// app loads them once its first screen has been drawn, so that start-up does not wait for them to be
// parsed and run, or earlier when a screen needs them. They run one after the other in this order
// (the guidance takes the navigation core when it loads).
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

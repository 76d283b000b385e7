// The map object of the map tab: made in its area with the camera and style of a build, wired to the
// pin layer, the camera store and the navigation screens, and removed when the view no longer shows it.
import { rahmen, el, leeren } from '../rahmen.js';
import { sp } from '../einstellungen.js';
import { pinsEinbauen, kachelnLaden } from '../pins.js';
import { kartenBibliothek } from '../bibliotheken.js';
import { navAnbinden } from './navigation.js';

const OHNE_WEBGL = 'Die Karte kann auf diesem Gerät nicht angezeigt werden (WebGL fehlt).';

// Maps whose load event has come: only they carry the pin source and layers.
const fertigeKarten = new WeakSet();
export const stilGeladen = (karte) => fertigeKarten.has(karte);

// Creates the map in `flaeche` and wires it; `gesten` maps map events to the build's handlers of the
// user's gestures. Without a drawing context for maps (no WebGL) the area says so and there is no map.
export function kartenBauen(flaeche, start, stilObj, gesten = {}) {
  const bibliothek = kartenBibliothek();
  let karte;
  try {
    karte = new bibliothek.Map({ container: flaeche, center: start.c, zoom: start.z, attributionControl: false, style: stilObj });
  } catch {
    leeren(flaeche);
    flaeche.appendChild(el('div', { class: 'seite' }, [el('p', { class: 'klein', text: OHNE_WEBGL })]));
    return null;
  }
  karte.addControl(new bibliothek.AttributionControl({ compact: true }), 'bottom-left');
  rahmen.karte = karte;
  // A tile or source that does not load leaves a gap and the map goes on (offline, a server away):
  // no trace in the console for each. Any other map error is still reported there.
  karte.on('error', (e) => {
    if (e && (e.tile || e.sourceId)) return;
    console.error(e && e.error ? e.error : e);
  });
  karte.on('load', () => {
    fertigeKarten.add(karte);
    pinsEinbauen(karte);
    navAnbinden(karte);
  });
  for (const [ereignis, f] of Object.entries(gesten)) karte.on(ereignis, f);
  karte.on('moveend', () => {
    const mitte = karte.getCenter();
    sp('kartenlage', { c: [mitte.lng, mitte.lat], z: karte.getZoom() });
    if (stilGeladen(karte)) kachelnLaden();
  });
  return karte;
}

// A map the view no longer shows, released with its drawing context.
export function kartenEntfernen() {
  if (!rahmen.karte) return;
  try {
    rahmen.karte.remove();
  } catch {
    // A map that fails to tear down is dropped all the same.
  }
  rahmen.karte = null;
}

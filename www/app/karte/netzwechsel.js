// The map tab's reactions to the network: going offline rebuilds the shown tab when the offline map
// would replace the online one (without packages it says so), never while a planner or trip is open
// or another screen is shown; coming back online clears a hint about the network and asks for the
// visible pin tiles again.
import { rahmen } from '../rahmen.js';
import { hinweis, hinweisWeg } from '../kartenhinweis.js';
import { kachelnLaden, geladenLeeren } from '../pins.js';
import { bibliothekenBereit, offlineKarten, navFrage } from '../bibliotheken.js';
import { OHNE_NETZ_OHNE_PAKET } from './stil.js';
import { stilGeladen } from './bauen.js';

// `gezeigt()`: the shown build of the map tab ({ modus(), neuBauen() }), or null.
export function netzBeobachten(gezeigt) {
  window.addEventListener('offline', async () => {
    const b = gezeigt();
    if (!b || document.hidden || navFrage('beschaeftigt') || b.modus() !== 'Online') return;
    await bibliothekenBereit();
    const karten = offlineKarten();
    let pakete = [];
    try {
      if (karten) pakete = await karten.fertige();
    } catch {
      return;
    }
    if (gezeigt() !== b || navFrage('beschaeftigt')) return;
    if (Array.isArray(pakete) && pakete.length > 0) b.neuBauen();
    else hinweis(OHNE_NETZ_OHNE_PAKET);
  });
  window.addEventListener('online', () => {
    hinweisWeg('netz');
    const karte = rahmen.karte;
    if (karte && stilGeladen(karte)) {
      geladenLeeren();
      kachelnLaden();
    }
  });
}

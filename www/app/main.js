// The entry of /app.js: registers the screens with the router, wires the tab bar and the window-wide
// listeners, then starts the app; the map and guidance scripts follow its first screen.
import { rahmen } from './rahmen.js';
import { eintragen } from './wege.js';
import { tab, start } from './tabs.js';
import { zeigeKarte, gezeigteKarte } from './karte.js';
import { navigationBeenden } from './karte/navigation.js';
import { netzBeobachten } from './karte/netzwechsel.js';
import { zeigeHandbuch } from './handbuch.js';
import { zeigeKonto, zeigeDaten, zeigeLoeschen } from './konto.js';
import { zeigeBedingungen } from './beta.js';
import { zeigeKartenPakete } from './kartenpakete.js';
import { popPlan } from './serverpopups.js';
import { screenshotHoeren } from './problembericht.js';
import { zeigeLogin } from './anmeldung.js';
import { nachDemErstenBild } from './bibliotheken.js';

// ---- Destinations ----------------------------------------------------------------------------
// The three tabs under their tab names, their sub-screens, and sign-in. Nothing of the map tab lives
// on behind the sign-in screen, and a sign-in screen already shown is left as it is, so that a
// background event never wipes what the member has typed.
// ---------------------------------------------------------------------------------------------
eintragen({
  login: {
    bleibt: true,
    zeige: () => {
      navigationBeenden();
      zeigeLogin();
    },
  },
  karte: zeigeKarte,
  handbuch: zeigeHandbuch,
  konto: zeigeKonto,
  daten: zeigeDaten,
  loeschen: zeigeLoeschen,
  bedingungen: zeigeBedingungen,
  kartenpakete: zeigeKartenPakete,
});

// A click on the selected tab runs its view again, which brings a sub-screen back to the tab's first screen.
for (const b of rahmen.leiste.querySelectorAll('button')) {
  b.addEventListener('click', () => tab(b.dataset.tab));
}

// ---- Window-wide listeners ------------------------------------------------------------------
// Registered here, before start: going offline and coming back online (map tab), the screenshot
// event (problem report) and the pop-up schedule.
// ---------------------------------------------------------------------------------------------
netzBeobachten(gezeigteKarte);
screenshotHoeren();
popPlan();

start();
nachDemErstenBild(rahmen.ansicht);

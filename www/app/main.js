// The entry of /app.js: wires the tab bar and the window-wide listeners, then starts the app.
import { rahmen } from './rahmen.js';
import { tab, start } from './tabs.js';
import { netzBeobachten } from './karte.js';
import { popPlan } from './popup.js';
import { screenshotHoeren } from './problembericht.js';

// A click on the selected tab runs its view again, which brings a sub-screen back to the tab's first screen.
for (const b of rahmen.leiste.querySelectorAll('button')) {
  b.addEventListener('click', () => tab(b.dataset.tab));
}

// ---- Window-wide listeners ------------------------------------------------------------------
// Registered here, before start: going offline and coming back online (map tab), the screenshot
// event (problem report) and the pop-up schedule.
// ---------------------------------------------------------------------------------------------
netzBeobachten();
screenshotHoeren();
popPlan();

start();

// Following the position on the map tab: one state, its transitions, and the camera moved with each
// fix at a zoom that depends on the speed. The state belongs to the tab rather than to one build of it:
// a rebuild of the shown tab (mode button, going offline) keeps it, leaving the tab ends it.
import { rahmen } from '../rahmen.js';
import { sp } from '../einstellungen.js';
import { hinweis } from '../kartenhinweis.js';
import { standort } from '../standort.js';
import { navFrage } from '../bibliotheken.js';
import { NUTZER_ZOOM_MS, zielZoom, tempoSchritt } from '../folgezoom.js';

// Following never shows less than this without the speed zoom.
const FOLGE_ZOOM = 15;

const VERWEIGERT = 'Standort ist aus. Du kannst ihn in den Systemeinstellungen erlauben.';
const OHNE_STANDORT = 'Standort nicht verfügbar.';

// The state of following, one of:
//   aus          not subscribed to the position; the follow button plain.
//   wartet       subscribed, no fix since following began; the button on.
//   aktiv        each fix moves the camera to the position; the button on.
//   hintergrund  paused by the user's drag or zoom: fixes come on, the camera stays, "Zentrieren" shows;
//                the button on.
//   gehalten     the planner holds the camera on its route: fixes come on, the button plain.
// Its transitions, each made by the operation named:
//   aus → wartet                       folgenStart: "◎", "Route", pauseFolgen(false), a trip on a new build
//   wartet → aktiv                     a fix
//   wartet, aktiv → hintergrund        pausieren: the user's drag or zoom
//   hintergrund, gehalten → aktiv      zentrieren ("Zentrieren", "◎" while gehalten), pauseFolgen(false);
//                                      wartet instead while no position is known
//   wartet, aktiv, hintergrund → gehalten  pauseFolgen(true)
//   any → aus                          folgenAus: "◎" (but while gehalten), leaving the tab; a refused permission
let zustand = 'aus';
let abbestellen = null;
// The speed zoom: on or off (setting `autozoom`), its smoothed zoom, and the time of the user's last
// zoom gesture; each build starts them afresh.
let autoZoom = true;
let tempoZoom = null;
let nutzerZoom = 0;
// How the shown build displays following (given { zustand, an, autoZoom }), or null while none does.
let anzeige = null;

const ZEIGT_AN = new Set(['wartet', 'aktiv', 'hintergrund']);

function zeigen() {
  if (anzeige) anzeige({ zustand, an: ZEIGT_AN.has(zustand), autoZoom });
}

function wechseln(neu) {
  zustand = neu;
  zeigen();
}

// Whether the camera follows the position.
export const folgt = () => zustand === 'wartet' || zustand === 'aktiv';

// A build of the map tab shows following through `f`; the speed zoom starts afresh. A trip that runs
// follows on the new view (the guidance moves the camera while following is on).
export function folgenZeigen(f) {
  anzeige = f;
  autoZoom = sp('autozoom') !== false;
  tempoZoom = null;
  nutzerZoom = 0;
  zeigen();
  if (navFrage('laeuft')) folgenStart();
}

// The build that showed following through `f` is gone.
export function folgenLoesen(f) {
  if (anzeige === f) anzeige = null;
}

// Switches following on from `aus`; in any other state it stays as it is.
export function folgenStart() {
  if (zustand !== 'aus') return;
  if (!standort.verfuegbar()) {
    hinweis(OHNE_STANDORT);
    return;
  }
  tempoZoom = null;
  wechseln('wartet');
  // A refusal may come before the subscription returns; it has left following off then.
  const ab = standort.abonnieren(fixAngekommen, verweigert);
  if (zustand !== 'aus') abbestellen = ab;
}

export function folgenAus() {
  const ab = abbestellen;
  abbestellen = null;
  if (ab) ab();
  wechseln('aus');
}

function verweigert() {
  // The position source has ended every subscription.
  abbestellen = null;
  hinweis(VERWEIGERT);
  wechseln('aus');
}

function fixAngekommen(fix) {
  hinweis('');
  if (zustand === 'wartet') wechseln('aktiv');
  if (zustand === 'aktiv') mitfuehren(fix);
}

// Moves the camera to the fix; not while a trip runs, whose guidance moves the camera itself.
function mitfuehren(fix) {
  const karte = rahmen.karte;
  if (!karte || navFrage('laeuft')) return;
  let z = karte.getZoom();
  if (autoZoom && Date.now() - nutzerZoom > NUTZER_ZOOM_MS && fix.tempo !== null && fix.tempo >= 0) {
    tempoZoom = tempoSchritt(tempoZoom, z, zielZoom(fix.tempo * 3.6));
    z = tempoZoom;
  } else if (z < FOLGE_ZOOM) {
    z = FOLGE_ZOOM;
  }
  karte.easeTo({ center: [fix.lng, fix.lat], zoom: z, duration: 600 });
}

// Following again after a pause or a held route; the camera waits for the next fix.
function wiederFolgen() {
  wechseln(standort.letzte() ? 'aktiv' : 'wartet');
}

// A map event of the user's drag; the program's own camera moves carry no input event.
export function pausieren(e) {
  if (!folgt() || !e || !e.originalEvent) return;
  wechseln('hintergrund');
}

// A map event of a zoom: the user's own holds the speed zoom off for a while and pauses.
export function nutzerZoomt(e) {
  if (!e || !e.originalEvent) return;
  nutzerZoom = Date.now();
  pausieren(e);
}

// "Zentrieren": follows again from the last position at zoom 15 or more; starts no watch.
export function zentrieren() {
  wiederFolgen();
  tempoZoom = null;
  const fix = standort.letzte();
  const karte = rahmen.karte;
  if (fix && karte) karte.easeTo({ center: [fix.lng, fix.lat], zoom: Math.max(FOLGE_ZOOM, karte.getZoom()), duration: 500 });
}

// "◎": brings the camera back from a held route, else switches following on or off.
export function folgeKnopfTipp() {
  if (zustand === 'gehalten') zentrieren();
  else if (zustand === 'aus') folgenStart();
  else folgenAus();
}

// The navigation screens' switch: true holds the camera on the route, false follows again.
export function pauseFolgen(an) {
  if (an) {
    if (zustand !== 'aus') wechseln('gehalten');
  } else if (zustand === 'aus') {
    folgenStart();
  } else {
    wiederFolgen();
  }
}

// "Zoom auto"/"Zoom fest": the speed zoom on or off, stored, and its smoothing started afresh.
export function autoZoomUmschalten() {
  autoZoom = !autoZoom;
  sp('autozoom', autoZoom);
  tempoZoom = null;
  zeigen();
}

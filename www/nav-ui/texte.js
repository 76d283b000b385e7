// The language of the navigation screens and their English texts. Every fixed text they show or
// speak passes through L; the manoeuvre titles follow the core's language by themselves.
import { K } from './zustand.js';
import { istNetzfehler, istAbgemeldet } from '../app/netz.js';

const EN = new Map([
  ['Ziel: Ort oder Adresse', 'Destination: place or address'],
  ['Ziel', 'Destination'],
  ['Los', 'Go'],
  ['Route suchen', 'Find route'],
  ['Route planen', 'Plan route'],
  ['Schließen', 'Close'],
  ['Letzte Fahrt fortsetzen', 'Resume last trip'],
  ['Bitte einen Ort oder eine Adresse eingeben.', 'Please enter a place or an address.'],
  ['Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.',
    'Without a connection I cannot calculate a new route. A route already calculated stays usable.'],
  ['Ich brauche deinen Standort. Tippe zuerst auf ◎.', 'I need your location. Tap ◎ first.'],
  ['Warte auf deinen Standort …', 'Waiting for your location …'],
  ['Suche …', 'Searching …'],
  ['Ort nicht gefunden.', 'Place not found.'],
  ['Route wird berechnet …', 'Calculating route …'],
  ['Das hat gerade nicht geklappt. Bitte versuche es gleich noch einmal.', 'That did not work just now. Please try again in a moment.'],
  ['Es gibt gerade keine Route dorthin.', 'There is no route there right now.'],
  ['Melden', 'Report'],
  ['Beenden', 'End'],
  ['Navigation gestartet.', 'Navigation started.'],
  ['Du hast dein Ziel erreicht.', 'You have reached your destination.'],
  ['Ziel erreicht', 'You have arrived'],
  ['Route verlassen. Route wird neu berechnet.', 'You left the route. Recalculating.'],
  ['Route verlassen', 'Off route'],
  ['Neu berechnen', 'Recalculate'],
  ['Ignorieren', 'Ignore'],
  ['Kein Netz, ich versuche es erneut.', 'No connection, I will try again.'],
  ['Neue Route wird berechnet …', 'Calculating new route …'],
  ['Neue Route.', 'New route.'],
  ['Das hat nicht geklappt, ich versuche es gleich erneut.', 'That did not work, I will try again shortly.'],
  ['Weg gesperrt', 'Road closed'],
  ['Stau', 'Traffic jam'],
  ['Furt zu tief', 'Ford too deep'],
  ['Sonstiges', 'Other'],
  ['Was ist los?', 'What is going on?'],
  ['Abbrechen', 'Cancel'],
  ['Ich habe gerade keinen Standort.', 'I have no location right now.'],
  ['Danke, du hilfst den anderen.', 'Thanks, you are helping the others.'],
  ['Das hat gerade nicht geklappt. Bitte gleich noch einmal.', 'That did not work just now. Please try again shortly.'],
  ['Du bist abgemeldet. Bitte melde dich im Konto neu an.', 'You are signed out. Please sign in again under Konto.'],
  ['ca.', 'approx.'],
  ['Noch', 'Remaining'],
]);

export function englisch() {
  return K.lang() === 'en';
}

export function L(t) {
  return englisch() && EN.has(t) ? EN.get(t) : t;
}

// The stored language tag (plain text, not JSON), else the platform's; English when it starts with "en".
export function spracheWaehlen() {
  let s = null;
  try {
    s = localStorage.getItem('qv_sprache');
  } catch {
    // unreadable storage: the platform decides
  }
  if (!s) s = navigator.language || 'de';
  K.setSprache(s.slice(0, 2).toLowerCase() === 'en' ? 'en' : 'de');
}

// The text a failure shows: its own message, unless that is technical.
const TECHNISCH = ['is not a function', 'undefined', 'null', 'typeerror', 'failed to fetch', 'networkerror', 'json', 'unexpected'];

export function freundlich(e) {
  // Any engine's wording of a request that reached no server, and a time-out, read as no network.
  if (istNetzfehler(e)) return L('Ohne Netz kann ich keine neue Route berechnen. Eine schon berechnete Route bleibt nutzbar.');
  if (istAbgemeldet(e)) return L('Du bist abgemeldet. Bitte melde dich im Konto neu an.');
  const m = e && typeof e.message === 'string' ? e.message : '';
  const klein = m.toLowerCase();
  if (m === '' || TECHNISCH.some((t) => klein.includes(t))) {
    return L('Das hat gerade nicht geklappt. Bitte versuche es gleich noch einmal.');
  }
  return m;
}

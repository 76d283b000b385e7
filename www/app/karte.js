// Map tab. A stand-in until the map view is built: the frame can start and switch tabs.
import { seite, el } from './rahmen.js';

export function zeigeKarte() {
  seite([el('h1', { text: 'Karte' })]);
}

// Fault finder tab. A stand-in until the fault finder is built: the frame can start and switch tabs.
import { seite, el } from './rahmen.js';

export function zeigeHandbuch() {
  seite([el('h1', { text: 'Handbuch' })]);
}

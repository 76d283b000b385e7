// Account tab. A stand-in until the account screen is built: the frame can start and switch tabs.
import { seite, el } from './rahmen.js';

export function zeigeKonto() {
  seite([el('h1', { text: 'Konto' })]);
}

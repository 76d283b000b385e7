// The spoken announcement of the next manoeuvre: once on coming within 160 m, once within 45 m.
import { englisch } from './texte.js';

const NAH_M = 45;
const FERN_M = 160;

// The sentence to speak for manoeuvre `m` at `bisM` metres, or null; notes its key in `angesagt`.
export function ansage(m, bisM, angesagt) {
  const band = bisM <= NAH_M ? 'j' : bisM <= FERN_M ? 'n' : 'f';
  if (band === 'f') return null;
  const schluessel = m.index + ':' + band;
  if (angesagt.has(schluessel)) return null;
  angesagt.add(schluessel);
  const en = englisch();
  if (band === 'j') return m.finish ? (en ? 'You have arrived' : 'Ziel erreicht') : m.title;
  const meter = Math.round(bisM / 10) * 10;
  if (m.finish) return en ? `In ${meter} meters you arrive at your destination` : `In ${meter} Metern erreichst du das Ziel`;
  const titel = m.title.toLowerCase();
  return en ? `In ${meter} meters ${titel}` : `In ${meter} Metern ${titel}`;
}

// The type line of a place's pop-up: the pin layer's own short labels where it has one, otherwise the
// catalogue's German name, so that a member never reads a raw type key of a known type.
import { ARTEN } from '../karte-icons/ortsarten.js';

// Pop-up labels of the place types, shorter than some of the catalogue's names.
export const ART = {
  stellplatz: 'Stellplatz', wasser: 'Wasser', tankstelle: 'Tankstelle', entsorgung: 'Entsorgung',
  dusche: 'Dusche', waesche: 'Waschplatz', workshop: 'Werkstatt', parts: 'Ersatzteile', spot: 'Spot',
  trail: 'Piste', offroad: 'Offroad', event: 'Treffen', treffpunkt: 'Treffpunkt', sehenswert: 'Sehenswert',
  nature_view: 'Aussicht', lostplace: 'Lost Place', faehre: 'Fähre',
};

// The label for type `art`; a type outside the catalogue shows its key, and a missing or
// non-text type gives no line (null).
export function artZeile(art) {
  if (typeof art !== 'string' || art === '') return null;
  if (Object.hasOwn(ART, art)) return ART[art];
  if (Object.hasOwn(ARTEN, art)) return ARTEN[art].n;
  return art;
}

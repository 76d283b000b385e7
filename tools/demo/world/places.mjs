// The community's places (pins) near real towns, and the gazetteer of towns for geocoding.
import { ARTEN } from '../../../www/karte-icons/ortsarten.js';
import { fromKm, round6, toKm } from './geo.mjs';
import { anzeige } from './names.mjs';
import { zufall } from './random.mjs';
import { FLUREN, adjektiv } from './roads.mjs';

// The 39 type keys of the place-type catalogue, from the front end's own module.
export function typeKeys() {
  return Object.keys(ARTEN);
}

// How often each type occurs (types not listed get 1).
const GEWICHT = {
  stellplatz: 14, trail: 10, offroad: 3, workshop: 7, tankstelle: 6, wasser: 5, sehenswert: 5, castles: 4,
  nature_view: 6, ruins: 3, mitglied: 6, treffen: 3, entsorgung: 3, muell: 2, parts: 3, lostplace: 3,
  unterkunft_reserviert: 2, unterkunft_spontan: 2, event: 2, spot: 2, grenzuebergang: 1, faehre: 1,
};
// Types from older app versions or other clients, outside the catalogue.
const FREMDE_TYPEN = ['picknickplatz', 'zeltwiese', 'waschanlage'];

const VORNAMEN = ['Kim', 'Jonas', 'Lena', 'Mia', 'Paul', 'Sven', 'Anja', 'Timo', 'Lea', 'Ben', 'Uwe', 'Heike', 'Karin', 'Jürgen', 'Sophie', 'Luca'];
const NACHNAMEN = ['Huber', 'Maier', 'Schmid', 'Kessler', 'Wagner', 'Brunner', 'Gruber', 'Frey', 'Baumann', 'Köhler', 'Vogt', 'Albrecht', 'Keller', 'Moser', 'Wolf', 'Zimmermann'];
const GEWAESSER = ['Mühlbach', 'Weiher', 'Waldrand', 'Baggersee', 'Fluss', 'Stausee', 'Sägebach', 'Bergsee'];

// Name patterns per type: {o} town, {a} town adjective, {f} field name, {v}/{n} first/last name, {g} water.
const NAMEN = {
  offroad: ['Offroad-Park {o}', 'Geländepark {f}', '{a} Allradgelände'],
  trail: ['{f}-Trail', 'Schotterpiste {f}', 'Waldweg am {f}', 'Kammweg {f}'],
  training: ['Fahrtraining {o}', 'Offroad-Schule {f}'],
  event: ['Allrad-Treffen {o}', 'Offroad-Messe {o}', 'Sommerfest am {f}'],
  event_privat: ['Grillabend bei {v}', 'Privattreffen {o}'],
  etappenziel: ['Etappenziel {o}', 'Tagesziel {f}'],
  unterkunft_reserviert: ['Gasthof zum {f}', 'Pension {n}', 'Hotel {o}'],
  unterkunft_spontan: ['Wiese bei {o}', 'Hof {n}'],
  unterkunft_offen: ['Übernachtung bei {o}?', 'Schlafplatz offen ({o})'],
  treffpunkt: ['Treffpunkt Parkplatz {o}', 'Abfahrt {o} Ortsmitte'],
  grenzuebergang: ['Grenzübergang {o}', 'Zollamt {o}'],
  faehre: ['Fähre {o}', 'Rheinfähre {o}'],
  stellplatz: ['Stellplatz am {g}', 'Stellplatz {o}', 'Spot am {f}', 'Dachzelt-Wiese {n}'],
  spot: ['Spot-Vorschlag {f}', 'Vorschlag am {g}'],
  wasser: ['Brunnen {o}', 'Wasserhahn Friedhof {o}', 'Quelle am {f}'],
  entsorgung: ['Entsorgungsstation {o}', 'Ver- und Entsorgung {o}'],
  muell: ['Wertstoffhof {o}', 'Mülltonnen Parkplatz {f}'],
  tankstelle: ['Tankstelle {o}', 'Autogas {o}', 'Diesel {n}'],
  dusche: ['Duschen Freibad {o}', 'Sanitärhaus {o}'],
  waesche: ['Waschsalon {o}'],
  workshop: ['Werkstatt {n}', 'Kfz-{n}', 'Allradwerkstatt {o}', 'Schrauberhalle {f}'],
  parts: ['Teile {n}', 'Allrad-Teile {o}', 'Spezialbetrieb {n}'],
  transmission: ['Getriebedienst {n}', 'Ölwechsel {o}'],
  dryice: ['Trockeneis {n}', 'Unterbodenpflege {o}'],
  sehenswert: ['Aussichtsturm {f}', 'Altstadt {o}', '{a} Marktplatz'],
  castles: ['Burg {f}', 'Schloss {o}'],
  lostplace: ['Alte Ziegelei {o}', 'Verlassener Hof {f}'],
  ruins: ['Burgruine {f}', 'Ruine am {f}'],
  lost_industry: ['Zeche {f}', 'Alte Spinnerei {o}'],
  rail_bridge_tunnel: ['Viadukt {o}', '{f}tunnel', 'Eisenbahnbrücke {o}'],
  mines_quarries: ['Steinbruch {f}', 'Besucherbergwerk {o}'],
  military: ['Bunker am {f}', 'Alte Kaserne {o}'],
  nature_view: ['Aussicht {f}', 'Wasserfall bei {o}', 'Gipfel {f}'],
  museums_memorials: ['Heimatmuseum {o}', 'Denkmal am {f}'],
  curious: ['Kuriositätenkabinett {o}', 'Der schiefe Turm von {o}'],
  mitglied: ['{v} aus {o}', '{v} {n}'],
  anlaufstelle: ['Pannenhilfe {n}', 'Anlaufstelle {o}'],
  treffen: ['Stammtisch {o}', '{a} Allradtreffen'],
  other: ['Sonstiges bei {o}', 'Ort am {f}'],
  picknickplatz: ['Picknickplatz {f}'],
  zeltwiese: ['Zeltwiese {o}'],
  waschanlage: ['Waschanlage {o}'],
};

// About `anzahl` places around the junction towns of the road network, each 0.5 to 6 km from its
// town and on land; ids count up from 1001 in this order, which is also the file's order.
export function buildPlaces(roadTowns, typen, onLand, anzahl = 3200) {
  const rnd = zufall('orte');
  const gewichte = Object.fromEntries(typen.map((t) => [t, GEWICHT[t] || 1]));
  const orte = [];
  for (let i = 0; orte.length < anzahl && i < anzahl * 3; i++) {
    // Larger towns get more places: pick by the square root of the population.
    const stadt = roadTowns[rnd.ganz(roadTowns.length)];
    if (rnd.next() > Math.min(1, Math.sqrt(stadt.einwohner) / 200)) continue;
    const w = rnd.zwischen(0, 2 * Math.PI);
    const d = rnd.zwischen(0.5, 6);
    const [x, y] = toKm([stadt.lng, stadt.lat]);
    const [lng, lat] = fromKm([x + Math.cos(w) * d, y + Math.sin(w) * d]);
    if (!onLand([lng, lat])) continue;
    const fremd = rnd.next() < 0.01;
    const typ = fremd ? rnd.wahl(FREMDE_TYPEN) : rnd.gewichtet(gewichte);
    const muster = rnd.wahl(NAMEN[typ] || ['{o}']);
    const name = rnd.next() < 0.02 ? '' : muster
      .replace('{o}', stadt.deutsch)
      .replace('{a}', adjektiv(stadt.deutsch) || stadt.deutsch)
      .replace('{f}', rnd.wahl(FLUREN))
      .replace('{v}', rnd.wahl(VORNAMEN))
      .replace('{n}', rnd.wahl(NACHNAMEN))
      .replace('{g}', rnd.wahl(GEWAESSER));
    orte.push({ id: 1001 + orte.length, typ, name, lat: round6(lat), lng: round6(lng) });
  }
  return orte;
}

// Towns for geocoding: German name and display name, largest first (then by name and id).
export function buildGazetteer(towns) {
  return towns
    .slice()
    .sort((a, b) => b.einwohner - a.einwohner || (a.deutsch < b.deutsch ? -1 : a.deutsch > b.deutsch ? 1 : 0) || a.id - b.id)
    .map((t) => ({ name: t.deutsch, anzeige: anzeige(t.deutsch, t.land, t.admin1), lat: t.lat, lng: t.lng, einwohner: t.einwohner, land: t.land }));
}

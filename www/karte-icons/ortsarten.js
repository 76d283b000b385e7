// The catalogue of place types: the 39 types with their German names, groups, colours and search
// words, the six groups and the four amenity rings. Data only, without markup or document, so that
// the icon generator, the pin layer and the demo world's generator read one and the same table.

// The six groups: German name and colour.
export const GRUPPEN = {
  fahren: { name: 'Fahren', farbe: '#E8602C' },
  versorgen: { name: 'Versorgen und übernachten', farbe: '#1E9E6F' },
  schrauben: { name: 'Schrauben', farbe: '#C47F00' },
  entdecken: { name: 'Entdecken', farbe: '#2C95D8' },
  community: { name: 'Community', farbe: '#D6457A' },
  sonstiges: { name: 'Sonstiges', farbe: '#7D8A82' },
};

// The amenities a marker can show as small dots: colour and German name.
export const RING = {
  wasser: { farbe: '#1F6FB8', name: 'Wasser' },
  muell: { farbe: '#6B9A1F', name: 'Müll' },
  strom: { farbe: '#F2C230', name: 'Strom' },
  entsorgung: { farbe: '#A9703A', name: 'Entsorgung' },
};

// Per type: `n` German name, `gr` group, `f` face colour, `r` own rim colour ('' = the common rim),
// `v` dashed face outline, `s` search words. In catalogue order.
export const ARTEN = {};
[
  ['offroad', 'Offroad-Park', 'fahren', '#2C2C2A', '#E8602C', false, 'park gelände zielflagge'],
  ['trail', 'Trail / Strecke', 'fahren', '#E8602C', '', false, 'trail strecke piste schotter weg'],
  ['training', 'Fahrtraining', 'fahren', '#E8602C', '', false, 'training kurs lernen fahrschule'],
  ['event', 'Event', 'fahren', '#B8438F', '', false, 'event treffen messe festival termin kalender'],
  ['event_privat', 'Privates Event', 'fahren', '#8E3270', '', false, 'privat event geschlossen einladung schloss treffen'],
  ['etappenziel', 'Etappenziel', 'fahren', '#E8602C', '', false, 'etappe tagesziel tag ziel reise gruppenreise fahne'],
  ['unterkunft_reserviert', 'Unterkunft reserviert', 'versorgen', '#1E9E6F', '', false, 'unterkunft nacht übernachtung reserviert gebucht bett hotel'],
  ['unterkunft_spontan', 'Unterkunft spontan', 'versorgen', '#9A5F10', '', true, 'unterkunft nacht übernachtung spontan offen unterwegs bett'],
  ['unterkunft_offen', 'Unterkunft offen', 'versorgen', '#7D8A82', '', true, 'unterkunft nacht übernachtung offen unklar noch nicht entschieden fragezeichen bett'],
  ['treffpunkt', 'Treffpunkt unterwegs', 'community', '#D6457A', '', false, 'treffpunkt unterwegs abfahrt wer fährt ab wo mit'],
  ['grenzuebergang', 'Grenzübergang', 'fahren', '#8A3B3B', '', false, 'grenze grenzübergang zoll schranke einreise checkliste'],
  ['faehre', 'Fähre', 'fahren', '#1F6FB8', '', false, 'fähre schiff überfahrt boot hafen checkliste'],
  ['stellplatz', 'Spot', 'versorgen', '#1E9E6F', '', false, 'stellplatz übernachten schlafen dachzelt camp spot'],
  ['spot', 'Spot-Vorschlag (Admin)', 'versorgen', '#1E9E6F', '', true, 'vorschlag spot admin'],
  ['wasser', 'Frischwasser', 'versorgen', '#1F6FB8', '', false, 'wasser trinkwasser hahn tanken quelle'],
  ['entsorgung', 'Entsorgung (Grau-/Schwarzwasser)', 'versorgen', '#A9703A', '', false, 'grauwasser schwarzwasser toilette chemie wc'],
  ['muell', 'Müll', 'versorgen', '#6B9A1F', '', false, 'müll abfall tonne'],
  ['tankstelle', 'Tankstelle (Diesel/LPG)', 'versorgen', '#1E9E6F', '', false, 'tankstelle diesel lpg autogas sprit'],
  ['dusche', 'Dusche', 'versorgen', '#1E9E6F', '', false, 'dusche waschen duschen'],
  ['waesche', 'Wäsche', 'versorgen', '#1E9E6F', '', false, 'wäsche waschmaschine waschsalon'],
  ['workshop', 'Werkstatt', 'schrauben', '#C47F00', '', false, 'reparatur schrauber werkstatt'],
  ['parts', 'Teile / Spezialbetrieb', 'schrauben', '#C47F00', '', false, 'teile ersatzteile mutter'],
  ['transmission', 'Getriebeöl / Spülung', 'schrauben', '#C47F00', '', false, 'öl getriebe spülung'],
  ['dryice', 'Trockeneis / Unterboden', 'schrauben', '#C47F00', '', false, 'eis reinigung unterboden'],
  ['sehenswert', 'Sehenswert', 'entdecken', '#2C95D8', '', false, 'sehenswürdigkeit attraktion ausflug'],
  ['castles', 'Burgen und Schlösser', 'entdecken', '#2C95D8', '', false, 'burg schloss festung'],
  ['lostplace', 'Lostplace', 'entdecken', '#6F8196', '', true, 'lostplace lost place verlassen ruine urbex'],
  ['ruins', 'Ruinen', 'entdecken', '#2C95D8', '', false, 'ruine trümmer'],
  ['lost_industry', 'Lost Places und Industriegeschichte', 'entdecken', '#2C95D8', '', false, 'industrie fabrik werk zeche'],
  ['rail_bridge_tunnel', 'Eisenbahnen, Brücken und Tunnel', 'entdecken', '#2C95D8', '', false, 'bahn brücke tunnel viadukt'],
  ['mines_quarries', 'Bergwerke und Steinbrüche', 'entdecken', '#2C95D8', '', false, 'bergwerk steinbruch grube schacht stollen'],
  ['military', 'Militärgeschichte und Bunker', 'entdecken', '#2C95D8', '', false, 'militär bunker festung kaserne'],
  ['nature_view', 'Natur und Aussicht', 'entdecken', '#2C95D8', '', false, 'natur aussicht gipfel berg wasserfall'],
  ['museums_memorials', 'Museen und Denkmäler', 'entdecken', '#2C95D8', '', false, 'museum denkmal gedenkstätte'],
  ['curious', 'Kuriose Orte', 'entdecken', '#2C95D8', '', false, 'kurios merkwürdig besonders'],
  ['mitglied', 'Mitglied', 'community', '#D6457A', '', false, 'mitglied freund community'],
  ['anlaufstelle', 'Anlaufstelle', 'community', '#D6457A', '', false, 'anlaufstelle hilfe helfer'],
  ['treffen', 'Treffen', 'community', '#D6457A', '', false, 'treffen stammtisch meetup'],
  ['other', 'Sonstiges', 'sonstiges', '#7D8A82', '', false, 'sonstiges'],
].forEach(([key, n, gr, f, r, v, s]) => {
  ARTEN[key] = { n, gr, f, r, v, s };
});

// A type key of the catalogue as it is; anything else counts as `other`.
export const art = (a) => (Object.hasOwn(ARTEN, a) ? a : 'other');

// The group of a type; types outside the catalogue belong to `sonstiges`.
export const gruppe = (a) => ARTEN[art(a)].gr;

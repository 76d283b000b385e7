// German names for the demo world: countries, the first-level areas of Germany, Austria and
// Switzerland (GeoNames admin1 codes), and the German form of towns whose GeoNames name is
// English or local (Munich → München, Genève → Genf).

// ISO 3166 alpha-2 → German country name, with the numeric code Natural Earth files carry.
export const LAENDER = {
  DE: { name: 'Deutschland', num: '276' },
  AT: { name: 'Österreich', num: '040' },
  CH: { name: 'Schweiz', num: '756' },
  LI: { name: 'Liechtenstein', num: '438' },
  FR: { name: 'Frankreich', num: '250' },
  IT: { name: 'Italien', num: '380' },
  LU: { name: 'Luxemburg', num: '442' },
  BE: { name: 'Belgien', num: '056' },
  NL: { name: 'Niederlande', num: '528' },
  DK: { name: 'Dänemark', num: '208' },
  PL: { name: 'Polen', num: '616' },
  CZ: { name: 'Tschechien', num: '203' },
  SK: { name: 'Slowakei', num: '703' },
  HU: { name: 'Ungarn', num: '348' },
  SI: { name: 'Slowenien', num: '705' },
  HR: { name: 'Kroatien', num: '191' },
  SE: { name: 'Schweden', num: '752' },
  BA: { name: 'Bosnien und Herzegowina', num: '070' },
  RS: { name: 'Serbien', num: '688' },
  SM: { name: 'San Marino', num: '674' },
};

// Country names in the local languages, for the `name` of country labels.
export const LANDESNAMEN = {
  DE: 'Deutschland', AT: 'Österreich', CH: 'Schweiz', LI: 'Liechtenstein', FR: 'France', IT: 'Italia',
  LU: 'Lëtzebuerg', BE: 'België / Belgique', NL: 'Nederland', DK: 'Danmark', PL: 'Polska', CZ: 'Česko',
  SK: 'Slovensko', HU: 'Magyarország', SI: 'Slovenija', HR: 'Hrvatska', SE: 'Sverige',
  BA: 'Bosna i Hercegovina', RS: 'Srbija', SM: 'San Marino',
};

export const landVonNummer = Object.fromEntries(Object.entries(LAENDER).map(([k, v]) => [v.num, k]));

// First-level areas: Länder (DE, AT) and Kantone (CH), by GeoNames admin1 code.
export const GEBIETE = {
  DE: {
    '01': 'Baden-Württemberg', '02': 'Bayern', '03': 'Bremen', '04': 'Hamburg', '05': 'Hessen',
    '06': 'Niedersachsen', '07': 'Nordrhein-Westfalen', '08': 'Rheinland-Pfalz', '09': 'Saarland',
    '10': 'Schleswig-Holstein', '11': 'Brandenburg', '12': 'Mecklenburg-Vorpommern', '13': 'Sachsen',
    '14': 'Sachsen-Anhalt', '15': 'Thüringen', '16': 'Berlin',
  },
  AT: {
    '01': 'Burgenland', '02': 'Kärnten', '03': 'Niederösterreich', '04': 'Oberösterreich', '05': 'Salzburg',
    '06': 'Steiermark', '07': 'Tirol', '08': 'Vorarlberg', '09': 'Wien',
  },
  CH: {
    AG: 'Aargau', AI: 'Appenzell Innerrhoden', AR: 'Appenzell Ausserrhoden', BE: 'Bern', BL: 'Basel-Landschaft',
    BS: 'Basel-Stadt', FR: 'Freiburg', GE: 'Genf', GL: 'Glarus', GR: 'Graubünden', JU: 'Jura', LU: 'Luzern',
    NE: 'Neuenburg', NW: 'Nidwalden', OW: 'Obwalden', SG: 'St. Gallen', SH: 'Schaffhausen', SO: 'Solothurn',
    SZ: 'Schwyz', TG: 'Thurgau', TI: 'Tessin', UR: 'Uri', VD: 'Waadt', VS: 'Wallis', ZG: 'Zug', ZH: 'Zürich',
  },
};

// German town names where GeoNames gives another, by GeoNames id (exact) or by name.
const DEUTSCH_NACH_ID = {
  2925177: 'Freiburg im Breisgau',
};
const DEUTSCH_NACH_NAME = {
  Munich: 'München', Vienna: 'Wien', Cologne: 'Köln', Nuremberg: 'Nürnberg', Prague: 'Prag',
  'Genève': 'Genf', 'Neuchâtel': 'Neuenburg', Sion: 'Sitten', 'Fribourg': 'Freiburg im Üechtland',
  Strasbourg: 'Straßburg', Mulhouse: 'Mülhausen', Colmar: 'Colmar', Milano: 'Mailand', Milan: 'Mailand',
  Venezia: 'Venedig', Venice: 'Venedig', Trento: 'Trient', Bolzano: 'Bozen', Merano: 'Meran',
  Bressanone: 'Brixen', Brunico: 'Bruneck', Praha: 'Prag', 'Plzeň': 'Pilsen', Brno: 'Brünn',
  'Karlovy Vary': 'Karlsbad', 'České Budějovice': 'Budweis', 'Ústí nad Labem': 'Aussig', Liberec: 'Reichenberg',
  Cheb: 'Eger', 'Wrocław': 'Breslau', Szczecin: 'Stettin', 'Poznań': 'Posen', Ljubljana: 'Laibach',
  Maribor: 'Marburg an der Drau', 'Liège': 'Lüttich', Luxembourg: 'Luxemburg', Copenhagen: 'Kopenhagen',
  'København': 'Kopenhagen', Trieste: 'Triest', Sopron: 'Ödenburg', 'Győr': 'Raab', Bratislava: 'Bratislava',
  'Sankt Gallen': 'St. Gallen', Biel: 'Biel/Bienne', Metz: 'Metz', Nancy: 'Nancy',
};

export function deutscherName(stadt) {
  return DEUTSCH_NACH_ID[stadt.cityId] || DEUTSCH_NACH_NAME[stadt.name] || stadt.name;
}

// "Freiburg im Breisgau, Baden-Württemberg, Deutschland"; outside DE, AT and CH the area is left out.
export function anzeige(name, land, admin1) {
  const gebiet = GEBIETE[land]?.[admin1];
  const landName = LAENDER[land]?.name || land;
  return gebiet && gebiet !== name ? `${name}, ${gebiet}, ${landName}` : `${name}, ${landName}`;
}

// The member's data as the data view shows it: any JSON answer turned into a tree of labelled
// rows, groups and lists, without DOM. The tree is bounded however large or deep the answer is,
// and it is built in one pass that stops where the bounds are reached, so its cost grows with the
// answer at most linearly.

export const GEKUERZT = '… gekürzt';
// Levels of groups and lists below the top; deeper content becomes one cut row.
export const MAX_TIEFE = 8;
// Rows, groups and list entries in all; after the last one a cut row ends the view.
export const MAX_ZEILEN = 2000;
// Characters of a value, and of a label made from an unknown key.
export const MAX_ZEICHEN = 2000;
export const MAX_TITEL = 80;
// Characters of all values together; after the value that reaches it a cut row ends the view.
export const MAX_TEXT = 200_000;

// German labels for the keys the community server sends.
const TITEL = {
  konto: 'Konto',
  id: 'Nummer',
  name: 'Name',
  email: 'E-Mail-Adresse',
  bestaetigt: 'Bestätigt',
  anmeldungen: 'Anmeldungen',
  geraet: 'Gerät',
  angemeldet_seit: 'Angemeldet seit',
  gueltig_bis: 'Gültig bis',
  code: 'Offener Code',
  beta: 'Beta-Test',
  teilnahme: 'Teilnahme',
  status: 'Status',
  angemeldet_am: 'Angemeldet am',
  warteplatz: 'Warteplatz',
  bedingungen: 'Teilnahmebedingungen',
  aktuelle_version: 'Aktuelle Version',
  zugestimmt: 'Zugestimmt',
  zugestimmte_version: 'Zugestimmte Version',
  zugestimmt_am: 'Zugestimmt am',
  popups: 'Pop-ups',
  gezeigt: 'Gezeigt',
  zuletzt_gezeigt: 'Zuletzt gezeigt',
  antworten: 'Antworten',
  art: 'Art',
  aktion: 'Aktion',
  satz: 'Rückmeldung',
  zeit: 'Zeit',
  meldungen: 'Gefahrenmeldungen',
  lat: 'Breite',
  lng: 'Länge',
  problemberichte: 'Problemberichte',
  felder: 'Felder',
  text: 'Text',
  app_ver: 'App-Version',
  shell_ver: 'Shell-Version',
  model: 'Modell',
  seite: 'Seite',
  dateien: 'Dateien',
  datei: 'Dateiname',
  typ: 'Typ',
  bytes: 'Größe in Bytes',
};

// A time with its zone, as the server writes them: "2026-05-04T12:00:00Z", "…+02:00".
const ZEITPUNKT = /^\d{4}-\d\d-\d\dT\d\d:\d\d(:\d\d(\.\d+)?)?(Z|[+-]\d\d:?\d\d)$/;

// At most `max` characters, never half a surrogate pair; what was cut is marked.
function kuerzen(text, max) {
  if (text.length <= max) return text;
  const ende = /[\uD800-\uDBFF]/.test(text[max - 1]) ? max - 1 : max;
  return text.slice(0, ende) + ' ' + GEKUERZT;
}

// The label of a key: the German one when known, else the key itself made readable
// ("letzte_fahrt" → "Letzte fahrt", "appVersion" → "App Version").
export function titel(schluessel) {
  if (Object.hasOwn(TITEL, schluessel)) return TITEL[schluessel];
  const lesbar = kuerzen(schluessel, MAX_TITEL).replace(/[_-]+/g, ' ').replace(/(\p{Ll})(\p{Lu})/gu, '$1 $2').trim();
  return lesbar === '' ? '—' : lesbar[0].toUpperCase() + lesbar.slice(1);
}

// A single value as text: local date and time for a time with its zone, "ja"/"nein", numbers as
// written, "—" for nothing.
export function wertText(v) {
  if (v === null || v === undefined || v === '') return '—';
  if (typeof v === 'boolean') return v ? 'ja' : 'nein';
  if (typeof v === 'number') return String(v);
  const text = String(v);
  if (ZEITPUNKT.test(text)) {
    const t = new Date(text);
    if (!Number.isNaN(t.getTime())) return t.toLocaleString('de-DE');
  }
  return kuerzen(text, MAX_ZEICHEN);
}

const istGruppe = (v) => v !== null && typeof v === 'object';

// The tree of an answer: a node is {art: 'wert', titel, text}, {art: 'gruppe', titel, kinder} for an
// object, {art: 'liste', titel, kinder} for an array (its entries without titel), or
// {art: 'gekuerzt'} where a bound cut the rest off. The top is a group without titel.
export function datenBaum(antwort) {
  let zeilen = 0;
  let zeichen = 0;
  let voll = false;

  function knoten(name, v, tiefe) {
    zeilen += 1;
    const t = name === null ? null : titel(name);
    if (!istGruppe(v)) {
      const text = wertText(v);
      zeichen += text.length;
      return { art: 'wert', titel: t, text };
    }
    if (tiefe > MAX_TIEFE) return { art: 'wert', titel: t, text: GEKUERZT };
    const liste = Array.isArray(v);
    const kinder = [];
    for (const k of liste ? v.keys() : Object.keys(v)) {
      if (voll) break;
      if (zeilen >= MAX_ZEILEN || zeichen >= MAX_TEXT) {
        voll = true;
        kinder.push({ art: 'gekuerzt' });
        break;
      }
      kinder.push(knoten(liste ? null : k, v[k], tiefe + 1));
    }
    if (kinder.length === 0) return { art: 'wert', titel: t, text: '—' };
    return { art: liste ? 'liste' : 'gruppe', titel: t, kinder };
  }

  const oben = knoten(null, antwort, 0);
  return oben.art === 'gruppe' ? oben : { art: 'gruppe', titel: null, kinder: [oben] };
}

// The legal pages: their fallback addresses and opening one in the system's browser. The account
// screen and the beta card both link to them.
import { LEGAL_ORIGIN } from 'qv-konfig';
import { el } from './rahmen.js';
import { api, V1 } from './api.js';
import { webAdresse } from './adressen.js';

// The legal pages used when the app configuration cannot be had or names none.
export const DATENSCHUTZ_ERSATZ = LEGAL_ORIGIN + '/quarvel/datenschutz/';
export const IMPRESSUM_ERSATZ = LEGAL_ORIGIN + '/impressum/';

// Opens a legal page in the system's browser: as a link meant for a new window, which the shell
// hands to the system instead of opening a window.
export async function oeffne(key, fallback, knopf) {
  // One request per click: the button that asked waits until the page is opened.
  if (knopf) {
    if (knopf.disabled) return;
    knopf.disabled = true;
  }
  try {
    await seiteOeffnen(key, fallback);
  } finally {
    if (knopf) knopf.disabled = false;
  }
}

async function seiteOeffnen(key, fallback) {
  let ziel = fallback;
  try {
    const d = await api(V1 + 'app/config', { auth: false });
    const links = d && d.links;
    const adresse = links !== null && typeof links === 'object' ? webAdresse(links[key]) : null;
    if (adresse) ziel = adresse;
  } catch {
    // The fallback page then.
  }
  const link = el('a', { href: ziel, target: '_blank', rel: 'noopener noreferrer', hidden: '' });
  document.body.appendChild(link);
  link.click();
  link.remove();
}

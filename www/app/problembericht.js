// The screenshot problem report: when the host signals a screenshot, an active tester gets a short
// card to report a problem with an optional sentence. The report is a form upload of text only.
import { el, sitzungBeendet } from './rahmen.js';
import { angemeldet, api, BASE, V1 } from './api.js';
import { sp } from './einstellungen.js';
import { mitFrist, istAbgemeldet } from './netz.js';
import { BERICHT_FELDER } from './plattform.js';

const SCHLIESSEN_MS = 1500;
const OHNE_TEXT = 'Screenshot gemacht, ohne Text';
const HINWEIS_MS = 2500;

// Listens from load on; the host raises "qv-screenshot" without data.
export function screenshotHoeren() {
  window.addEventListener('qv-screenshot', beiScreenshot);
}

// Everyone who gets no card learns from a short hint that the picture was saved.
async function beiScreenshot() {
  if (document.getElementById('qv-shot')) return;
  if (!angemeldet()) return gespeichertHinweis();
  let status;
  try {
    const d = await api(V1 + 'me/tester');
    status = d && d.tester && d.tester.status;
  } catch (e) {
    // Silent, unless the session has ended.
    if (istAbgemeldet(e)) sitzungBeendet();
    else gespeichertHinweis();
    return;
  }
  if (status === 'aktiv') screenshotKarte();
  else gespeichertHinweis();
}

// One hint at a time; a new screenshot shows it again for the full time.
let hinweisTimer;
function gespeichertHinweis() {
  document.getElementById('qv-shot-hinweis')?.remove();
  clearTimeout(hinweisTimer);
  const hinweis = el('div', { id: 'qv-shot-hinweis', class: 'shot-hinweis', role: 'status', text: 'Bildschirmfoto gespeichert.' });
  document.body.appendChild(hinweis);
  hinweisTimer = setTimeout(() => hinweis.remove(), HINWEIS_MS);
}

function screenshotKarte() {
  if (document.getElementById('qv-shot')) return;
  const hinweis = 'Was ist dir aufgefallen? (optional)';
  const text = el('textarea', { rows: '3', placeholder: hinweis, 'aria-label': hinweis });
  const melden = el('button', { type: 'button', class: 'knopf', text: 'Problem melden' });
  const zeile = el('div', { class: 'klein' });
  const karte = el('div', { id: 'qv-shot', class: 'shot' }, [
    el('b', { text: 'Bildschirmfoto gemacht' }),
    el('div', { class: 'klein', text: 'Etwas aufgefallen? Dann melde es uns kurz.' }),
    text,
    melden,
    el('button', { type: 'button', class: 'knopf zweit', text: 'Nicht jetzt', onclick: () => karte.remove() }),
    zeile,
  ]);
  melden.addEventListener('click', async () => {
    melden.disabled = true;
    zeile.textContent = 'Wird gesendet …';
    if (await berichtSenden(text.value)) {
      zeile.textContent = 'Danke, ist angekommen.';
      setTimeout(() => karte.remove(), SCHLIESSEN_MS);
    } else {
      melden.disabled = false;
      zeile.textContent = 'Konnte nicht gesendet werden. Bitte später noch einmal.';
    }
  });
  document.body.appendChild(karte);
}

// Sent directly, not through `api`: a form upload with its own header, the stored access token as it
// is (no renewal, no repeat). True for any successful status; the answer's body is not read.
async function berichtSenden(eingabe) {
  const form = new FormData();
  form.append('art', 'fehler');
  form.append('text', eingabe.trim() || OHNE_TEXT);
  for (const [name, w] of BERICHT_FELDER) form.append(name, w);
  const t = sp('tok');
  try {
    return await mitFrist(BASE + 'tarnholm-knowledge-webapp/v1/problem-report', {
      method: 'POST',
      headers: { 'X-TKW-Problem': '1', Authorization: 'Bearer ' + (t && typeof t.a === 'string' ? t.a : '') },
      body: form,
    }, (antwort) => antwort.ok);
  } catch {
    return false;
  }
}

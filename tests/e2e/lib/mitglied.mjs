// Helpers for the tests of the fault finder, the account screen and the beta card: a member signed
// in at the demo server, the shell's link-click script with a recording channel, and the screen as
// lines of text.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sourceDir } from '../../lib/ordner.mjs';
import { GERAET } from '../../lib/konfig.mjs';
import { DEMO_KONTO, P } from '../../lib/sitzung.mjs';

// Signs a member in at the demo server and returns the storage entries of an app signed in with
// those tokens, opening on `tab`.
export async function angemeldet(demo, { tab = 'konto', konto = DEMO_KONTO } = {}) {
  const r = await fetch(demo.origin + P + 'auth/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: konto.email, password: konto.passwort, geraet: GERAET }),
  });
  if (!r.ok) throw new Error(`sign-in at the demo server: ${r.status}`);
  const t = await r.json();
  return {
    qv_tok: JSON.stringify({ a: t.access_token, r: t.refresh_token, bis: Date.now() + 60_000 }),
    qv_konto: JSON.stringify(t.konto),
    qv_tab: JSON.stringify(tab),
  };
}

// The shell's link-click script, with the page side of its message channel recording the handed
// addresses in window.__handed instead of passing them to the system.
const linkKlick = readFileSync(path.join(sourceDir, 'src/navigation/link_click.js'), 'utf8');
export async function mitLinkKanal(context) {
  await context.addInitScript(`window.__handed = [];
window.webkit = { messageHandlers: { qvOpen: { postMessage: (a) => window.__handed.push(a) } } };
${linkKlick}`);
}

// The elements of a container as lines: tag and classes, then the text. Inputs show id and type.
export function zeilen(page, selektor = '#ansicht > .seite') {
  return page.evaluate((s) => [...document.querySelector(s).children].map((n) => {
    const art = n.tagName.toLowerCase() + [...n.classList].map((k) => '.' + k).join('');
    if (n.tagName === 'INPUT') return `input${n.id ? '#' + n.id : ''} ${n.type}`;
    if (n.tagName === 'LABEL' && n.htmlFor) return `label[${n.htmlFor}] ${n.textContent}`;
    return n.textContent ? `${art} ${n.textContent}` : art;
  }), selektor);
}

// Helpers for tests of the front-end frame.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sourceDir, buildDir } from './harness.mjs';

// The app's source files in the order the asset packer joins them (QV_APP_PARTS of the build), without
// the loading step los.js, which would wire the tab bar a second time and start the app again.
function quellen() {
  const cmake = readFileSync(path.join(sourceDir, 'src/CMakeLists.txt'), 'utf8');
  const teile = cmake.match(/set\(QV_APP_PARTS\s+([^)]*)\)/);
  if (!teile) throw new Error('QV_APP_PARTS not found in src/CMakeLists.txt');
  return teile[1].split(/\s+/).filter((t) => t && t !== 'los.js');
}

// The build-time values the asset packer writes over the placeholders @QV_NAME@: the cache of the
// configured build, and the version from the project line of the top CMakeLists.txt.
function werteDesBaus() {
  const werte = new Map();
  for (const zeile of readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8').split('\n')) {
    const m = zeile.match(/^(QV_[A-Z0-9_]+):[A-Z]+=(.*)$/);
    if (m) werte.set(m[1], m[2]);
  }
  const projekt = readFileSync(path.join(sourceDir, 'CMakeLists.txt'), 'utf8').match(/project\(\w+ VERSION ([0-9.]+)/);
  if (projekt) werte.set('QV_VERSION', projekt[1]);
  return werte;
}

function fuelle(text, werte, datei) {
  return text.replace(/@(QV_[A-Z0-9_]+)@/g, (platz, name) => {
    if (!werte.has(name)) throw new Error(`unknown placeholder ${platz} in ${datei}`);
    return werte.get(name);
  });
}

// Script text for page.evaluate that builds a second copy of the app's private scope in the page and
// publishes the named operations on window.qvInnen, so that tests can call operations that no screen
// uses yet. The copy works on the page's own view area and tab bar. `karte` is reachable through
// qvInnen.karte() and qvInnen.setzeKarte(k).
export function appInnen(namen) {
  const werte = werteDesBaus();
  const texte = quellen().map((n) => fuelle(readFileSync(path.join(sourceDir, 'www/app', n), 'utf8'), werte, n));
  return `(() => {
'use strict';
${texte.join('\n')}
ansicht = $('#ansicht');
leiste = $('#leiste');
window.qvInnen = { ${namen.join(', ')}, karte: () => karte, setzeKarte: (k) => { karte = k; } };
})();`;
}

// Writes raw local-storage entries before the first page script runs, once per tab: a reload keeps
// what the app itself stored since. A value of null leaves the key out.
export async function mitSpeicher(context, eintraege) {
  await context.addInitScript((e) => {
    try {
      if (sessionStorage.getItem('test-speicher')) return;
      sessionStorage.setItem('test-speicher', '1');
      for (const [k, v] of Object.entries(e)) if (v !== null) localStorage.setItem(k, v);
    } catch {
      // about:blank and other opaque documents have no storage.
    }
  }, eintraege);
}

// The token record of a signed-in member, as the app stores it.
export const TOKEN = JSON.stringify({ a: 'x', r: 'y', bis: 0 });

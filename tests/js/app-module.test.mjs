// The modules of the front end as a graph: no module reaches itself through its imports, the screens
// are imported by the entry alone (they meet through the router), and the router and the shared
// building blocks import no screen; read from the sources' import lines. Every app module loads
// where there is no document, and only the page's position source asks for the location.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { buendelText } from '../../tools/bundler/bundle.mjs';
import { sourceDir, buildDir } from '../lib/ordner.mjs';

const WWW = path.join(sourceDir, 'www');
const ORDNER = ['app', 'nav-ui', 'karten', 'nav', 'karte-icons'];

// The modules below a folder of www, subfolders included, as paths below www.
function module(ordner) {
  return readdirSync(path.join(WWW, ordner), { recursive: true }).filter((d) => d.endsWith('.js')).sort()
    .map((d) => path.posix.join(ordner, d.split(path.sep).join('/')));
}

// module (path below www) → the modules it imports (relative imports only; 'qv-konfig' is generated).
function graph() {
  const g = new Map();
  for (const name of ORDNER.flatMap(module)) {
    const text = readFileSync(path.join(WWW, name), 'utf8');
    const ziele = [...text.matchAll(/^(?:import|export)\s[^;]*?from\s+'(\.[^']+)'/gms)]
      .map((m) => path.posix.normalize(path.posix.join(path.posix.dirname(name), m[1])));
    g.set(name, ziele);
  }
  return g;
}

// The import circles, each as the list of modules from one back to itself.
function kreise(g) {
  const gefunden = [];
  const zustand = new Map();
  const weg = [];
  const besuchen = (m) => {
    zustand.set(m, 'offen');
    weg.push(m);
    for (const z of g.get(m) || []) {
      if (zustand.get(z) === 'offen') gefunden.push([...weg.slice(weg.indexOf(z)), z]);
      else if (!zustand.has(z)) besuchen(z);
    }
    weg.pop();
    zustand.set(m, 'fertig');
  };
  for (const m of g.keys()) if (!zustand.has(m)) besuchen(m);
  return gefunden;
}

test('the import graph reads every import line, and a circle is found', () => {
  const g = graph();
  assert.deepEqual(g.get('app/tabs.js').sort(), ['app/api.js', 'app/einstellungen.js', 'app/rahmen.js', 'app/wege.js']);
  assert.ok(g.get('nav-ui/fahrt.js').includes('app/bausteine.js'));
  // A module in a subfolder: its imports resolved from there.
  assert.ok(g.get('app/karte/bauen.js').includes('app/rahmen.js'));
  assert.ok(g.get('app/karte.js').includes('app/karte/folgen.js'));
  assert.deepEqual(kreise(new Map([['a', ['b']], ['b', ['c']], ['c', ['a']], ['d', ['a']]])), [['a', 'b', 'c', 'a']]);
});

test('no module of the front end reaches itself through its imports', () => {
  assert.deepEqual(kreise(graph()), []);
});

test('the screens are imported by the entry alone; router and building blocks are leaves', () => {
  const g = graph();
  const SCREENS = ['app/anmeldung.js', 'app/karte.js', 'app/handbuch.js', 'app/konto.js', 'app/kartenpakete.js'];
  const importeure = (m) => [...g].filter(([, ziele]) => ziele.includes(m)).map(([n]) => n);
  for (const s of SCREENS) assert.deepEqual(importeure(s), ['app/main.js'], s);
  assert.deepEqual(g.get('app/wege.js'), []);
  assert.deepEqual(g.get('app/bausteine.js'), []);
  assert.deepEqual(g.get('app/netz.js'), []);
  // The navigation screens take the shared leaves only (building blocks, requests with a time
  // limit), not the app's frame.
  const navUi = [...g].filter(([n]) => n.startsWith('nav-ui/')).flatMap(([, z]) => z).filter((z) => z.startsWith('app/'));
  assert.deepEqual([...new Set(navUi)].sort(), ['app/bausteine.js', 'app/netz.js']);
});

test('every module of the app loads without a document: nothing is looked up before it is used', async () => {
  const alle = module('app').filter((m) => m !== 'app/main.js').map((m) => path.posix.relative('app', m));
  assert.ok(alle.includes('karte/folgen.js'), 'the modules of subfolders are among them');
  const text = await buendelText(path.join(buildDir, 'generated/www/konfig.js'), {
    stdin: {
      contents: alle.map((m, i) => `import * as m${i} from './${m}';`).join('\n') + `\nglobalThis.geladen = [${alle.map((_, i) => `m${i}`).join(', ')}];`,
      resolveDir: path.join(WWW, 'app'),
      sourcefile: 'alle.js',
    },
  });
  // A context with the language's own globals only: no document, no window, no storage.
  const ctx = vm.createContext({});
  vm.runInContext(text, ctx);
  assert.equal(ctx.geladen.length, alle.length);
});

// The platform's location service is asked by one module: the page's position source.
test('the position source alone reaches the location sensor', () => {
  const quellen = readdirSync(WWW, { recursive: true }).filter((d) => /\.(js|html)$/.test(d)).map((d) => d.split(path.sep).join('/'));
  const rufer = quellen.filter((d) => /\bgeolocation\b/.test(readFileSync(path.join(WWW, d), 'utf8')));
  assert.deepEqual(rufer, ['app/standort.js']);
});

// Questions are the app's own cards (modal.js): the engine's dialogs carry the page's address as
// their title and buttons in the system's language.
test('no module opens the engine\'s own dialogs', () => {
  const quellen = readdirSync(WWW, { recursive: true }).filter((d) => /\.(js|html)$/.test(d)).map((d) => d.split(path.sep).join('/'));
  const rufer = quellen.filter((d) => /\b(alert|confirm|prompt)\s*\(/.test(readFileSync(path.join(WWW, d), 'utf8')));
  assert.deepEqual(rufer, []);
});

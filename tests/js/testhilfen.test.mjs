// The test helpers come in layers: tests/lib/ for every suite, tests/e2e/lib/ for Chromium alone,
// tests/desktop/lib/ for the window under X11 alone. A layer takes nothing from the one beside it,
// and no suite from the other suite's layer; read from the files' import lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { sourceDir } from '../lib/ordner.mjs';

const LIB = 'tests/lib/';
const E2E_LIB = 'tests/e2e/lib/';
const DESKTOP_LIB = 'tests/desktop/lib/';

// The modules a script names in its static imports, re-exports and dynamic imports of a literal.
function importe(text) {
  const muster = [
    /^\s*(?:import|export)\s[^;]*?\sfrom\s*['"]([^'"]+)['"]/gm,
    /^\s*import\s*['"]([^'"]+)['"]/gm,
    /\bimport\s*\(\s*['"]([^'"]+)['"]\s*\)/g,
  ];
  return muster.flatMap((m) => [...text.matchAll(m)].map((t) => t[1]));
}

// Every script below `ordner` (a path below the source tree), with the files its relative imports
// reach, as paths below the source tree.
function abhaengigkeiten(ordner) {
  return readdirSync(path.join(sourceDir, ordner), { recursive: true })
    .filter((d) => /\.m?js$/.test(d))
    .map((d) => {
      const datei = path.posix.join(ordner, d.split(path.sep).join('/'));
      const ziele = importe(readFileSync(path.join(sourceDir, datei), 'utf8'))
        .filter((s) => s.startsWith('.'))
        .map((s) => path.posix.normalize(path.posix.join(path.posix.dirname(datei), s)));
      return [datei, ziele];
    });
}

// The imports of the scripts below `ordner` that reach into one of the `verboten` folders, as "file → target".
function verletzungen(ordner, verboten) {
  return abhaengigkeiten(ordner).flatMap(([datei, ziele]) => ziele
    .filter((z) => verboten.some((v) => z.startsWith(v)))
    .map((z) => `${datei} → ${z}`));
}

test('the import lines are read in every form the suites write them', () => {
  const faelle = [
    ["import { a, b } from './lib/x.mjs';", ['./lib/x.mjs']],
    ["import {\n  a,\n  b,\n} from '../e2e/lib/harness.mjs';\nconst c = 1;", ['../e2e/lib/harness.mjs']],
    ['import x from "../y.mjs";', ['../y.mjs']],
    ["import * as m from './m.js';", ['./m.js']],
    ["export { TC } from '../../lib/sitzung.mjs';", ['../../lib/sitzung.mjs']],
    ["import './nebenwirkung.mjs';", ['./nebenwirkung.mjs']],
    ["const m = await import('../e2e/lib/karte.mjs');", ['../e2e/lib/karte.mjs']],
    ["const liste = Array.from('abc'); // taken from 'x'", []],
    ["// import nothing from '../e2e/lib/harness.mjs'", []],
  ];
  for (const [text, erwartet] of faelle) assert.deepEqual(importe(text), erwartet, text);
});

test('the check sees the layers\' real imports: both suites take helpers from tests/lib/', () => {
  assert.ok(verletzungen('tests/desktop', [LIB]).includes('tests/desktop/lib/fahrt.mjs → tests/lib/warten.mjs'));
  assert.ok(verletzungen('tests/e2e', [LIB]).includes('tests/e2e/lib/harness.mjs → tests/lib/ordner.mjs'));
  assert.ok(verletzungen('tests/lib', [LIB]).includes('tests/lib/demo-server.mjs → tests/lib/warten.mjs'));
});

test('no desktop test or helper imports from the Chromium layer', () => {
  assert.deepEqual(verletzungen('tests/desktop', [E2E_LIB]), []);
});

test('no browser test or helper imports from the X11 layer', () => {
  assert.deepEqual(verletzungen('tests/e2e', [DESKTOP_LIB]), []);
});

test('the suite-neutral layer imports from neither suite\'s layer', () => {
  assert.deepEqual(verletzungen('tests/lib', [E2E_LIB, DESKTOP_LIB]), []);
});

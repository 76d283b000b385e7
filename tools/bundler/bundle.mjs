// Bundles the front end's ES modules with esbuild: each entry module becomes one script, an IIFE
// with a private scope of its own. The build runs this file as a program; tests import
// `buendelText` to build their test bundles with the same settings.
//
//   node tools/bundler/bundle.mjs --konfig KONFIG.js --out DIR ENTRY=NAME...
//
// writes DIR/NAME.js for each entry module ENTRY (a path below the source folder). KONFIG.js is the
// generated configuration module of the build, which the sources import as 'qv-konfig'.
import { build } from 'esbuild';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Resolves 'qv-konfig' to the file `konfig`. The bundle names the module "qv-konfig:konfig.js"
// wherever the build folder lies, so the same sources and values give the same bytes everywhere.
function konfigModul(konfig) {
  return {
    name: 'qv-konfig',
    setup(b) {
      b.onResolve({ filter: /^qv-konfig$/ }, () => ({ path: 'konfig.js', namespace: 'qv-konfig' }));
      b.onLoad({ filter: /.*/, namespace: 'qv-konfig' }, async () => ({ contents: await readFile(konfig, 'utf8'), loader: 'js' }));
    },
  };
}

// Runs esbuild with the settings of every front-end bundle and the given ones (entries or stdin,
// output); resolves to esbuild's result. Without `konfig` an import of 'qv-konfig' fails.
export function buendeln(konfig, weitere) {
  return build({
    bundle: true,
    format: 'iife',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'none',
    // Modules are strict code; the script around them keeps them so.
    banner: { js: "'use strict';" },
    plugins: konfig ? [konfigModul(konfig)] : [],
    // Module paths in the bundle's comments are relative to the source folder, the same on every machine.
    absWorkingDir: sourceDir,
    logLevel: 'warning',
    ...weitere,
  });
}

// The text of one bundle, kept in memory (for tests).
export async function buendelText(konfig, weitere) {
  const ergebnis = await buendeln(konfig, { ...weitere, write: false });
  return ergebnis.outputFiles[0].text;
}

async function hauptprogramm(args) {
  let konfig = null;
  let out = null;
  const entryPoints = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--konfig') konfig = args[++i];
    else if (args[i] === '--out') out = args[++i];
    else {
      const [ein, name] = args[i].split('=');
      if (!ein || !name) throw new Error(`expected ENTRY=NAME, got ${args[i]}`);
      entryPoints.push({ in: path.join(sourceDir, ein), out: name });
    }
  }
  if (!konfig || !out || entryPoints.length === 0) throw new Error('usage: bundle.mjs --konfig KONFIG.js --out DIR ENTRY=NAME...');
  return buendeln(konfig, { entryPoints, outdir: path.resolve(out) });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  hauptprogramm(process.argv.slice(2)).catch((e) => {
    // esbuild has printed its own messages; anything else is said here.
    if (!e.errors) console.error(`bundle.mjs: ${e.message}`);
    process.exit(1);
  });
}

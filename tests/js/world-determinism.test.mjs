// The world generator is deterministic: two runs give the same bytes, and the same bytes as the
// build's own world folder. Limited to the small test package to stay quick.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { sourceDir, worldDir } from './lib/welt.mjs';

const run = promisify(execFile);
const FILES = ['strassen.json', 'fahrt.json', 'orte.json', 'gazetteer.json', 'land.geojson', 'grenzen.geojson', 'karten/testgebiet.pmtiles'];

test('two runs of the generator write the same bytes, equal to the build\'s world', { timeout: 600_000 }, async () => {
  const dirs = [0, 1].map(() => mkdtempSync(path.join(os.tmpdir(), 'qv-welt-')));
  try {
    await Promise.all(dirs.map((out) => run(process.execPath,
      [path.join(sourceDir, 'tools/world/generate.mjs'), '--out', out, '--pakete', 'testgebiet'],
      { cwd: sourceDir, maxBuffer: 1 << 20 })));
    for (const dir of dirs) assert.deepEqual(readdirSync(path.join(dir, 'karten')).sort(), ['index.json', 'testgebiet.pmtiles']);
    for (const f of FILES) {
      const [a, b] = dirs.map((d) => readFileSync(path.join(d, f)));
      assert.ok(a.equals(b), `${f} differs between two runs`);
      assert.ok(a.equals(readFileSync(path.join(worldDir, f))), `${f} differs from the build's world`);
    }
    const katalog = JSON.parse(readFileSync(path.join(dirs[0], 'karten/index.json'), 'utf8'));
    assert.deepEqual(katalog.pakete.map((p) => p.id), ['testgebiet']);
  } finally {
    for (const d of dirs) rmSync(d, { recursive: true, force: true });
  }
});

// The world generator is deterministic: a fresh run gives the same bytes as the build's own world
// folder, written by an earlier run. Limited to the small test package to stay quick.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { worldDir } from './lib/welt.mjs';
import { sourceDir } from '../../../tests/lib/ordner.mjs';

const run = promisify(execFile);
const FILES = ['strassen.json', 'fahrt.json', 'orte.json', 'gazetteer.json', 'land.geojson', 'grenzen.geojson', 'karten/testgebiet.pmtiles'];

test('a fresh run of the generator writes the same bytes as the build\'s world', { timeout: 600_000 }, async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'qv-welt-'));
  try {
    await run(process.execPath, [path.join(sourceDir, 'tools/demo/world/generate.mjs'), '--out', dir, '--pakete', 'testgebiet'],
      { cwd: sourceDir, maxBuffer: 1 << 20 });
    assert.deepEqual(readdirSync(path.join(dir, 'karten')).sort(), ['index.json', 'testgebiet.pmtiles']);
    for (const f of FILES) {
      assert.ok(readFileSync(path.join(dir, f)).equals(readFileSync(path.join(worldDir, f))), `${f} differs from the build's world`);
    }
    const katalog = JSON.parse(readFileSync(path.join(dir, 'karten/index.json'), 'utf8'));
    assert.deepEqual(katalog.pakete.map((p) => p.id), ['testgebiet']);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The PMTiles writer of the world generator, read back with the PMTiles reader we ship: tile
// ids against the reader's own, small archives with root-only and leaf directories, identical
// tiles stored once, and every tile of every built map package decoding as gzip-compressed MVT.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { zxyToTileId } from 'pmtiles';
import { VectorTile } from '@mapbox/vector-tile';
import Protobuf from 'pbf';
import { HEADER_BYTES, tileId, writePmtiles } from '../world/pmtiles-writer.mjs';
import { tilesOf } from '../world/tiles.mjs';
import { zufall } from '../world/random.mjs';
import { oeffnen, worldDir } from './lib/welt.mjs';

test('tile ids follow the reader: zoom offsets and the Hilbert curve', () => {
  const r = zufall('kachel-ids');
  const cases = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [1, 1, 1], [1, 0, 1], [2, 3, 0], [12, 2144, 1389], [26, 2 ** 26 - 1, 0]];
  for (let i = 0; i < 2000; i++) {
    const z = r.ganz(23);
    cases.push([z, r.ganz(2 ** z), r.ganz(2 ** z)]);
  }
  for (const [z, x, y] of cases) assert.equal(tileId(z, x, y), zxyToTileId(z, x, y), `${z}/${x}/${y}`);
  assert.throws(() => tileId(3, 8, 0), RangeError);
  assert.throws(() => tileId(27, 0, 0), RangeError);
});

// Writes an archive to a temporary file and opens it with the reader.
async function schreibenUndLesen(options) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'qv-pmtiles-'));
  const file = path.join(dir, 'probe.pmtiles');
  writeFileSync(file, writePmtiles(options));
  const { archive, quelle } = oeffnen(file);
  return { archive, bytes: readFileSync(file), done: () => { quelle.close(); rmSync(dir, { recursive: true }); } };
}

const inhalt = (text) => gzipSync(Buffer.from(text));
const text = (r) => Buffer.from(new Uint8Array(r.data)).toString();

test('a small archive keeps everything in the root directory and reads back tile by tile', async () => {
  const tiles = tilesOf([7.5, 47.75, 8.35, 48.2], 9).map((t) => ({ ...t, data: inhalt(`${t.z}/${t.x}/${t.y}`) }));
  const { archive, bytes, done } = await schreibenUndLesen({ tiles, metadata: { name: 'Probe', vector_layers: [] }, bounds: [7.5, 47.75, 8.35, 48.2], center: [7.9, 48, 8] });
  try {
    const h = await archive.getHeader();
    assert.equal(bytes.subarray(0, 7).toString(), 'PMTiles');
    assert.equal(h.specVersion, 3);
    assert.equal(h.rootDirectoryOffset, HEADER_BYTES);
    assert.equal(h.leafDirectoryLength, 0);
    assert.ok(h.rootDirectoryOffset + h.rootDirectoryLength <= 16384);
    assert.deepEqual([h.clustered, h.internalCompression, h.tileCompression, h.tileType, h.minZoom, h.maxZoom], [true, 2, 2, 1, 0, 9]);
    assert.deepEqual([h.minLon, h.minLat, h.maxLon, h.maxLat], [7.5, 47.75, 8.35, 48.2]);
    assert.deepEqual([h.centerLon, h.centerLat, h.centerZoom], [7.9, 48, 8]);
    assert.equal(h.numAddressedTiles, tiles.length);
    assert.equal(h.tileDataOffset + h.tileDataLength, bytes.length);
    assert.deepEqual(await archive.getMetadata(), { name: 'Probe', vector_layers: [] });
    for (const t of tiles) assert.equal(text(await archive.getZxy(t.z, t.x, t.y)), `${t.z}/${t.x}/${t.y}`);
    assert.equal(await archive.getZxy(9, 0, 0), undefined);
  } finally {
    done();
  }
});

test('many tiles go to leaf directories; identical tiles are stored once and runs share an entry', async () => {
  // 40 000 tiles at zoom 8: every third one different, the others one shared "sea" tile.
  const tiles = [];
  for (let x = 0; x < 200; x++) for (let y = 0; y < 200; y++) {
    tiles.push({ z: 8, x, y, data: inhalt((x * 200 + y) % 3 === 0 ? `land ${x} ${y}` : 'meer') });
  }
  const { archive, done } = await schreibenUndLesen({ tiles, metadata: {}, bounds: [-180, -85, 180, 85], center: [0, 0, 8] });
  try {
    const h = await archive.getHeader();
    assert.ok(h.leafDirectoryLength > 0, 'leaf directories');
    assert.ok(h.rootDirectoryOffset + h.rootDirectoryLength <= 16384);
    assert.equal(h.numAddressedTiles, 40000);
    assert.equal(h.numTileContents, Math.ceil(40000 / 3) + 1);
    assert.ok(h.numTileEntries < h.numAddressedTiles, 'runs of the same tile share one entry');
    for (const t of tiles) assert.equal(text(await archive.getZxy(t.z, t.x, t.y)), (t.x * 200 + t.y) % 3 === 0 ? `land ${t.x} ${t.y}` : 'meer');
    assert.equal(await archive.getZxy(8, 255, 255), undefined);
  } finally {
    done();
  }
});

test('the writer refuses the same tile twice and an empty archive', () => {
  const t = { z: 1, x: 0, y: 0, data: inhalt('a') };
  assert.throws(() => writePmtiles({ tiles: [t, { ...t }], metadata: {}, bounds: [0, 0, 1, 1], center: [0, 0, 0] }), /twice/);
  assert.throws(() => writePmtiles({ tiles: [], metadata: {}, bounds: [0, 0, 1, 1], center: [0, 0, 0] }), /at least one/);
});

const katalog = JSON.parse(readFileSync(path.join(worldDir, 'karten/index.json'), 'utf8'));
const LAYERS = ['earth', 'water', 'boundaries', 'places', 'roads'];

for (const paket of katalog.pakete) {
  test(`map package ${paket.id}: header, directories and every tile as MVT`, async () => {
    const file = path.join(worldDir, `karten/${paket.id}.pmtiles`);
    const { archive, quelle } = oeffnen(file);
    try {
      const h = await archive.getHeader();
      assert.equal(h.specVersion, 3);
      assert.deepEqual([h.clustered, h.internalCompression, h.tileCompression, h.tileType, h.minZoom], [true, 2, 2, 1, 0]);
      assert.ok(h.maxZoom >= 12, `maxzoom ${h.maxZoom}`);
      assert.deepEqual([h.minLon, h.minLat, h.maxLon, h.maxLat], paket.bbox);
      assert.equal(h.tileDataOffset + h.tileDataLength, statSync(file).size);
      const meta = await archive.getMetadata();
      assert.deepEqual(meta.vector_layers.map((l) => l.id), LAYERS);
      assert.equal(meta.version, paket.version);

      // Every tile the package's box touches: present ones decode, and they add up to the header's count.
      let found = 0;
      const seen = new Set();
      for (const { z, x, y } of tilesOf(paket.bbox, h.maxZoom)) {
        const r = await archive.getZxy(z, x, y);
        if (!r) continue;
        found++;
        const vt = new VectorTile(new Protobuf(new Uint8Array(r.data)));
        const names = Object.keys(vt.layers);
        assert.ok(names.length > 0 && names.every((n) => LAYERS.includes(n)), `${z}/${x}/${y}: ${names}`);
        for (const n of names) {
          const layer = vt.layers[n];
          assert.equal(layer.extent, 4096);
          for (let i = 0; i < layer.length; i++) {
            const f = layer.feature(i);
            f.loadGeometry();
            if (f.properties.name !== undefined) assert.equal(typeof f.properties['name:de'], 'string', `${n} ${f.properties.name}`);
            seen.add(`${n}:${f.properties.kind}`);
          }
        }
      }
      assert.equal(found, h.numAddressedTiles);
      for (const kind of ['earth:earth', 'places:locality', 'roads:highway', 'roads:major_road', 'roads:minor_road', 'roads:path']) {
        assert.ok(seen.has(kind), `${paket.id} has ${kind}`);
      }
    } finally {
      quelle.close();
    }
  });
}

// A writer of PMTiles version 3 archives: the 127-byte header, a root directory within the
// first 16 KiB, leaf directories when the root would be larger, gzip-compressed metadata and
// directories, and the tile data clustered in tile-id (Hilbert) order with identical tiles
// stored once. Same input, same bytes.
import { createHash } from 'node:crypto';
import { gzipSync } from 'node:zlib';

export const HEADER_BYTES = 127;
const ROOT_LIMIT = 16384 - HEADER_BYTES;
export const COMPRESSION = { none: 1, gzip: 2 };
export const TILE_TYPE = { mvt: 1 };

const gzip = (buf) => gzipSync(buf, { level: 9 });

// Rotation of the Hilbert curve's quadrant.
function rotate(n, xy, rx, ry) {
  if (ry === 0) {
    if (rx === 1) {
      xy[0] = n - 1 - xy[0];
      xy[1] = n - 1 - xy[1];
    }
    [xy[0], xy[1]] = [xy[1], xy[0]];
  }
}

// Tile id of z/x/y: the tiles of all lower zoom levels, then the position on the Hilbert curve.
export function tileId(z, x, y) {
  if (z > 26) throw new RangeError('zoom above 26');
  const n = 2 ** z;
  if (x < 0 || y < 0 || x >= n || y >= n) throw new RangeError(`tile ${z}/${x}/${y} outside its zoom level`);
  let base = 0;
  for (let i = 0; i < z; i++) base += 4 ** i;
  const xy = [x, y];
  let d = 0;
  for (let s = n / 2; s >= 1; s /= 2) {
    const rx = (xy[0] & s) > 0 ? 1 : 0;
    const ry = (xy[1] & s) > 0 ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    rotate(s, xy, rx, ry);
  }
  return base + d;
}

// Unsigned LEB128 varint of a number up to 2^53.
function varint(out, v) {
  while (v >= 0x80) {
    out.push((v % 0x80) | 0x80);
    v = Math.floor(v / 0x80);
  }
  out.push(v);
}

// A directory: count, tile id deltas, run lengths, lengths, offsets (0 = right after the previous).
export function serializeDirectory(entries) {
  const out = [];
  varint(out, entries.length);
  let last = 0;
  for (const e of entries) {
    varint(out, e.tileId - last);
    last = e.tileId;
  }
  for (const e of entries) varint(out, e.runLength);
  for (const e of entries) varint(out, e.length);
  entries.forEach((e, i) => {
    const prev = entries[i - 1];
    if (i > 0 && e.offset === prev.offset + prev.length) varint(out, 0);
    else varint(out, e.offset + 1);
  });
  return Buffer.from(out);
}

// Root and leaf directories: everything in the root when it fits, otherwise leaves of
// `leafSize` entries (grown by a fifth until the root fits).
function directories(entries) {
  const root = gzip(serializeDirectory(entries));
  if (root.length <= ROOT_LIMIT) return { root, leaves: Buffer.alloc(0) };
  for (let leafSize = 4096; ; leafSize = Math.ceil(leafSize * 1.2)) {
    const rootEntries = [];
    const leaves = [];
    let offset = 0;
    for (let i = 0; i < entries.length; i += leafSize) {
      const leaf = gzip(serializeDirectory(entries.slice(i, i + leafSize)));
      rootEntries.push({ tileId: entries[i].tileId, offset, length: leaf.length, runLength: 0 });
      leaves.push(leaf);
      offset += leaf.length;
    }
    const r = gzip(serializeDirectory(rootEntries));
    if (r.length <= ROOT_LIMIT) return { root: r, leaves: Buffer.concat(leaves) };
  }
}

const e7 = (deg) => Math.round(deg * 1e7);

function header(h) {
  const b = Buffer.alloc(HEADER_BYTES);
  b.write('PMTiles', 0, 'ascii');
  b.writeUInt8(3, 7);
  const u64 = (v, at) => b.writeBigUInt64LE(BigInt(v), at);
  u64(h.rootOffset, 8); u64(h.rootLength, 16);
  u64(h.metadataOffset, 24); u64(h.metadataLength, 32);
  u64(h.leafOffset, 40); u64(h.leafLength, 48);
  u64(h.dataOffset, 56); u64(h.dataLength, 64);
  u64(h.addressedTiles, 72); u64(h.tileEntries, 80); u64(h.tileContents, 88);
  b.writeUInt8(1, 96); // clustered
  b.writeUInt8(COMPRESSION.gzip, 97); // directories and metadata
  b.writeUInt8(h.tileCompression, 98);
  b.writeUInt8(h.tileType, 99);
  b.writeUInt8(h.minZoom, 100);
  b.writeUInt8(h.maxZoom, 101);
  b.writeInt32LE(e7(h.bounds[0]), 102); b.writeInt32LE(e7(h.bounds[1]), 106);
  b.writeInt32LE(e7(h.bounds[2]), 110); b.writeInt32LE(e7(h.bounds[3]), 114);
  b.writeUInt8(h.center[2], 118);
  b.writeInt32LE(e7(h.center[0]), 119); b.writeInt32LE(e7(h.center[1]), 123);
  return b;
}

// The archive as one buffer. `tiles`: [{z, x, y, data}] with data already compressed as
// `tileCompression` says (no two with the same z/x/y); `metadata`: a JSON-able object; `bounds`:
// [minLng, minLat, maxLng, maxLat]; `center`: [lng, lat, zoom].
export function writePmtiles({ tiles, metadata, bounds, center, tileCompression = COMPRESSION.gzip, tileType = TILE_TYPE.mvt }) {
  if (!tiles.length) throw new Error('an archive needs at least one tile');
  const sorted = tiles.map((t) => ({ id: tileId(t.z, t.x, t.y), z: t.z, data: t.data })).sort((a, b) => a.id - b.id);
  const entries = [];
  const chunks = [];
  const seen = new Map(); // content hash → {offset, length}
  let dataLength = 0;
  let minZoom = Infinity, maxZoom = -Infinity;
  sorted.forEach((t, i) => {
    if (i > 0 && t.id === sorted[i - 1].id) throw new Error(`tile id ${t.id} twice`);
    minZoom = Math.min(minZoom, t.z);
    maxZoom = Math.max(maxZoom, t.z);
    const hash = createHash('sha256').update(t.data).digest('hex');
    let place = seen.get(hash);
    if (!place) {
      place = { offset: dataLength, length: t.data.length };
      seen.set(hash, place);
      chunks.push(t.data);
      dataLength += t.data.length;
    }
    const last = entries[entries.length - 1];
    if (last && last.offset === place.offset && last.tileId + last.runLength === t.id) last.runLength++;
    else entries.push({ tileId: t.id, offset: place.offset, length: place.length, runLength: 1 });
  });

  const { root, leaves } = directories(entries);
  const meta = gzip(Buffer.from(JSON.stringify(metadata), 'utf8'));
  const rootOffset = HEADER_BYTES;
  const metadataOffset = rootOffset + root.length;
  const leafOffset = metadataOffset + meta.length;
  const dataOffset = leafOffset + leaves.length;
  const head = header({
    rootOffset, rootLength: root.length, metadataOffset, metadataLength: meta.length,
    leafOffset, leafLength: leaves.length, dataOffset, dataLength,
    addressedTiles: sorted.length, tileEntries: entries.length, tileContents: seen.size,
    tileCompression, tileType, minZoom, maxZoom, bounds, center,
  });
  return Buffer.concat([head, root, meta, leaves, ...chunks]);
}

// The generated demo world of the build (<build>/world) for the tests, and PMTiles archives
// opened through the PMTiles reader we ship, over a file-backed byte source.
import { closeSync, openSync, readSync } from 'node:fs';
import path from 'node:path';
import { gunzipSync } from 'node:zlib';
import { PMTiles } from 'pmtiles';
import { buildDir } from '../../../../tests/lib/ordner.mjs';

export const worldDir = path.join(buildDir, 'world');

// A PMTiles byte source over a file: getKey() and getBytes(offset, length) → {data}, cut at its end.
export class DateiQuelle {
  constructor(file) {
    this.file = file;
    this.fd = openSync(file, 'r');
  }
  getKey() {
    return this.file;
  }
  async getBytes(offset, length) {
    const buf = Buffer.alloc(length);
    const n = readSync(this.fd, buf, 0, length, offset);
    return { data: buf.buffer.slice(buf.byteOffset, buf.byteOffset + n) };
  }
  close() {
    closeSync(this.fd);
  }
}

// The reader's own gunzip goes through a web stream per tile, which costs far more than the tile
// in node; the archives use gzip or nothing (PMTiles compression 2 and 1, 0 for unknown).
async function entpacken(buf, compression) {
  if (compression === 2) {
    const out = gunzipSync(new Uint8Array(buf));
    return out.buffer.slice(out.byteOffset, out.byteOffset + out.length);
  }
  if (compression === 1 || compression === 0) return buf;
  throw new Error(`compression ${compression} not supported`);
}

// Opens an archive file; resolves to {archive, quelle}; close the source when done.
export function oeffnen(file) {
  const quelle = new DateiQuelle(file);
  return { archive: new PMTiles(quelle, undefined, entpacken), quelle };
}

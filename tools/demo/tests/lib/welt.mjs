// The generated demo world of the build (<build>/world) for the tests, and PMTiles archives
// opened through the PMTiles reader we ship, over a file-backed byte source.
import { closeSync, openSync, readSync } from 'node:fs';
import path from 'node:path';
import { PMTiles } from 'pmtiles';

export const sourceDir = process.env.QV_SOURCE_DIR || path.resolve(import.meta.dirname, '../../../..');
export const buildDir = process.env.QV_BUILD_DIR || path.join(sourceDir, 'build/demo');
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

// Opens an archive file; resolves to {archive, quelle}; close the source when done.
export function oeffnen(file) {
  const quelle = new DateiQuelle(file);
  return { archive: new PMTiles(quelle), quelle };
}

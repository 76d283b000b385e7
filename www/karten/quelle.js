// A stored package as the byte source the PMTiles reader reads an archive from: each range is cut
// from the pieces it touches (one for most tile reads, two at a piece border), read side by side.
// Pieces are stored as Blobs, of which a read takes only the bytes asked for; pieces that earlier
// versions stored as ArrayBuffers are read whole, as they always were.
import { STUECK, stueckSchluessel } from './stuecke.js';
import { stueckeLesen } from './datenbank.js';

// ArrayBuffer pieces a reader keeps after reading them. The map reads many tiles of one area at once
// and the archive's directories again and again: each read of such a piece moves 8 MiB out of the
// database, so the last pieces read (and reads under way) are shared instead of read once per tile.
// Blob pieces are only handles: all of them are kept.
const BEHALTEN = 2;

export class IdbQuelle {
  constructor(id, bytes) {
    this.id = id;
    this.bytes = bytes;
    // Piece number → pending piece, the most recently used last.
    this.behalten = new Map();
    // Piece number → Blob piece.
    this.griffe = new Map();
  }

  getKey() {
    return this.id;
  }

  // The bytes offset .. offset + laenge - 1, cut at the package's end. The reader's further
  // arguments (abort signal, expected ETag) do not apply to stored bytes.
  async getBytes(offset, laenge) {
    const ende = Math.min(offset + laenge, this.bytes);
    if (ende <= offset) return { data: new ArrayBuffer(0) };
    const a = Math.floor(offset / STUECK);
    const b = Math.floor((ende - 1) / STUECK);
    const nummern = [];
    for (let k = a; k <= b; k++) nummern.push(k);
    const teile = await Promise.all(nummern.map(async (k) => {
      const stueck = await this.stueck(k);
      const von = Math.max(offset, k * STUECK) - k * STUECK;
      const bis = Math.min(ende, (k + 1) * STUECK) - k * STUECK;
      if (stueck instanceof Blob) {
        if (stueck.size < bis) throw new Error('Kartenpaket unvollständig');
        return new Uint8Array(await stueck.slice(von, bis).arrayBuffer());
      }
      return new Uint8Array(stueck, von, bis - von);
    }));
    if (teile.length === 1 && teile[0].byteOffset === 0 && teile[0].byteLength === teile[0].buffer.byteLength) {
      return { data: teile[0].buffer };
    }
    const puffer = new Uint8Array(ende - offset);
    let stelle = 0;
    for (const t of teile) {
      puffer.set(t, stelle);
      stelle += t.byteLength;
    }
    return { data: puffer.buffer };
  }

  // Piece k as a Blob or an ArrayBuffer; fails when it is not stored (a failed read is not kept).
  stueck(k) {
    const griff = this.griffe.get(k);
    if (griff) return Promise.resolve(griff);
    let lesen = this.behalten.get(k);
    if (lesen) {
      this.behalten.delete(k);
    } else {
      lesen = stueckeLesen([stueckSchluessel(this.id, k)]).then(([stueck]) => {
        if (!stueck) throw new Error('Kartenpaket unvollständig');
        if (stueck instanceof Blob) {
          this.griffe.set(k, stueck);
          if (this.behalten.get(k) === lesen) this.behalten.delete(k);
        }
        return stueck;
      });
      lesen.catch(() => {
        if (this.behalten.get(k) === lesen) this.behalten.delete(k);
      });
    }
    this.behalten.set(k, lesen);
    while (this.behalten.size > BEHALTEN) this.behalten.delete(this.behalten.keys().next().value);
    return lesen;
  }
}

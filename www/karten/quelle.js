// A stored package as the byte source the PMTiles reader reads an archive from: each range is cut
// from the pieces it touches (one for most tile reads, two at a piece border), read side by side.
import { STUECK, stueckSchluessel } from './stuecke.js';
import { stueckeLesen } from './datenbank.js';

export class IdbQuelle {
  constructor(id, bytes) {
    this.id = id;
    this.bytes = bytes;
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
    const stuecke = await stueckeLesen(nummern.map((k) => stueckSchluessel(this.id, k)));
    const puffer = new Uint8Array(ende - offset);
    let stelle = 0;
    stuecke.forEach((stueck, i) => {
      if (!stueck) throw new Error('Kartenpaket unvollständig');
      const k = nummern[i];
      const von = Math.max(offset, k * STUECK) - k * STUECK;
      const bis = Math.min(ende, (k + 1) * STUECK) - k * STUECK;
      puffer.set(new Uint8Array(stueck, von, bis - von), stelle);
      stelle += bis - von;
    });
    return { data: puffer.buffer };
  }
}

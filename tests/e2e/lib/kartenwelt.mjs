// A world folder of map packages for the demo server (--world DIR): its catalogue
// karten/index.json and package files of chosen sizes, filled with seeded pseudo-random bytes (so
// a byte in the wrong place shows), or copies of the demo world's real packages. The server reads
// the catalogue at every request, so a test can change it (a new version) while the server runs.
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import os from 'node:os';
import path from 'node:path';
import { zufall } from '../../../tools/demo/world/random.mjs';
import { buildDir } from '../../lib/ordner.mjs';

// `bytes` bytes from the PRNG of `seed`.
export function zufallsBytes(bytes, seed) {
  const z = zufall(seed);
  const worte = new Uint32Array(Math.ceil(bytes / 4));
  for (let i = 0; i < worte.length; i++) worte[i] = z.next() * 4294967296;
  return Buffer.from(worte.buffer, 0, bytes);
}

export const sha256 = (daten) => createHash('sha256').update(daten).digest('hex');

// pakete: [{ id, name, version, bytes, seed } | { id, name, version, demo: 'testgebiet' }].
// Resolves to { dir, datei(id), eintrag(id), katalog(aenderungen), entfernen() }: datei is a
// package's bytes, katalog rewrites the catalogue with changes per id ({ id: { version } }).
export function kartenWelt(pakete) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'qv-kartenwelt-'));
  mkdirSync(path.join(dir, 'karten'));
  const dateien = new Map();
  let eintraege = [];
  for (const p of pakete) {
    const ziel = path.join(dir, 'karten', `${p.id}.pmtiles`);
    if (p.demo) copyFileSync(path.join(buildDir, 'world/karten', `${p.demo}.pmtiles`), ziel);
    else writeFileSync(ziel, zufallsBytes(p.bytes, p.seed ?? p.id));
    const daten = readFileSync(ziel);
    dateien.set(p.id, daten);
    eintraege.push({ id: p.id, name: p.name ?? p.id, bytes: daten.length, version: p.version ?? '1', bbox: [7.5, 47.75, 8.35, 48.2], url: `/karten/${p.id}.pmtiles` });
  }
  const schreiben = () => writeFileSync(path.join(dir, 'karten/index.json'), JSON.stringify({ pakete: eintraege }));
  schreiben();
  return {
    dir,
    datei: (id) => dateien.get(id),
    eintrag: (id) => eintraege.find((e) => e.id === id),
    // Rewrites the catalogue: changes of entries per id, or a whole new text (not JSON, say) when
    // a string. A change with `seed` (and `bytes`), or with `demo` (a package of the demo world),
    // writes the package file anew.
    katalog(aenderungen) {
      if (typeof aenderungen === 'string') {
        writeFileSync(path.join(dir, 'karten/index.json'), aenderungen);
        return;
      }
      eintraege = eintraege.map((e) => {
        const { seed, demo, ...felder } = aenderungen[e.id] || {};
        if (seed !== undefined || demo !== undefined) {
          const daten = demo !== undefined ? readFileSync(path.join(buildDir, 'world/karten', `${demo}.pmtiles`)) : zufallsBytes(felder.bytes ?? e.bytes, seed);
          writeFileSync(path.join(dir, 'karten', `${e.id}.pmtiles`), daten);
          dateien.set(e.id, daten);
          felder.bytes = daten.length;
        }
        return { ...e, ...felder };
      });
      schreiben();
    },
    entfernen: () => rmSync(dir, { recursive: true, force: true }),
  };
}

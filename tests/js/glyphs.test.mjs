// Reads the generated glyph ranges with the protocol-buffer layout of MapLibre's glyph parser
// (the same `pbf` reader and field numbers) and checks what the map's labels rely on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import Protobuf from 'pbf';
import { sourceDir, buildDir } from '../lib/ordner.mjs';

const glyphDir = path.join(buildDir, 'www-gen/fonts');
const tool = path.join(buildDir, 'qv-glyphs');
const fontDir = '/usr/share/fonts/truetype/noto';
const run = promisify(execFile);

const STACKS = {
  'Noto Sans Regular': 'NotoSans-Regular.ttf',
  'Noto Sans Medium': 'NotoSans-Medium.ttf',
  'Noto Sans Italic': 'NotoSans-Italic.ttf',
};
const RANGES = ['0-255', '256-511', '512-767', '8192-8447'];
const BORDER = 3;
// The renderer's glyph origin lies one rounded ascender above the baseline; Noto Sans'
// ascender is 1.069 em, 26 px at 24 px per em.
const ASCENDER = 26;
// Field value (0..255) at a distance d in pixels outside the outline.
const fieldAt = (d) => 255 * (0.75 - d / 8);
// Characters German labels need beyond plain ASCII letters.
const GERMAN = 'äöüÄÖÜß„“‚‘–—…€·°²';
const ASCII = 'AHMWZamxgpqyz0589.,;:-()/&\'"';
const INVISIBLE = ['\u00AD', '\u200B', '\u200E', '\u200F', '\u202A', '\u202E', '\u2060'];

// Field numbers as in MapLibre's glyph parser (glyphs.stacks=1, fontstack.glyphs=3, glyph 1..7),
// plus the fontstack's name (1) and range (2), which the renderer skips.
function readGlyph(tag, glyph, pbf) {
  if (tag === 1) glyph.id = pbf.readVarint();
  else if (tag === 2) glyph.bitmap = pbf.readBytes();
  else if (tag === 3) glyph.width = pbf.readVarint();
  else if (tag === 4) glyph.height = pbf.readVarint();
  else if (tag === 5) glyph.left = pbf.readSVarint();
  else if (tag === 6) glyph.top = pbf.readSVarint();
  else if (tag === 7) glyph.advance = pbf.readVarint();
  else assert.fail(`unexpected glyph field ${tag}`);
}
function readFontstack(tag, stack, pbf) {
  if (tag === 1) stack.name = pbf.readString();
  else if (tag === 2) stack.range = pbf.readString();
  else if (tag === 3) stack.glyphs.push(pbf.readMessage(readGlyph, {}));
  else assert.fail(`unexpected fontstack field ${tag}`);
}
function parse(bytes) {
  return new Protobuf(bytes).readFields((tag, stacks, pbf) => {
    assert.equal(tag, 1, 'only fontstacks at the top level');
    stacks.push(pbf.readMessage(readFontstack, { glyphs: [] }));
  }, []);
}
const load = (stack, range, dir = glyphDir) => parse(readFileSync(path.join(dir, stack, `${range}.pbf`)));

function byChar(stack) {
  const map = new Map();
  for (const range of RANGES) for (const g of load(stack, range)[0].glyphs) map.set(String.fromCodePoint(g.id), g);
  return map;
}
const bottom = (g) => g.top - g.height;  // ink bottom relative to the origin, y up

test('the build wrote exactly the twelve range files', () => {
  assert.deepEqual(readdirSync(glyphDir).sort(), Object.keys(STACKS).sort());
  for (const stack of Object.keys(STACKS)) {
    assert.deepEqual(readdirSync(path.join(glyphDir, stack)).sort(), RANGES.map((r) => `${r}.pbf`).sort(), stack);
  }
});

test('every file holds one fontstack of well-formed glyphs', () => {
  for (const stack of Object.keys(STACKS)) {
    for (const range of RANGES) {
      const where = `${stack} ${range}`;
      const stacks = load(stack, range);
      assert.equal(stacks.length, 1, where);
      const [first, last] = range.split('-').map(Number);
      assert.equal(stacks[0].name, stack, where);
      assert.equal(stacks[0].range, range, where);
      assert.ok(stacks[0].glyphs.length > 0, where);
      let previous = first - 1;
      for (const g of stacks[0].glyphs) {
        const at = `${where} U+${g.id.toString(16)}`;
        assert.ok(g.id > previous && g.id <= last, `${at}: id in range and ascending`);
        previous = g.id;
        for (const key of ['width', 'height', 'left', 'top', 'advance']) assert.equal(typeof g[key], 'number', `${at} ${key}`);
        if (g.width === 0 || g.height === 0) {
          assert.equal(g.bitmap, undefined, `${at}: glyph without ink carries no bitmap`);
          assert.equal(g.width + g.height, 0, at);
          continue;
        }
        const w = g.width + 2 * BORDER, h = g.height + 2 * BORDER;
        assert.equal(g.bitmap.length, w * h, `${at}: bitmap is (width+6)x(height+6)`);
        // The outermost ring lies at least 2.5 px outside the ink box; something lies inside.
        let ring = 0, peak = 0;
        for (let y = 0; y < h; y++) {
          for (let x = 0; x < w; x++) {
            const v = g.bitmap[y * w + x];
            peak = Math.max(peak, v);
            if (x === 0 || y === 0 || x === w - 1 || y === h - 1) ring = Math.max(ring, v);
          }
        }
        assert.ok(ring <= fieldAt(2.4), `${at}: border ring ${ring} too close to ink`);
        assert.ok(peak >= fieldAt(0.5), `${at}: field ${peak} never reaches the ink`);
      }
    }
  }
});

test('German label characters are drawn in every stack', () => {
  for (const stack of Object.keys(STACKS)) {
    const glyphs = byChar(stack);
    for (const ch of GERMAN + ASCII) {
      const g = glyphs.get(ch);
      assert.ok(g, `${stack}: ${ch} missing`);
      assert.ok(g.bitmap && g.width > 0 && g.height > 0, `${stack}: ${ch} has no ink`);
      assert.ok(g.advance > 0, `${stack}: ${ch} has no advance`);
    }
    for (const ch of [' ', '\u00A0', '\u2009']) {
      const g = glyphs.get(ch);
      assert.ok(g && g.bitmap === undefined, `${stack}: space U+${ch.codePointAt(0).toString(16)} without bitmap`);
      assert.ok(g.advance >= 2 && g.advance <= 8, `${stack}: space advance ${g.advance}`);
    }
    for (const ch of INVISIBLE) {
      const g = glyphs.get(ch);
      const name = `U+${ch.codePointAt(0).toString(16)}`;
      assert.ok(g && g.bitmap === undefined && g.advance === 0, `${stack}: format character ${name} is invisible`);
    }
  }
});

test('glyphs sit on one baseline below the renderer origin', () => {
  for (const stack of Object.keys(STACKS)) {
    const g = byChar(stack);
    const at = (ch) => `${stack} ${ch}`;
    // Flat-bottomed letters rest exactly on the baseline.
    for (const ch of 'HEIxz147') assert.equal(bottom(g.get(ch)), -ASCENDER, at(ch));
    for (const ch of 'gpqy') assert.ok(bottom(g.get(ch)) <= -ASCENDER - 4, `${at(ch)} descends`);
    // Umlaut dots and the sharp s reach above the plain letters; capitals above x-height.
    for (const [marked, plain] of [['ä', 'a'], ['ö', 'o'], ['ü', 'u'], ['Ä', 'A'], ['Ö', 'O'], ['Ü', 'U']]) {
      assert.ok(g.get(marked).top >= g.get(plain).top + 3, `${at(marked)} above ${plain}`);
      assert.equal(bottom(g.get(marked)), bottom(g.get(plain)), `${at(marked)} same bottom as ${plain}`);
    }
    assert.ok(g.get('H').top - g.get('x').top >= 3, at('H above x'));
    assert.ok(g.get('ß').top >= g.get('H').top, at('ß'));
    // Low-9 quote at the baseline, the closing quote high up, the dash at mid height.
    assert.ok(Math.abs(bottom(g.get('„')) + ASCENDER) <= 5 && g.get('„').top < g.get('x').top, at('„'));
    assert.ok(bottom(g.get('“')) > g.get('x').top - 4, at('“'));
    const dash = g.get('–');
    assert.ok(bottom(dash) > -ASCENDER && dash.top < g.get('x').top, at('–'));
    // Proportional spacing: m is wider than i, the em dash wider than the en dash.
    assert.ok(g.get('m').advance > g.get('i').advance + 5, at('m vs i'));
    assert.ok(g.get('—').advance > g.get('–').advance, at('dashes'));
  }
  const regular = byChar('Noto Sans Regular'), medium = byChar('Noto Sans Medium');
  const inkArea = (g) => g.bitmap.filter((v) => v >= 192).length;
  assert.ok(inkArea(medium.get('m')) > inkArea(regular.get('m')), 'Medium strokes are heavier than Regular');
});

test('the tool writes all four ranges even for a font without glyphs in them', async (t) => {
  const out = mkdtempSync(path.join(tmpdir(), 'qv-glyphs-'));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  // Inside our ranges Noto Sans Ogham maps only NUL, CR and the two spaces, none with ink.
  await run(tool, [path.join(fontDir, 'NotoSansOgham-Regular.ttf'), 'Ogham Test', out]);
  const ids = {};
  for (const range of RANGES) {
    const [stack] = load('Ogham Test', range, out);
    assert.equal(stack.name, 'Ogham Test');
    assert.equal(stack.range, range);
    assert.ok(stack.glyphs.every((g) => g.bitmap === undefined), range);
    ids[range] = stack.glyphs.map((g) => g.id);
  }
  assert.deepEqual(ids, { '0-255': [0x00, 0x0d, 0x20, 0xa0], '256-511': [], '512-767': [], '8192-8447': [] });
});

test('the tool fails without writing when the font cannot be read', async (t) => {
  const out = mkdtempSync(path.join(tmpdir(), 'qv-glyphs-'));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  for (const args of [[path.join(out, 'missing.ttf'), 'X', out], [path.join(sourceDir, 'package.json'), 'X', out], ['only-one']]) {
    await assert.rejects(run(tool, args), (e) => e.code !== 0 && e.stderr.length > 0, args.join(' '));
  }
  assert.equal(existsSync(path.join(out, 'X', '0-255.pbf')), false);
});

test('regenerating a stack gives the same bytes as the build', async (t) => {
  const out = mkdtempSync(path.join(tmpdir(), 'qv-glyphs-'));
  t.after(() => rmSync(out, { recursive: true, force: true }));
  const stack = 'Noto Sans Italic';
  await run(tool, [path.join(fontDir, STACKS[stack]), stack, out]);
  for (const range of RANGES) {
    const again = readFileSync(path.join(out, stack, `${range}.pbf`));
    assert.ok(again.equals(readFileSync(path.join(glyphDir, stack, `${range}.pbf`))), range);
  }
});

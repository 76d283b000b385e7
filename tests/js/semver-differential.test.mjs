// Differential test: the updater's semantic versions (through the semver-cli program) against
// npm's semver. Validity and precedence must agree on every input of a deterministic corpus.
//
// The corpus leaves out what npm's parser accepts beyond the standard on purpose: a leading
// "v" or "=", surrounding spaces, texts over 256 characters and numbers beyond 2^53 - 1.
// semver_test.cpp pins those.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import semver from 'semver';
import { makeRandom } from './lib/url-corpus.mjs';
import { buildDir } from '../lib/ordner.mjs';

const cli = path.join(buildDir, 'semver-cli');

const NUMBERS = ['0', '1', '2', '9', '10', '11', '99', '100', '1234', '4294967296', '9007199254740991',
  '00', '01', '007', '', '-1', 'a', '1a', '1.'];
const PRE_IDS = ['alpha', 'beta', 'rc', '0', '1', '2', '10', '11', '99', '01', '00', 'a-b', '-', '--', '0a', 'a0',
  'Alpha', 'BETA', 'x-1', '', 'a_b', 'ä', '1-', '-1', '9007199254740990', '123456789012', 'a.b', 'rc1'];
const BUILD_IDS = ['001', '1', 'sha', '5114f85', 'exp', '0', '', '-', 'a_b', '20130313144700', 'Z9', 'a..b'];
// Characters an identifier may have, and some it may not.
const ID_CHARS = 'abcxyzABCXYZ0123456789-------..+_~';

function identifiers(r, list, max) {
  const n = 1 + r.int(max);
  return Array.from({ length: n }, () => (r.chance(0.8) ? r.pick(list) : randomIdentifier(r))).join('.');
}

function randomIdentifier(r) {
  let id = '';
  for (let n = r.int(6); n > 0; n--) id += ID_CHARS[r.int(ID_CHARS.length)];
  return id;
}

function buildCorpus(count) {
  const r = makeRandom(20240501);
  const versions = new Set(['0.1.1', '0.1.2', '0.1.2-beta.1', '0.1.1-beta.1', '0.1.0', '1.0.0-alpha',
    '1.0.0-alpha.1', '1.0.0-alpha.beta', '1.0.0-beta', '1.0.0-beta.2', '1.0.0-beta.11', '1.0.0-rc.1', '1.0.0',
    '1.0.0+build', '1.0.0-rc.1+build.1', '1.2', '1.2.3.4', '1..3', '1.2.3-', '1.2.3+', '1.2.3-+b']);
  while (versions.size < count) {
    // Mostly valid-looking cores, so that precedence gets many pairs.
    const core = r.chance(0.85)
      ? [0, 0, 0].map(() => r.pick(NUMBERS.slice(0, 9))).join('.')
      : [0, 0, 0].map(() => r.pick(NUMBERS)).join('.');
    let v = core;
    if (r.chance(0.6)) v += '-' + identifiers(r, PRE_IDS, 5);
    if (r.chance(0.25)) v += '+' + identifiers(r, BUILD_IDS, 3);
    versions.add(v);
  }
  return [...versions];
}

function runCli(lines) {
  const proc = spawnSync(cli, [], { input: lines.join('\n') + '\n', encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  assert.equal(proc.error, undefined, `semver-cli could not run: ${proc.error}`);
  assert.equal(proc.status, 0, proc.stderr);
  const out = proc.stdout.split('\n');
  out.pop();
  assert.equal(out.length, lines.length);
  return out;
}

const corpus = buildCorpus(100000);
// npm's reading of each version, parsed once: its compare() on parsed versions is the oracle.
const npm = new Map(corpus.map((v) => [v, semver.parse(v)]));

test('validity agrees with npm semver', (t) => {
  const ours = runCli(corpus);
  const differences = corpus.filter((v, i) => (ours[i] === 'valid') !== (npm.get(v) !== null));
  assert.deepEqual(differences, []);
  const valid = ours.filter((r) => r === 'valid').length;
  assert.ok(valid > 20000 && valid < corpus.length - 20000, `corpus mixes valid (${valid}) and invalid versions`);
  t.diagnostic(`${corpus.length} inputs compared, ${valid} of them valid`);
});

test('precedence agrees with npm semver', (t) => {
  const valid = corpus.filter((v) => npm.get(v) !== null);
  const compare = (a, b) => npm.get(a).compare(npm.get(b));
  const r = makeRandom(7);
  const pairs = [];
  for (let i = 0; i < 100000; i++) pairs.push([r.pick(valid), r.pick(valid)]);
  // Neighbours after sorting: the close calls (same core, pre-releases that differ late).
  const sorted = [...valid].sort(compare);
  for (let i = 1; i < sorted.length; i++) pairs.push([sorted[i - 1], sorted[i]], [sorted[i], sorted[i - 1]]);

  const ours = runCli(pairs.map(([a, b]) => `${a}\t${b}`));
  const differences = [];
  pairs.forEach(([a, b], i) => {
    const theirs = compare(a, b);
    if (Number(ours[i]) !== theirs) differences.push(`${a} vs ${b}: ours ${ours[i]}, npm ${theirs}`);
  });
  assert.deepEqual(differences, []);
  t.diagnostic(`${pairs.length} pairs compared`);
});

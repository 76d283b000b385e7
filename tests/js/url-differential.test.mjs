// Differential test: the shell's C++ URL parser (through the url-cli program) against
// Node's built-in WHATWG URL. Scheme, host and serialisation must agree on every input
// of a deterministic corpus, including which inputs fail to parse.
//
// Two kinds of host are left out of the corpus on purpose, because Node 20's URL does
// not apply the IDNA rules there and our parser (ICU's UTS #46, like the web view) does:
// right-to-left labels that break the bidi rules ("\u0663.com", "1\u05d0.com"), and ACE
// labels whose Punycode decodes to plain ASCII ("xn--a-"). url_test.cpp pins both.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { buildCorpus, INTERNAL_BASES } from './lib/url-corpus.mjs';
import { buildDir } from '../lib/ordner.mjs';

const cli = path.join(buildDir, 'url-cli');

const toHex = (s) => Buffer.from(s, 'utf8').toString('hex');
const fromHex = (h) => Buffer.from(h, 'hex').toString('utf8');

function nodeResult(input) {
  let url;
  try {
    url = new URL(input);
  } catch {
    return { ok: false };
  }
  return { ok: true, scheme: url.protocol.slice(0, -1), host: url.hostname, href: url.href };
}

function runCli(inputs) {
  const proc = spawnSync(cli, [], {
    input: inputs.map(toHex).join('\n') + '\n',
    maxBuffer: 256 * 1024 * 1024,
    encoding: 'utf8',
  });
  assert.equal(proc.error, undefined, `url-cli could not run: ${proc.error}`);
  assert.equal(proc.status, 0, `url-cli exited with ${proc.status}: ${proc.stderr}`);
  const lines = proc.stdout.split('\n');
  if (lines.at(-1) === '') lines.pop();
  assert.equal(lines.length, inputs.length, 'url-cli must answer every input line');
  return lines.map((line) => {
    const fields = line.split('\t');
    if (fields[0] === 'fail' && fields.length === 1) return { ok: false };
    assert.equal(fields[0], 'ok', `unexpected url-cli line: ${line}`);
    assert.equal(fields.length, 4, `unexpected url-cli line: ${line}`);
    return { ok: true, scheme: fromHex(fields[1]), host: fromHex(fields[2]), href: fromHex(fields[3]) };
  });
}

const show = (r) => (r.ok ? `scheme=${JSON.stringify(r.scheme)} host=${JSON.stringify(r.host)} href=${JSON.stringify(r.href)}` : 'failure');

function differences(inputs) {
  const ours = runCli(inputs);
  const found = [];
  inputs.forEach((input, i) => {
    const theirs = nodeResult(input);
    const mine = ours[i];
    const same = theirs.ok === mine.ok &&
      (!theirs.ok || (theirs.scheme === mine.scheme && theirs.host === mine.host && theirs.href === mine.href));
    if (!same) found.push(`input ${JSON.stringify(input)}\n    node:   ${show(theirs)}\n    url-cli: ${show(mine)}`);
  });
  return found;
}

test('url-cli agrees with Node URL on scheme, host and href for the whole corpus', (t) => {
  assert.ok(existsSync(cli), `${cli} is missing: build the project first (QV_BUILD_DIR selects the build folder)`);
  const corpus = buildCorpus();
  assert.ok(corpus.length >= 100000, 'the corpus is the generated one');
  const found = differences(corpus);
  assert.equal(found.length, 0,
    `${found.length} of ${corpus.length} inputs disagree; the first ones:\n  ${found.slice(0, 25).join('\n  ')}`);
  t.diagnostic(`${corpus.length} inputs compared, 0 disagreements`);
});

test('the corpus exercises both outcomes and every scheme family', () => {
  // Guards the corpus itself: a generator bug that produced only failures (or only one
  // kind of address) would make the comparison above meaningless.
  const results = buildCorpus().map(nodeResult);
  const ok = results.filter((r) => r.ok);
  assert.ok(ok.length > results.length / 3, 'most inputs parse');
  assert.ok(results.length - ok.length > 200, 'many inputs fail');
  const schemes = new Set(ok.map((r) => r.scheme));
  for (const s of ['http', 'https', 'ws', 'wss', 'ftp', 'file', 'about', 'mailto', 'tel', 'geo', 'maps', 'blob', 'javascript', 'data']) {
    assert.ok(schemes.has(s), `corpus has a parsed ${s}: address`);
  }
  assert.ok(ok.some((r) => r.host.startsWith('[')), 'corpus has IPv6 hosts');
  assert.ok(ok.some((r) => /^\d+\.\d+\.\d+\.\d+$/.test(r.host)), 'corpus has IPv4 hosts');
  assert.ok(ok.some((r) => r.host.includes('xn--')), 'corpus has IDN hosts');
  assert.ok(ok.some((r) => /^\[[0-9a-f:]+:[0-9a-f]+\]$/.test(r.host) && r.host !== '[::1]'), 'corpus has varied IPv6 hosts');
  assert.ok(ok.some((r) => r.host === 'xn--qurvel-4nf.localhost' || /^xn--.*\.localhost$/.test(r.host)), 'corpus has look-alikes of the asset host');
  assert.ok(ok.some((r) => r.href.includes('@')), 'corpus has credentials');
  for (const base of INTERNAL_BASES) {
    const origin = new URL(base).origin === 'null' ? base.slice(0, base.indexOf('/', base.indexOf('//') + 2)) : new URL(base).origin;
    assert.ok(ok.filter((r) => r.href.startsWith(origin + '/')).length > 100, `corpus has references resolved against ${base}`);
  }
});

test('url-cli reports results and failures in its line format', () => {
  assert.ok(existsSync(cli), `${cli} is missing`);
  const [mine] = runCli(['HTTP://Example.COM:80/a/../b']);
  assert.deepEqual(mine, { ok: true, scheme: 'http', host: 'example.com', href: 'http://example.com/b' });
  const [bad] = runCli(['http://[1::2::3]/']);
  assert.deepEqual(bad, { ok: false });
});

// Deterministic corpus of URL inputs for the differential test of the C++ URL parser.
// Hand-picked seeds cover the known corner cases; a seeded generator adds thousands of
// combinations of schemes, userinfo, hosts, ports, paths, queries and fragments, each
// optionally disturbed (case, backslashes, tabs/newlines, surrounding controls).

import { zufall } from '../../../tools/demo/world/random.mjs';

// The world generator's seeded PRNG: same seed, same corpus.
export function makeRandom(seed) {
  const { next } = zufall(seed >>> 0);
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  const chance = (p) => next() < p;
  return { next, int, pick, chance };
}

export const SEEDS = [
  // about: and the internal address
  'about:blank', 'ABOUT:BLANK', 'About:Blank', 'about:blank#x', 'about:blank?x', 'about:blank?',
  'about:blank#', 'about:srcdoc', 'about:', 'about:blank/', ' about:blank ', 'about:\tblank',
  'about:blank\u0000', '\u0001about:blank', 'about:blan k', 'about://blank',
  // opaque schemes
  'mailto:someone@example.com', 'mailto:a@b.de?subject=Hallo Welt&body=ä', 'MAILTO:X@Y',
  'tel:+49 30 1234567', 'tel:+49-(0)30/123', 'geo:52.52,13.40', 'geo:52.52,13.40?z=12',
  'geo:0,0;u=35', 'maps:q=Berlin', 'maps://?q=Berlin', 'maps:?q=M%C3%BCnchen',
  'blob:https://quarvel.localhost/1234-5678', 'blob:null/abc', 'blob:quarvel://localhost/x',
  'javascript:alert(1)', 'javascript:alert(1)   ', 'JavaScript:void(0)', 'javascript:\u0000x',
  'data:text/plain,hello world', 'data:text/html,<b>x</b>#frag', 'data:,a b ?c d#e f',
  'data:text/plain;base64,SGFsbG8=', 'data:\u007f\u0080', 'urn:isbn:0451450523', 'x:',
  'sc:\\\\x\\y', 'foo:/.//p', 'foo:/..//p', 'foo:/a/../..//b', 'web+demo:x y',
  'hhttp:/..?x', 'sc:/.', 'sc:/..#f', 'sc:/a/..?q',
  // internal and neighbouring hosts
  'quarvel://localhost/index.html', 'QUARVEL://LOCALHOST/', 'quarvel://localhost:99/x',
  'http://quarvel.localhost/', 'https://quarvel.localhost:8443/a?b#c', 'HTTPS://QUARVEL.LOCALHOST',
  'https://quarvel.localhost./', 'https://quarvel%2Elocalhost/', 'https://quarvel%2elocalhost/',
  'https://%71uarvel.localhost/', 'https://quarvel.localhost@evil.example/',
  'https://evil.example\\@quarvel.localhost/', 'https://evil.example#@quarvel.localhost/',
  'http://localhost/', 'http://LocalHost:80/', 'https://localhost:443/x',
  // special-scheme quirks
  'http:example.com', 'http:/example.com', 'http:\\\\example.com', 'http:///example.com',
  'https:\\/\\example.com\\a\\b', 'HtTp://ExAmPlE.CoM/PaTh', 'ws:a', 'wss://a:443/', 'ws://a:80',
  'ftp://a:21/', 'ftp://a:22/', 'http:', 'http://', 'http:///', 'http://?x', 'http://#x',
  'http://@a', 'http://a@', 'http://@/', 'http://:@a', 'http://a:@b', 'http://:b@c',
  'http://a:b:c@d', 'http://a@b@c', 'http://ü:ö@a', 'http://a b@c', 'http://a%40b@c',
  'http://[::1]@a/', 'http://a:b@[::1]:80/',
  // ports
  'http://a:0/', 'http://a:00080/', 'http://a:65535', 'http://a:65536', 'http://a:99999999999999999999',
  'http://a:', 'http://a:/', 'http://a:1a', 'http://a: 1', 'http://a:+1', 'foo://a:80', 'foo://a:0',
  'foo://:80', 'http://:80', 'https://a:443', 'https://a:0443', 'https://a:80',
  // IPv4
  'http://127.0.0.1/', 'http://127.1/', 'http://127.0.1/', 'http://2130706433/', 'http://0x7f000001/',
  'http://0X7F.1/', 'http://0177.0.0.1/', 'http://0x/', 'http://0x.0x.0x.0x/', 'http://00/',
  'http://09/', 'http://08.1/', 'http://1.2.3.4.5/', 'http://1.2.3.4./', 'http://1.2.3.4../',
  'http://1..2/', 'http://.1.2/', 'http://4294967295', 'http://4294967296', 'http://0xffffffff',
  'http://0x100000000', 'http://256.1.1.1', 'http://1.256.1.1', 'http://1.1.1.256', 'http://1.1.65535',
  'http://1.1.65536', 'http://1.16777215', 'http://1.16777216', 'http://0x7f.0.0.0x1g',
  'http://a.1/', 'http://1.a/', 'http://foo.09', 'http://foo.0x', 'http://foo.0x4', 'http://foo.09..',
  'http://1.2.3.0x/', 'http://%31%32%37.0.0.1/', 'http://127.0.0.1%2e/', 'http://１２７.0.0.1/',
  'file://127.1/x', 'sc://127.1/', 'http://999999999999999999999999/',
  // IPv6
  'http://[::]/', 'http://[::1]/', 'http://[0:0:0:0:0:0:0:1]', 'http://[1:0:0:2:0:0:0:3]',
  'http://[1:0:0:0:2:0:0:3]', 'http://[1::2:0:0:3]', 'http://[1:0::]/', 'http://[::ffff:1.2.3.4]',
  'http://[::1.2.3.4]', 'http://[1:2:3:4:5:6:1.2.3.4]', 'http://[1:2:3:4:5:6:7:1.2.3.4]',
  'http://[::01.2.3.4]', 'http://[::1.2.3]', 'http://[::1.2.3.4.5]', 'http://[::256.1.1.1]',
  'http://[1::2::3]', 'http://[1:2:3:4:5:6:7:8:9]', 'http://[1:2:3:4:5:6:7]', 'http://[12345::]',
  'http://[:1]', 'http://[1:]', 'http://[::1', 'http://::1]/', 'http://[]', 'http://[g::]',
  'http://[ABCD:EF01::]:8080/x', 'http://[::1]:65536', 'http://[::1]x', 'http://[::%31]',
  'sc://[::1]/', 'sc://[::1', 'sc://[1:2::]:99/', 'file://[::1]/x', 'http://[::1.]',
  // percent-encoded, IDN and forbidden hosts
  'http://exa%2Emple.org', 'http://%41.com', 'http://%zz/', 'http://a%zz/', 'http://a%/',
  'http://%25/', 'http://a%2fb/', 'http://a%00b/', 'http://%C3%BC.de/', 'http://%ff/',
  'http://bücher.example/', 'http://BÜCHER.example/', 'http://münchen.de/', 'http://straße.de/',
  'http://ÖBB.at/', 'http://xn--mnchen-3ya.de/', 'http://XN--MNCHEN-3YA.DE/', 'http://xn--a.com',
  'http://xn--/', 'http://ａｂｃ.com', 'http://a。b。c/', 'http://a\u00adb.com', 'http://\ufeffa.com',
  'http://\u200d.com', 'http://a\u200cb.com', 'http://a..b/', 'http://.a/', 'http://a./',
  'http://-a.com/', 'http://a-.com/', 'http://ab--c.com', 'http://a_b.com', 'http://a*b.com',
  'http://a<b/', 'http://a>b/', 'http://a^b/', 'http://a|b/', 'http://a b/', 'http://a%20b/',
  'http://a\u007fb/', 'http://a\u0001b/', 'http://[a]/', 'sc://a b/', 'sc://a%20b/', 'sc://ü/',
  'sc://%/', 'sc://a%zz/', 'sc://a^b/', 'sc://a|b/', 'sc://a\\b/', 'sc://a<b', 'sc://\u007f/',
  'sc://a\u0001b/', 'sc://ÄÖÜ.Example/', 'sc://', 'sc:///', 'sc://x?y', 'sc://x#y',
  // file:
  'file:', 'file:/', 'file://', 'file:///', 'file:////x', 'file://localhost/x', 'file://LOCALHOST/x',
  'file://loc%61lhost/x', 'file://host/x', 'file://host/C|/x', 'file://C|/x', 'file:C|/x',
  'file:/C|/x', 'file:///C|/x', 'file:///C:/../..', 'file:C|/x/../../..', 'file:///c:/a/../../b',
  'file:///C|', 'file:///C|?q', 'file:///C|#f', 'file://a:80/', 'file://a@b/', 'file:\\\\x\\y',
  'file:?q', 'file:#f', 'file:..', 'file:///a/%2e%2E/b', 'FILE:///X', 'file:///%41',
  'file://xn--mnchen-3ya.de/', 'file://ü/',
  // paths and dot segments
  'http://a/b/./c', 'http://a/b/../c', 'http://a/b/..', 'http://a/b/.', 'http://a/%2e/b',
  'http://a/%2E%2e/b', 'http://a/.%2e/b', 'http://a/%2e./b', 'http://a/b/%2e%2e', 'http://a/...',
  'http://a/b/c/../../../../d', 'http://a\\b\\..\\c', 'http://a/b\\c', 'sc://a/b\\c', 'sc://a/b/../c',
  'sc:/a/./b', 'sc:/.', 'sc:/..', 'sc:/../x', 'http://a/ b', 'http://a/{}`^|', 'http://a/"<>',
  'http://a/ä/€/😀', 'http://a/%zz', 'http://a/\u0000\u001f\u007f', 'http://a//b//',
  // queries and fragments
  'http://a/?q r', 'http://a/?ä=ö&€', "http://a/?a'b", "sc://a/?a'b", 'http://a/?"<>#"<>`',
  'http://a/?#', 'http://a/??', 'http://a/#?#', 'http://a/# x`y', 'sc:x?q r#f g', 'http://a?x',
  'http://a#x', 'http://a/?\u0000\u001f', 'http://a/#😀 ä', 'mailto:x?body=a\tb\nc',
  // whitespace and controls
  '  http://a/  ', '\u0000\u001fhttp://a/\u0000', 'ht\ttp://a/', 'http:\n//a/', 'http://a\r\n.com/',
  'http://a/\tb', ' \t\nhttp://a/ \t', 'h\nttps://quarvel.localhost/', '\u0020', '', '\t', ':',
  'http', '//a/b', '/a', 'a', '1http://a/', '+http://a/', 'a+b-c.d://x', 'a_b://x',
  'ä://x', 'http://a\u3000b/', 'http://\u00a0a/',
];

const SCHEMES = ['http', 'https', 'ws', 'wss', 'ftp', 'file', 'about', 'mailto', 'tel', 'geo',
  'maps', 'blob', 'javascript', 'data', 'quarvel', 'sc', 'x-y.z+w', 'urn'];

const HOSTS = [
  'example.com', 'quarvel.localhost', 'localhost', 'EXAMPLE.org', 'a.b.c.d.e', 'x',
  '127.0.0.1', '127.1', '0x7f.1', '0177.0.0.1', '2130706433', '0x7F000001', '1.2.3', '1.2', '0',
  '255.255.255.255', '256.0.0.1', '1.2.3.4.5', '1.2.3.4.', '0x', '00', '09', '1.09', '0x1g',
  'a.1', 'a.0x1', 'a.09', '1.a', '4294967296', '0xffffffff', '1.2.3.4..',
  '[::1]', '[::]', '[1:0:0:2:0:0:0:3]', '[0:0:1:0:0:0:0:0]', '[1::]', '[::ffff:192.168.0.1]',
  '[1:2:3:4:5:6:7:8]', '[1:2:3:4:5:6:7:8:9]', '[1::2::3]', '[::1.2.3]', '[::1.2.3.04]', '[::g]',
  '[fe80::1%25eth0]', '[1:2:3:4:5:6:1.2.3.4]', '[1:2:3:4:5:6:0:8]', '[1:0:0:2:0:0:3:4]',
  '[0:1:0:1:0:1:0:1]', '[1:0:0:2::3:4]', '[0:0:1::]', '[::1:2:3:4:5:6:7]', '[1:2:3:4:5:6:7::]',
  'exa%2Emple.org', '%2e', '%2E%2e', '%41%42.com', '%zz', 'a%zz', 'a%2', '%C3%BC.de', '%ff.de',
  'bücher.de', 'MÜNCHEN.de', 'straße.de', 'ÖBB.at', 'xn--mnchen-3ya.de', 'XN--MNCHEN-3YA.DE',
  'xn--a.com', 'ａ.com', 'a。b', 'a..b', '.a', 'a.', '-a', 'a-', 'a_b', 'a b', 'a<b', 'a^b', 'a|b',
  'a%00', 'a\u0001b', '', '@', 'ü.ö.ä', 'אב.example', 'مثال.إختبار', 'пример.рф', '例え.テスト',
  'xn--e1afmkfd.xn--p1ai', '☃.net', 'ab--c.de', 'a\u200db', 'x\u00adn',
];

const USERINFOS = ['', 'user@', 'user:pass@', ':pass@', 'user:@', ':@', 'a b:c d@', 'ü:ö@',
  'a@b@', 'a:b:c@', 'a%40b:c%3a@', 'we;ird=:/?x@', '[x]^|`{}@', 'q"<>@'];

const PORTS = ['', ':', ':0', ':80', ':443', ':21', ':8080', ':00080', ':65535', ':65536',
  ':99999999999', ':1a', ': 1', ':-1'];

const PATH_SEGMENTS = ['a', 'B', '.', '..', '%2e', '%2E', '.%2e', '%2e.', '%2E%2E', '...', '',
  'a b', 'ä', '€', '😀', '%zz', '%41', 'C:', 'c|', 'D|', 'x?y', 'x#y', '{}', '`^', '"<>', "'",
  'a\\b', '\u0000', '\u007f', 'index.html', 'c:x', 'C|x', 'a:b', 'Z:', '1:', 'a;b=c', '~user', '%', '|'];

const QUERIES = ['', '?', '?a=b', '?q r', '?ä=ö', "?a'b", '?"<>`', '?a#b', '??', '?\u0001', '?€ 😀', '?%zz'];
const FRAGMENTS = ['', '#', '#x', '#a b', '#ä', '#`"<>', '#?#', '#\u0001', '#😀', '#%zz'];

const OPAQUE_BODIES = ['blank', 'BLANK', 'srcdoc', '', 'blank#x', 'blank?x', 'someone@example.com',
  '+49 30 123', '52.5,13.4', '52.5,13.4;u=3', 'q=Berlin', 'https://a.example/uuid', 'null/uuid',
  'alert(1)', 'void(0)', 'text/plain,a b', ',x y?z w#v', 'a\\b', 'a b  ', 'ä€', '\u007f', '\u0001'];

const NOISE = ['\t', '\n', '\r', ' ', '\u0000', '\u001f', '\u000b', '\u007f', '\u00a0'];

function randomCase(r, s) {
  let out = '';
  for (const ch of s) out += r.chance(0.5) ? ch.toUpperCase() : ch.toLowerCase();
  return out;
}

function insertAt(r, s, piece) {
  const chars = [...s];
  const i = r.int(chars.length + 1);
  chars.splice(i, 0, piece);
  return chars.join('');
}

function randomPath(r) {
  const count = r.int(5);
  let path = '';
  for (let i = 0; i < count; i++) path += (r.chance(0.15) ? '\\' : '/') + r.pick(PATH_SEGMENTS);
  return path;
}

function hierarchical(r) {
  const scheme = r.pick(SCHEMES);
  const slashes = r.pick(['//', '//', '//', '/', '', '///', '\\\\', '/\\', '\\']);
  const userinfo = r.chance(0.25) ? r.pick(USERINFOS) : '';
  const host = r.pick(HOSTS);
  const port = r.chance(0.3) ? r.pick(PORTS) : '';
  const path = randomPath(r);
  const query = r.chance(0.3) ? r.pick(QUERIES) : '';
  const fragment = r.chance(0.3) ? r.pick(FRAGMENTS) : '';
  return `${scheme}:${slashes}${userinfo}${host}${port}${path}${query}${fragment}`;
}

function opaque(r) {
  const scheme = r.pick(['about', 'mailto', 'tel', 'geo', 'maps', 'blob', 'javascript', 'data', 'sc']);
  const body = r.pick(OPAQUE_BODIES);
  const query = r.chance(0.2) ? r.pick(QUERIES) : '';
  const fragment = r.chance(0.2) ? r.pick(FRAGMENTS) : '';
  return `${scheme}:${body}${query}${fragment}`;
}

function fileUrl(r) {
  const prefix = r.pick(['file:', 'file:/', 'file://', 'file:///', 'file:\\\\', 'FILE://', 'file:////']);
  const host = r.pick(['', '', 'localhost', 'LOCALHOST', 'host', 'C|', 'c:', '127.1', '[::1]', 'ü', 'a%2eb']);
  const drive = r.pick(['', '/C:', '/c|', '/C|', '/1:', '/CC:', '']);
  return `${prefix}${host}${drive}${randomPath(r)}${r.chance(0.2) ? r.pick(QUERIES) : ''}`;
}

// Token soup: a scheme followed by random URL-significant pieces. Finds orderings that the
// structured generators above never produce.
const SOUP = [':', '/', '//', '\\', '?', '#', '@', '[', ']', '.', '..', '%', '%2e', '%2E', '%41',
  '%zz', '%00', '%C3%BC', '0', '1', '9', '255', '256', '0x', '0X1F', '07', 'a', 'B', 'xn', '--', 'ü',
  'ß', '。', 'ａ', '\u00ad', ' ', '\t', '\u0000', '\u007f', '::', ':80', ':65536', 'C|', 'c:',
  'localhost', 'quarvel', '😀', "'", '"', '<', '^', '|', '`', '{', '-', '_'];

function soup(r) {
  const scheme = r.chance(0.8) ? r.pick(SCHEMES) + ':' : '';
  let body = '';
  const count = 1 + r.int(12);
  for (let i = 0; i < count; i++) body += r.pick(SOUP);
  return scheme + body;
}

function disturb(r, s) {
  let out = s;
  if (r.chance(0.25)) {
    const colon = out.indexOf(':');
    if (colon > 0) out = randomCase(r, out.slice(0, colon)) + out.slice(colon);
  }
  if (r.chance(0.15)) out = insertAt(r, out, r.pick(['\t', '\n', '\r']));
  if (r.chance(0.1)) out = r.pick(NOISE) + out;
  if (r.chance(0.1)) out = out + r.pick(NOISE);
  if (r.chance(0.05)) out = out.replaceAll('/', '\\');
  if (r.chance(0.05)) out = insertAt(r, out, r.pick(NOISE));
  return out;
}

// ---- Hosts spelled many ways: numbers, IPv6, look-alikes, credentials, encodings ----

// One IPv4 address written as a browser may still read it: each part decimal, octal or hex,
// with two to four parts (the last one taking the remaining bytes), sometimes one number alone.
function ipv4(r) {
  const value = r.chance(0.3) ? 0x7f000001 : r.int(2 ** 32);
  const bytes = [value >>> 24, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
  const parts = r.pick([1, 2, 3, 4, 4, 4]);
  const numbers = parts === 1 ? [value]
    : parts === 2 ? [bytes[0], value & 0xffffff]
      : parts === 3 ? [bytes[0], bytes[1], value & 0xffff] : bytes;
  const written = numbers.map((n) => {
    const radix = r.pick(['dec', 'dec', 'oct', 'hex', 'HEX']);
    if (radix === 'oct') return '0' + n.toString(8);
    if (radix === 'hex') return '0x' + '0'.repeat(r.int(3)) + n.toString(16);
    if (radix === 'HEX') return '0X' + n.toString(16).toUpperCase();
    return String(n);
  });
  // Out of range by one, an empty or extra part, a trailing dot.
  if (r.chance(0.08)) written[r.int(written.length)] = String(r.pick([256, 4294967296, 65536, 16777216]));
  if (r.chance(0.05)) written.push(r.pick(['', '0', 'a', '0x']));
  return written.join('.') + (r.chance(0.1) ? '.' : '');
}

function ipv6(r) {
  const groups = Array.from({ length: 8 }, () => (r.chance(0.4) ? 0 : r.int(0x10000)));
  if (r.chance(0.2)) groups.splice(0, 6, 0, 0, 0, 0, 0, 0xffff);
  const text = groups.map((g) => {
    const hex = g.toString(16);
    const padded = r.chance(0.2) ? hex.padStart(4, '0') : hex;
    return r.chance(0.3) ? padded.toUpperCase() : padded;
  });
  let tail = [];
  if (r.chance(0.2)) {
    // The last 32 bits as dotted IPv4.
    const [a, b] = [groups[6], groups[7]];
    tail = [`${a >> 8}.${a & 255}.${b >> 8}.${b & 255}`];
    text.length = 6;
  }
  let written = [...text, ...tail].join(':');
  if (r.chance(0.6)) {
    // Compress one run of groups with "::".
    const all = [...text, ...tail];
    const from = r.int(all.length);
    const to = from + 1 + r.int(all.length - from);
    written = all.slice(0, from).join(':') + '::' + all.slice(to).join(':');
  }
  if (r.chance(0.06)) written = r.pick([written + ':1', written + '::', ':' + written, written.replace(':', ':::'), written + '%25eth0']);
  return `[${written}]`;
}

// Look-alikes of our own hosts and of an ordinary one: other scripts' letters that look Latin,
// full-width letters, dots of other scripts, soft hyphens and joiners, case, trailing dots.
const LOOKALIKE = { a: ['а', 'ɑ', 'ａ', 'à'], e: ['е', 'ё', 'ｅ', 'ė'], o: ['о', 'ο', 'ｏ', 'ö'],
  c: ['с', 'ϲ', 'ｃ'], l: ['ӏ', 'Ɩ', 'ｌ', 'ł'], q: ['ԛ', 'ｑ'], r: ['г', 'ｒ'], u: ['υ', 'ս', 'ü'],
  v: ['ν', 'ѵ', 'ｖ'], s: ['ѕ', 'ｓ', 'ß'], t: ['т', 'ｔ'], h: ['һ', 'ｈ'], x: ['х', 'ｘ'], m: ['м', 'ｍ'],
  p: ['р', 'ｐ'], k: ['к', 'ｋ'], i: ['і', 'ı', 'ｉ'] };
const DOTS = ['.', '.', '.', '。', '．', '｡'];
const LOOKALIKE_BASES = ['quarvel.localhost', 'localhost', 'quarvel', 'example.com', '127.0.0.1', 'community.quarvel.app'];

function lookalike(r) {
  let out = '';
  for (const ch of r.pick(LOOKALIKE_BASES)) {
    if (ch === '.') out += r.pick(DOTS);
    else if (LOOKALIKE[ch] && r.chance(0.15)) out += r.pick(LOOKALIKE[ch]);
    else out += r.chance(0.1) ? ch.toUpperCase() : ch;
    if (r.chance(0.02)) out += r.pick(['\u00ad', '\u200b', '\u200c', '\u200d', '\u034f', '\u0301']);
  }
  if (r.chance(0.15)) out += r.pick(['.', '..', '。']);
  return out;
}

const CREDENTIAL_CHARS = ['a', 'Z', '0', ':', '@', '/', '\\', '?', '#', '%', '%40', '%3A', '%zz', ' ', 'ä',
  '[', ']', ';', '=', '&', '+', '$', ',', '!', "'", '(', ')', '*', '~', '.', '-', '_', '\t', '\u0000'];

function credentials(r) {
  const word = () => Array.from({ length: r.int(5) }, () => r.pick(CREDENTIAL_CHARS)).join('');
  return r.pick([`${word()}@`, `${word()}:${word()}@`, `:${word()}@`, `${word()}@${word()}@`]);
}

// Random bytes as percent escapes, valid UTF-8 or not, upper or lower case hex.
function percentBytes(r) {
  let out = '';
  for (let n = 1 + r.int(4); n > 0; n--) {
    const byte = r.pick([r.int(256), r.int(128), 0x2e, 0x2f, 0x40, 0x3a, 0x25, 0xc3, 0xbc, 0xe2, 0x82, 0xac]);
    const hex = byte.toString(16).padStart(2, '0');
    out += '%' + (r.chance(0.5) ? hex.toUpperCase() : hex);
  }
  if (r.chance(0.1)) out += r.pick(['%', '%2', '%g0']);
  return out;
}

// C0 and C1 controls, spaces and separators that parsers strip, keep or escape.
function control(r) {
  return String.fromCodePoint(r.pick([r.int(0x21), 0x7f + r.int(0x22), 0xa0, 0x1680, 0x2000 + r.int(11),
    0x2028, 0x2029, 0x202f, 0x205f, 0x3000, 0xfeff, 0xfffd]));
}

function hostSpelling(r) {
  const kind = r.int(6);
  if (kind === 0) return ipv4(r);
  if (kind === 1) return ipv6(r);
  if (kind === 2) return lookalike(r);
  if (kind === 3) return insertAt(r, r.pick(LOOKALIKE_BASES), percentBytes(r));
  if (kind === 4) return insertAt(r, r.pick(LOOKALIKE_BASES), control(r));
  return r.pick(HOSTS);
}

function spelledAddress(r) {
  const scheme = r.pick(['http', 'https', 'HTTP', 'Https', 'quarvel', 'ws', 'ftp', 'file', 'sc', 'blob:http']);
  const userinfo = r.chance(0.3) ? credentials(r) : '';
  const port = r.chance(0.3) ? ':' + r.pick([String(r.int(70000)), '0'.repeat(1 + r.int(3)) + r.int(100), r.pick(PORTS).slice(1)]) : '';
  let rest = randomPath(r);
  if (r.chance(0.2)) rest = insertAt(r, rest || '/', percentBytes(r));
  if (r.chance(0.2)) rest += r.pick(QUERIES) + (r.chance(0.3) ? percentBytes(r) : '');
  if (r.chance(0.2)) rest += r.pick(FRAGMENTS);
  let out = `${scheme}://${userinfo}${hostSpelling(r)}${port}${rest}`;
  if (r.chance(0.15)) out = insertAt(r, out, control(r));
  return out;
}

// ---- Relative references, resolved against the internal origin ----------------------------
// The web view resolves a link's href against the page before the navigation rules see it;
// Node's resolution stands in for it here, and the parser must read the result the same way.
export const INTERNAL_BASES = ['quarvel://localhost/index.html', 'http://quarvel.localhost/',
  'https://quarvel.localhost:8443/konto/seite.html?x=1#y'];

const REFERENCE_STARTS = ['', '/', '//', '///', '\\', '\\\\', '/\\', '\\/', './', '../', '../../', '.', '..',
  '?', '#', '//evil.example/', '//quarvel.localhost@evil.example/', '//evil.example\\@quarvel.localhost/',
  '\\\\evil.example', 'http:', 'https:', 'quarvel:', 'http:evil.example', 'https:/evil.example',
  'quarvel:/x', 'quarvel://evil/', 'http:\\\\evil.example', '//127.0.0.1:8787/', '//[::1]/', '//quarvel.localhost./',
  '//QUARVEL.localhost/', 'javascript:', 'data:,', 'blob:', 'about:blank', 'mailto:', ' /', '\t//x', '%2e%2e/'];

function relativeReference(r) {
  let ref = r.pick(REFERENCE_STARTS);
  if (r.chance(0.4)) ref += credentials(r);
  if (r.chance(0.3)) ref += hostSpelling(r);
  ref += randomPath(r).slice(r.chance(0.5) ? 1 : 0);
  if (r.chance(0.3)) ref += r.pick(QUERIES);
  if (r.chance(0.3)) ref += r.pick(FRAGMENTS);
  return ref;
}

// Returns the seeds followed by `count` generated inputs, deterministic for a given seed. A
// relative reference enters as written (it fails without a base, for both parsers) and, when
// Node can resolve it against one of the internal bases, as the address it resolves to.
export function buildCorpus({ seed = 0x5eed, count = 100000 } = {}) {
  const r = makeRandom(seed);
  const corpus = [...SEEDS];
  while (corpus.length < SEEDS.length + count) {
    const kind = r.int(20);
    let input;
    if (kind < 6) input = hierarchical(r);
    else if (kind < 9) input = opaque(r);
    else if (kind < 11) input = soup(r);
    else if (kind < 13) input = fileUrl(r);
    else if (kind < 17) input = spelledAddress(r);
    else {
      const ref = relativeReference(r);
      corpus.push(ref);
      try {
        input = new URL(ref, r.pick(INTERNAL_BASES)).href;
      } catch {
        continue;
      }
    }
    corpus.push(disturb(r, input));
  }
  return corpus.slice(0, SEEDS.length + count);
}

// Requests with a time limit in node against a real loopback server: the whole exchange within its
// limit, a stalled download body, and the one test for a request that reached no server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { mitFrist, ohneStillstand, istNetzfehler, istAbgemeldet, zeitFehler } from '../../www/app/netz.js';

// /still: headers, then nothing; /tropfen: a byte every 20 ms for 200 ms; /nie: no answer at all;
// /gut: a short body at once.
let server, basis;
const offen = new Set();
before(async () => {
  server = http.createServer((req, res) => {
    offen.add(res);
    if (req.url === '/nie') return;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    if (req.url === '/gut') res.end('{"ok":true}');
    else if (req.url === '/still') res.write('a');
    else if (req.url === '/tropfen') {
      let n = 0;
      const uhr = setInterval(() => {
        res.write('x');
        if (++n === 10) {
          clearInterval(uhr);
          res.end();
        }
      }, 20);
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  basis = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  for (const res of offen) res.destroy();
  server.close();
});

test('the network-failure test knows every engine\'s wording and the time-out', () => {
  const faelle = [
    [new TypeError('Failed to fetch'), true],
    [new TypeError('Load failed'), true],
    [new TypeError('NetworkError when attempting to fetch resource.'), true],
    [zeitFehler(), true],
    [Object.assign(new Error('anders'), { name: 'TimeoutError' }), true],
    [new Error('Fehler 502'), false],
    [new Error('abgemeldet'), false],
    [undefined, false],
    [null, false],
  ];
  for (const [e, netz] of faelle) assert.equal(istNetzfehler(e), netz, String(e && e.message));
  assert.equal(istAbgemeldet(new Error('abgemeldet')), true);
  assert.equal(istAbgemeldet(new Error('Failed to fetch')), false);
});

test('mitFrist: an answer in time is read; no answer, or a body that does not end, runs out of time', async () => {
  assert.deepEqual(await mitFrist(basis + '/gut', {}, (a) => a.json(), 10_000), { ok: true });
  for (const pfad of ['/nie', '/still']) {
    const e = await mitFrist(basis + pfad, {}, (a) => a.text(), 200).catch((f) => f);
    assert.equal(e.name, 'TimeoutError', pfad);
    assert.equal(e.message, 'Zeitüberschreitung');
    assert.equal(istNetzfehler(e), true);
  }
});

test('ohneStillstand: a slow body that keeps coming is read whole; one that stalls fails', async () => {
  const langsam = await ohneStillstand(basis + '/tropfen', {}, 2000);
  assert.equal(await langsam.text(), 'x'.repeat(10));
  const still = await ohneStillstand(basis + '/still', {}, 150);
  assert.equal(still.status, 200);
  const e = await still.text().catch((f) => f);
  assert.equal(e.name, 'TimeoutError');
  const nie = await ohneStillstand(basis + '/nie', {}, 150).catch((f) => f);
  assert.equal(nie.name, 'TimeoutError');
});

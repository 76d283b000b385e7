// The page's position in the real window: the shell grants the front end's own page the
// position, and the demo build's simulated source feeds the page's watch with fixes along the
// built-in drive (<build>/world/fahrt.json), seen from outside through the test page's reports.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  startXvfb, makeHome, shellEnv, startShell, shellFenster, windowsNamed, click, startReportServer,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor } from '../lib/warten.mjs';

const fahrt = JSON.parse(readFileSync(path.join(buildDir, 'world', 'fahrt.json'), 'utf8'));

// Plane metres around the drive's start: plenty for a few tens of kilometres.
const KY = 111195, KX = KY * Math.cos((fahrt.punkte[0][1] * Math.PI) / 180);
const eben = ([lng, lat]) => [lng * KX, lat * KY];

// Where a point lies on the drive: its distance from it, the metres along it, the piece.
function aufDerFahrt(lng, lat) {
  const [px, py] = eben([lng, lat]);
  let best = { off: Infinity };
  let along = 0;
  for (let i = 1; i < fahrt.punkte.length; i++) {
    const [ax, ay] = eben(fahrt.punkte[i - 1]), [bx, by] = eben(fahrt.punkte[i]);
    const dx = bx - ax, dy = by - ay, len = Math.hypot(dx, dy);
    const t = len ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (len * len))) : 0;
    const off = Math.hypot(ax + t * dx - px, ay + t * dy - py);
    if (off < best.off) best = { off, along: along + t * len, piece: i - 1, heading: (Math.atan2(dx, dy) * 180 / Math.PI + 360) % 360 };
    along += len;
  }
  return best;
}

let xvfb, server;
before(async () => {
  [xvfb, server] = await Promise.all([startXvfb(), startReportServer()]);
});
after(async () => {
  xvfb?.stop();
  await server?.stop();
});

test("the front end's page watches the position and gets fixes along the drive", async () => {
  const home = makeHome();
  const shell = startShell('quarvel-fixture', shellEnv(xvfb.display, home));
  try {
    await waitFor(() => server.reports('loaded'), 'the test page to report');
    const id = await shellFenster(xvfb.display);
    await click(xvfb.display, id, 100, 625);  // starts a position watch
    const fixes = await waitFor(() => server.reports('position').length >= 4 && server.reports('position'),
      'four position fixes');
    assert.deepEqual(server.reports('position-error'), []);

    const kmh = new Set(fahrt.kmh);
    const wo = fixes.map((f) => aufDerFahrt(f.lng, f.lat));
    fixes.forEach((f, i) => {
      assert.ok(wo[i].off < 1, `fix ${i} is ${wo[i].off} m off the drive`);
      assert.equal(f.accuracy, 5);
      assert.ok(kmh.has(Math.round(f.speed * 3.6 * 1000) / 1000), `fix ${i}: ${f.speed} m/s is no speed of the drive`);
      const turn = Math.abs(((f.heading - wo[i].heading + 540) % 360) - 180);
      assert.ok(turn < 1, `fix ${i} heads ${f.heading}°, the road ${wo[i].heading}°`);
    });
    // Under way from the start town: every fix further along than the one before, in time order,
    // at no more than the drive's top speed.
    for (let i = 1; i < fixes.length; i++) {
      const s = (fixes[i].timestamp - fixes[i - 1].timestamp) / 1000;
      const m = wo[i].along - wo[i - 1].along;
      assert.ok(s > 0, `fix ${i} is not later than the one before`);
      assert.ok(m > 0, `fix ${i} is not further along`);
      assert.ok(m <= (Math.max(...fahrt.kmh) / 3.6) * s + 1, `fix ${i}: ${m} m in ${s} s`);
    }
  } finally {
    shell.child.kill('SIGKILL');
    await shell.exited;
    home.remove();
  }
});

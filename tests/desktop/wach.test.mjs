// A trip keeps the computer awake: on a private session bus a stand-in for the desktop portal's
// inhibit service records what the window asks. "Los" asks once not to blank the screen nor
// suspend, "Beenden" lets go of exactly that request. (The page's own screen wake lock reaches the
// same service from the web view, under a reason of the web view's; those lines are left aside.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  fensterMitDemoServer, makeHome, shellEnv, startShell, closeWindow, click, screenshot, UNTEN, quarvelFenster, anmelden,
} from './lib/desktop.mjs';
import { buildDir } from '../lib/ordner.mjs';
import { waitFor, withinLimit } from '../lib/warten.mjs';
import { DEMO_KONTO } from '../lib/sitzung.mjs';
import { fahrtStarten } from './lib/fahrt.mjs';

const { xvfb, demo } = fensterMitDemoServer();

// "Beenden" in the button row at the bottom left of the map during a trip.
const BEENDEN = [163, 696];

// The shell's requests among the recorded lines: [line, number, flags].
const unsere = (zeilen) => zeilen.map((z) => z.match(/^inhibit (\d+) (\d+) Navigation läuft$/)).filter(Boolean);

// A session bus of the test's own, with nothing on it but the stand-in portal.
async function privaterBus(root) {
  const config = path.join(root, 'bus.conf');
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${path.join(root, 'bus')}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  const erste = (child, was) => withinLimit(new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.split('\n')[0].trim());
    });
    child.once('exit', (code) => reject(new Error(`${was} exited with ${code}`)));
  }), 30000, was);
  const bus = spawn('dbus-daemon', ['--config-file', config, '--nofork', '--print-address'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const adresse = await erste(bus, 'dbus-daemon');
  const protokoll = path.join(root, 'inhibit.log');
  const portal = spawn(path.join(buildDir, 'fake-inhibit-portal'), [protokoll],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: adresse }, stdio: ['ignore', 'pipe', 'inherit'] });
  await erste(portal, 'fake-inhibit-portal');
  return {
    adresse,
    zeilen: () => (existsSync(protokoll) ? readFileSync(protokoll, 'utf8').split('\n').filter(Boolean) : []),
    stop: () => { portal.kill(); bus.kill(); },
  };
}

test('"Los" asks the desktop to keep the computer awake, "Beenden" releases it', async () => {
  const home = makeHome();
  const bus = await privaterBus(home.root);
  // The stand-in offers nothing but the inhibit service. GLib's network monitor and proxy resolver
  // would otherwise ask the bus for the network state and proxies, find no answer and take the
  // window offline, so the test fixes both to their plain forms.
  const shell = startShell('quarvel', shellEnv(xvfb.display, home, {
    DBUS_SESSION_BUS_ADDRESS: bus.adresse, GIO_USE_NETWORK_MONITOR: 'base', GIO_USE_PROXY_RESOLVER: 'dummy',
  }));
  try {
    const id = await quarvelFenster(xvfb.display, UNTEN.seite, 'the sign-in screen');
    await anmelden(xvfb.display, id, DEMO_KONTO);
    await fahrtStarten(xvfb.display, id, demo, {
      vorLos: async () => assert.deepEqual(unsere(bus.zeilen()), [], 'nothing held while planning'),
      panel: false,
    });
    const [m] = await waitFor(async () => unsere(bus.zeilen()), 'the request to keep awake');
    const [, nummer, flags] = m;
    assert.equal(Number(flags) & 12, 12, 'neither idle nor suspend');
    await screenshot(xvfb.display, path.join(buildDir, 'desktop-wach-fahrt.png'));

    await click(xvfb.display, id, ...BEENDEN);
    await waitFor(async () => bus.zeilen().includes(`uninhibit ${nummer}`), 'the release');
    assert.equal(unsere(bus.zeilen()).length, 1, 'one request for the trip');


    await closeWindow(xvfb.display, id);
    assert.equal((await shell.exited).code, 0);
    assert.equal(bus.zeilen().filter((z) => z === `uninhibit ${nummer}`).length, 1, 'released once');
  } finally {
    if (shell.child.exitCode === null && shell.child.signalCode === null) shell.child.kill();
    bus.stop();
    home.remove();
  }
});

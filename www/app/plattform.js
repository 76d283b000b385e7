// What the app tells the community server about the computer it runs on: the platform the build is
// for and the app's version, both fixed at build time. The one place for the device label of the
// sign-ins, the tester sign-up's model and the platform fields of a problem report.
import { PLATTFORM, VERSION } from 'qv-konfig';

// The device label the server lists the sign-ins under, e.g. "Linux (App)".
export const GERAET = `${PLATTFORM} (App)`;

// The tester sign-up's `modell`.
export const MODELL = PLATTFORM;

// The platform fields of a problem report, in the order they are sent. The shell and the page are
// one executable, so both carry the app's version.
export const BERICHT_FELDER = [
  ['app_ver', VERSION],
  ['shell_ver', VERSION],
  ['model', PLATTFORM],
  ['seite', PLATTFORM.toLowerCase() + '-app'],
];

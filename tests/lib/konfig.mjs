// The build-time values the front end was built with, read from the build's generated module (it
// has no imports), and what the app tells the server about this computer.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir } from './ordner.mjs';

export const KONFIG = await import('data:text/javascript,' + encodeURIComponent(readFileSync(path.join(buildDir, 'generated/www/konfig.js'), 'utf8')));
// Device label and model, as the app sends them when signing in.
export const GERAET = `${KONFIG.PLATTFORM} (App)`;

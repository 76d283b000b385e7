// The test bundle of the app's modules: a second copy of the named modules of www/app, bundled as
// the build bundles /app.js (same bundler, same build-time values), that publishes their exports on
// window.qvInnen. Tests evaluate it in the real frame page to call operations that no screen uses
// yet. The copy works on the page's own view area and tab bar; its frame state (the current map
// among it) is qvInnen.rahmen.
import path from 'node:path';
import { buendelText } from '../../../tools/bundler/bundle.mjs';
import { sourceDir, buildDir } from '../../lib/ordner.mjs';

// Script text for page.evaluate, e.g. await appInnen(['rahmen.js', 'tabs.js']).
export function appInnen(module) {
  return innen('www/app', 'qvInnen', module);
}

// The same for the modules of www/karten (the package store and the offline style), published on
// window.qvKartenInnen; its modules open the same database as the page's /karten.js.
export function kartenInnen(module) {
  return innen('www/karten', 'qvKartenInnen', module);
}

function innen(ordner, global, module) {
  const importe = module.map((m, i) => `import * as m${i} from './${m}';`);
  const liste = module.map((m, i) => `m${i}`).join(', ');
  return buendelText(path.join(buildDir, 'generated/www/konfig.js'), {
    stdin: {
      contents: `${importe.join('\n')}\nwindow.${global} = Object.assign({}, ${liste});\n`,
      resolveDir: path.join(sourceDir, ordner),
      sourcefile: `${global}.js`,
    },
  });
}

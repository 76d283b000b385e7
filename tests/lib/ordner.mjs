// The folders of the build under test: the source tree and the build folder, as ctest hands them
// over (QV_SOURCE_DIR, QV_BUILD_DIR); a file run by hand finds the source tree above this folder
// and the demo preset's build in it.
import path from 'node:path';

export const sourceDir = process.env.QV_SOURCE_DIR || path.resolve(import.meta.dirname, '../..');
export const buildDir = process.env.QV_BUILD_DIR || path.join(sourceDir, 'build/demo');

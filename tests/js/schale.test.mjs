// The page's side of asking the shell where no shell is (node, as in a plain browser); the way
// through the real shell is tested in tests/desktop/schale.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { frageSchale } from '../../www/app/schale.js';

test('without the shell a question is refused at once, in German', async () => {
  await assert.rejects(frageSchale('platz'),
    (e) => e instanceof Error && e.message === 'Das geht nur in der Quarvel-Anwendung.');
});

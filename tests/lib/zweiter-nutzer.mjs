// Another local user of the computer (nobody), for the tests that check what others can see or
// plant. Acting as that user needs root; elsewhere those tests are skipped with `ohneZweitenNutzer`
// as the reason.
export const ZWEITER_NUTZER = 65534;

// The command and arguments that run `befehl` as the second user.
export const alsZweiterNutzer = (befehl) => [
  'setpriv', ['--reuid=' + ZWEITER_NUTZER, '--regid=' + ZWEITER_NUTZER, '--clear-groups', ...befehl],
];

// false where the tests run as root, else the reason to skip.
export const ohneZweitenNutzer = process.getuid?.() === 0 ? false : 'acting as a second local user needs root';

// The page's questions to the shell ("platz", "speichern", "oeffnen"): the start script the shell
// places into its own page answers them. Without that shell (a plain browser) there is nobody to
// ask, and the promise rejects at once.

// Resolves with the shell's answer, or rejects with an Error carrying its message.
export function frageSchale(name, daten) {
  const schale = globalThis.qvSchale;
  if (!schale) return Promise.reject(new Error('Das geht nur in der Quarvel-Anwendung.'));
  return schale.frage(name, daten);
}

// The map renderer, the offline store, the icons and the guidance come in the page after /app.js,
// so that the first screen is drawn before they are parsed and run. Whatever needs them waits
// until the document has been parsed: by then every one of them has run.
export function bibliothekenBereit() {
  if (document.readyState !== 'loading') return Promise.resolve();
  return new Promise((weiter) => document.addEventListener('DOMContentLoaded', () => weiter(), { once: true }));
}

// Placed into every page before the page's own scripts: the page's side of asking the shell.
// qvSchale.frage(name, daten) posts { id, name, daten } on the channel qvFrage and returns a
// promise for the answer; the shell answers that id by calling qvSchale.antwort(id, antwort) with
// { ergebnis } or { fehler }. Only the top document asks, as answers go to it.
(() => {
  if (window !== window.top) return;
  const offen = new Map();
  let letzteId = 0;
  const schale = {
    frage(name, daten) {
      return new Promise((resolve, reject) => {
        const id = ++letzteId;
        offen.set(id, { resolve, reject });
        window.webkit.messageHandlers.qvFrage.postMessage(JSON.stringify({ id, name, daten }));
      });
    },
    antwort(id, antwort) {
      const wartend = offen.get(id);
      if (!wartend) return;
      offen.delete(id);
      if (antwort && 'fehler' in antwort) wartend.reject(new Error(antwort.fehler));
      else wartend.resolve(antwort?.ergebnis);
    },
  };
  Object.defineProperty(window, 'qvSchale', { value: Object.freeze(schale) });
})();

// Placed into every page before the page's own scripts. Links meant for a new window
// (target "_blank", or Ctrl/Shift held) with an http, https, mailto or tel address go to
// the system's handler; the page never gets a second window.
(() => {
  const SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  const handOver = (address) => window.webkit.messageHandlers.qvOpen.postMessage(address);

  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.composedPath().find((n) => typeof n.nodeName === 'string' && n.nodeName.toUpperCase() === 'A');
    if (!link || !link.href) return;
    let target = link.getAttribute('target');
    if (target === null) {
      const base = document.querySelector('base[target]');
      target = base ? base.getAttribute('target') : null;
    }
    if (target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(link.href); } catch { return; }
    if (!SCHEMES.includes(url.protocol)) return;
    e.preventDefault();
    handOver(url.href);
  });
})();

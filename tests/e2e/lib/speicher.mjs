// Local storage of the frame page as a test sets it up.

// Writes raw local-storage entries before the first page script runs, once per tab: a reload keeps
// what the app itself stored since. A value of null leaves the key out.
let aufrufe = 0;
export async function mitSpeicher(context, eintraege) {
  // Each call writes once per tab; of several calls on one context the latest writes last and wins.
  const merker = `test-speicher-${++aufrufe}`;
  await context.addInitScript(([e, merker]) => {
    try {
      if (sessionStorage.getItem(merker)) return;
      sessionStorage.setItem(merker, '1');
      for (const [k, v] of Object.entries(e)) if (v !== null) localStorage.setItem(k, v);
    } catch {
      // about:blank and other opaque documents have no storage.
    }
  }, [eintraege, merker]);
}

// The token record of a signed-in member, as the app stores it.
export const TOKEN = JSON.stringify({ a: 'x', r: 'y', bis: 0 });

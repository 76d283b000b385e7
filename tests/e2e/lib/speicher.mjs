// Local storage of the frame page as a test sets it up.

// Writes raw local-storage entries before the first page script runs, once per tab: a reload keeps
// what the app itself stored since. A value of null leaves the key out.
export async function mitSpeicher(context, eintraege) {
  await context.addInitScript((e) => {
    try {
      if (sessionStorage.getItem('test-speicher')) return;
      sessionStorage.setItem('test-speicher', '1');
      for (const [k, v] of Object.entries(e)) if (v !== null) localStorage.setItem(k, v);
    } catch {
      // about:blank and other opaque documents have no storage.
    }
  }, eintraege);
}

// The token record of a signed-in member, as the app stores it.
export const TOKEN = JSON.stringify({ a: 'x', r: 'y', bis: 0 });

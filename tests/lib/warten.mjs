// Waiting for something observable, with a time limit: nothing a test waits for may hang the
// suite, and no test depends on the machine's speed.

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// `promise`, or a failure once `limitMs` have passed.
export async function withinLimit(promise, limitMs, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`gave up waiting for ${what}`)), Math.max(limitMs, 0));
  });
  try {
    return await Promise.race([promise, limit]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls `check` until it returns a truthy value that is not an empty list, and resolves to that
// value; generous limit, never a timing assertion. A check that does not come back counts against
// the limit too.
export async function waitFor(check, what, limitMs = 60000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await withinLimit(check(), end - Date.now(), what);
    if (value && !(Array.isArray(value) && value.length === 0)) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await pause(100);
  }
}

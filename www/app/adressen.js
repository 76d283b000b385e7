// Web addresses from the server: only http and https are opened; anything else is as good as no address.

export function webAdresse(v) {
  if (typeof v !== 'string' || v === '') return null;
  try {
    const u = new URL(v);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
  } catch {
    return null;
  }
}

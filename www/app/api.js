// Community server access and the stored tokens.

// Signed in means a refresh token is stored: the access token may run out at any time and is renewed then.
function angemeldet() {
  const t = sp('tok');
  return Boolean(t) && typeof t.r === 'string' && t.r !== '';
}

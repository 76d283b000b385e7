// Plain requests to a demo server from node: one request, the answer as {status, headers, text, json}.
export function restClient(origin) {
  async function send(method, p, { body, token, headers = {} } = {}) {
    const h = { ...headers };
    if (body !== undefined && !h['Content-Type']) h['Content-Type'] = 'application/json; charset=UTF-8';
    if (token) h.Authorization = 'Bearer ' + token;
    const res = await fetch(origin + p, {
      method,
      headers: h,
      body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
    });
    const text = await res.text();
    let json;
    try { json = JSON.parse(text); } catch { json = undefined; }
    return { status: res.status, headers: res.headers, text, json };
  }
  return { send, get: (p, o = {}) => send('GET', p, o), post: (p, body, o = {}) => send('POST', p, { body, ...o }) };
}

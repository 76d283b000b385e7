// Requests to a demo server from node: through fetch, the answer as {status, headers, text, json},
// or raw through node:http with path and headers exactly as given; and the hooks of a test file
// with one demo server of its own.
import http from 'node:http';
import { demoServerSuite } from '../../../../tests/lib/demo-server.mjs';

// `server` is an origin or an object whose `origin` is read at each request (a suite's server).
export function restClient(server) {
  const origin = () => (typeof server === 'string' ? server : server.origin);
  async function send(method, p, { body, token, headers = {} } = {}) {
    const h = { ...headers };
    if (body !== undefined && !h['Content-Type']) h['Content-Type'] = 'application/json; charset=UTF-8';
    if (token) h.Authorization = 'Bearer ' + token;
    const res = await fetch(origin() + p, {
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

// One raw request to 127.0.0.1:port (path and headers exactly as given, Host included). Resolves to
// {status, headers, body, text, json, complete}: `complete` is false when the connection ended
// before the announced body was in; json is undefined when the body is not JSON.
export function rawRequest(port, method, p, headers = {}, body = undefined) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: p, headers, agent: false }, (res) => {
      const chunks = [];
      let complete = false;
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => { complete = true; });
      res.on('close', () => {
        const data = Buffer.concat(chunks);
        const text = data.toString();
        let json;
        try { json = JSON.parse(text); } catch { json = undefined; }
        resolve({ status: res.statusCode, headers: res.headers, body: data, text, json, complete: complete && res.complete });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

// One demo server on a free port for the test file, back to its seeded state before each test,
// and a client for it: { demo, rest }.
export function restSuite() {
  const demo = demoServerSuite({ port: 0 });
  return { demo, rest: restClient(demo) };
}

// One row of a table of cases, named in its failure. Not a subtest: a file's beforeEach would
// reset the server before every subtest.
export async function fall(name, fn) {
  try {
    await fn();
  } catch (e) {
    e.message = `${name}: ${e.message}`;
    throw e;
  }
}

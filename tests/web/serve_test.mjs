// The development server as a browser and a careless client meet it: bad requests of every kind get
// a 4xx and the server goes on; text goes out compressed as asked; validators turn a reload into
// 304s; hashed names are cached for good, others checked each time; over TLS the certificate made
// for this machine is trusted through its own CA and signs nothing outside local names.
//
//   node serve_test.mjs            exit 0 passed, 1 failed
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import { serve } from "../../scripts/web-serve.mjs";
import { machineCertificate } from "../../scripts/web-cert.mjs";

let failures = 0;
async function check(what, fn) {
  try {
    await fn();
    console.log(`ok   ${what}`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${what}: ${e.message}`);
  }
}

function request(base, pathname, { method = "GET", headers = {}, ca = null } = {}) {
  const u = new URL(base);
  const lib = u.protocol === "https:" ? https : http;
  return new Promise((resolve, reject) => {
    const req = lib.request({ host: u.hostname, port: u.port, method, path: pathname, headers, ca, agent: false }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on("error", reject);
    req.end();
  });
}

// Bytes as they are written, for requests no client library would send.
function raw(base, text) {
  const u = new URL(base);
  return new Promise((resolve) => {
    const s = net.connect(Number(u.port), u.hostname, () => s.end(text));
    let got = "";
    s.on("data", (d) => { got += d; });
    s.on("close", () => resolve(got));
    s.on("error", () => resolve(got));
    setTimeout(() => s.destroy(), 3000);
  });
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "skelmir-serve-"));
const site = path.join(tmp, "site");
fs.mkdirSync(path.join(site, "content"), { recursive: true });
const script = "// a script\n" + "var x = 1;\n".repeat(2000);
fs.writeFileSync(path.join(site, "index.html"), "<!doctype html><title>t</title>" + "<p>text</p>".repeat(100));
fs.writeFileSync(path.join(site, "page.js"), script);
fs.writeFileSync(path.join(site, "skelmir.0123abcd.wasm"), Buffer.alloc(4096, 7));
fs.writeFileSync(path.join(site, "content", "pic.png"), Buffer.alloc(2048, 1));

const { server, url } = await serve(site);

await check("every bad request gets a 4xx, and the server goes on", async () => {
  const cases = [
    ["/%00", 400], ["/%zz", 400], ["/a%0d%0aSet-Cookie:x", 400], ["/..%2f..%2f..%2fetc%2fpasswd", 403],
    ["/%2e%2e/%2e%2e/etc/passwd", 404], ["/..\\..\\etc\\passwd", 404], ["/missing.js", 404], ["/content/", 404],
  ];
  for (const [p, code] of cases) {
    const r = await request(url, p);
    assert.equal(r.status, code, `${p}: ${r.status}`);
    assert.equal((await request(url, "/page.js")).status, 200, `after ${p}`);
  }
  for (const method of ["POST", "PUT", "DELETE", "OPTIONS"]) {
    const r = await request(url, "/page.js", { method });
    assert.equal(r.status, 405, `${method}: ${r.status}`);
  }
  for (const text of ["GARBAGE\r\n\r\n", "GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n", "\x00\x01\x02\r\n\r\n"]) {
    const answer = await raw(url, text);
    assert.match(answer, /^HTTP\/1\.1 4\d\d/, JSON.stringify(text));
  }
  assert.equal((await request(url, "/")).status, 200);
});

await check("text goes out compressed as the browser asks, pictures as they are", async () => {
  const br = await request(url, "/page.js", { headers: { "accept-encoding": "gzip, deflate, br" } });
  assert.equal(br.headers["content-encoding"], "br");
  assert.equal(zlib.brotliDecompressSync(br.body).toString(), script);
  assert.ok(br.body.length < script.length / 5, `${br.body.length} bytes of ${script.length}`);
  const gz = await request(url, "/page.js", { headers: { "accept-encoding": "gzip" } });
  assert.equal(gz.headers["content-encoding"], "gzip");
  assert.equal(zlib.gunzipSync(gz.body).toString(), script);
  const plain = await request(url, "/page.js", { headers: { "accept-encoding": "br;q=0, identity" } });
  assert.equal(plain.headers["content-encoding"], undefined);
  assert.equal(plain.body.toString(), script);
  const png = await request(url, "/content/pic.png", { headers: { "accept-encoding": "br" } });
  assert.equal(png.headers["content-encoding"], undefined);
  assert.equal(png.headers["content-type"], "image/png");
});

await check("validators make a reload of an unchanged file a bodiless 304", async () => {
  const first = await request(url, "/page.js");
  assert.ok(first.headers.etag && first.headers["last-modified"]);
  const again = await request(url, "/page.js", { headers: { "if-none-match": first.headers.etag } });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const since = await request(url, "/page.js", { headers: { "if-modified-since": first.headers["last-modified"] } });
  assert.equal(since.status, 304);
  // A changed file has a new validator and comes again.
  fs.writeFileSync(path.join(site, "page.js"), script + "// changed\n");
  const later = new Date(Date.now() + 5000);
  fs.utimesSync(path.join(site, "page.js"), later, later);
  const changed = await request(url, "/page.js", { headers: { "if-none-match": first.headers.etag } });
  assert.equal(changed.status, 200);
  assert.notEqual(changed.headers.etag, first.headers.etag);
});

await check("hashed names are kept for a year, the others checked on each use", async () => {
  const hashed = await request(url, "/skelmir.0123abcd.wasm");
  assert.match(hashed.headers["cache-control"], /max-age=31536000/);
  assert.match(hashed.headers["cache-control"], /immutable/);
  assert.equal(hashed.headers["content-type"], "application/wasm");
  for (const p of ["/", "/page.js"]) assert.equal((await request(url, p)).headers["cache-control"], "no-cache", p);
});
server.close();

let haveOpenssl = true;
try { execFileSync("openssl", ["version"], { stdio: "ignore" }); } catch { haveOpenssl = false; }
if (haveOpenssl) {
  await check("over TLS with the machine's certificate, trusted through its own CA", async () => {
    const dir = path.join(tmp, "tls");
    const made = machineCertificate({ dir, addresses: ["127.0.0.1", "192.168.7.9", "8.8.8.8"] });
    assert.equal((fs.statSync(path.join(dir, "ca.key")).mode & 0o077), 0, "the CA's key is its owner's alone");
    assert.equal((fs.statSync(path.join(dir, "server.key")).mode & 0o077), 0, "the server's key is its owner's alone");
    assert.match(made.names, /IP:192\.168\.7\.9/);
    assert.doesNotMatch(made.names, /8\.8\.8\.8/, "a public address is left out");
    const again = machineCertificate({ dir, addresses: ["127.0.0.1", "192.168.7.9"] });
    assert.equal(again.caCert.toString(), made.caCert.toString(), "the CA is made once");
    const text = execFileSync("openssl", ["x509", "-in", path.join(dir, "ca.crt"), "-noout", "-text"]).toString();
    assert.match(text, /Name Constraints: critical/);
    assert.match(text, /Permitted:[\s\S]*192\.168\.0\.0/);
    const extra = { "/skelmir-dev-ca.crt": { body: made.caCert, type: "application/x-x509-ca-cert" } };
    const tlsServer = await serve(site, { tls: { key: again.key, cert: again.cert }, extra });
    try {
      assert.match(tlsServer.url, /^https:/);
      const r = await request(tlsServer.url, "/", { ca: made.caCert });
      assert.equal(r.status, 200);
      const ca = await request(tlsServer.url, "/skelmir-dev-ca.crt", { ca: made.caCert });
      assert.equal(ca.body.toString(), made.caCert.toString());
      assert.equal((await request(tlsServer.url, "/%00", { ca: made.caCert })).status, 400);
      // A client that does not trust the CA is refused; the server goes on.
      await assert.rejects(request(tlsServer.url, "/"));
      assert.equal((await request(tlsServer.url, "/", { ca: made.caCert })).status, 200);
    } finally {
      tlsServer.server.close();
    }
  });
}

fs.rmSync(tmp, { recursive: true, force: true });
console.log(failures ? `${failures} check(s) failed` : "passed");
process.exit(failures ? 1 : 0);

// Serves the browser build's static site:
//   node scripts/web-serve.mjs [SITE_DIR] [--host H] [--port P] [--https] [--tls-dir DIR]
// Listens on 127.0.0.1 unless told otherwise (--host 0.0.0.0 lets a phone on the same network in)
// and prints the address. Also used by the browser test, which starts it on a free port.
//
// As a real server would: text, scripts, wasm and data go out compressed (brotli or gzip, as the
// browser accepts), every answer carries validators (ETag, Last-Modified) so that a reload with
// nothing changed costs a few hundred bytes of 304s, files whose names carry a content hash are
// cached for a year, the others are checked each time. A bad request gets a 4xx and the server goes
// on. With --https it serves over TLS with a certificate made once for this machine's addresses
// (scripts/web-cert.mjs), and prints how to trust it on a phone.
import http from "node:http";
import https from "node:https";
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json", ".json": "application/json", ".wav": "audio/wav",
  ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8", ".crt": "application/x-x509-ca-cert",
};
// Worth compressing: what is not compressed already (PNG, JPEG are).
const COMPRESSIBLE = new Set([".html", ".js", ".mjs", ".css", ".wasm", ".data", ".svg", ".webmanifest", ".json", ".wav", ".ttf", ".txt"]);
// "skelmir.3f9a0c1d.wasm": a name that changes with the content may be kept for ever.
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/i;

// Compressed bodies, made once per file version (path, size and time of the last change).
const packed = new Map();
function compressed(file, st, encoding) {
  const key = `${file}\0${st.size}\0${st.mtimeMs}\0${encoding}`;
  let body = packed.get(key);
  if (!body) {
    const raw = fs.readFileSync(file);
    if (raw.length !== st.size) throw new Error("the file changed while read");
    body = encoding === "br"
      ? zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
      : zlib.gzipSync(raw, { level: 9 });
    if (packed.size > 256) packed.clear();
    packed.set(key, body);
  }
  return body;
}

// A copy the build compressed already (NAME.br, NAME.gz beside the file, no older than it).
function precompressed(file, st, encoding) {
  try {
    const p = file + (encoding === "br" ? ".br" : ".gz");
    const pst = fs.statSync(p);
    if (pst.isFile() && pst.mtimeMs >= st.mtimeMs) return fs.readFileSync(p);
  } catch {}
  return null;
}

function chooseEncoding(accept) {
  const list = String(accept || "").toLowerCase().split(",").map((s) => s.trim().split(";"));
  const allowed = (name) => list.some(([n, ...params]) => n === name && !params.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p)));
  if (allowed("br")) return "br";
  if (allowed("gzip")) return "gzip";
  return null;
}

// The answer to one request; every path through it ends the response.
function handle(base, extra, req, res) {
  const fail = (code, text) => {
    if (!res.headersSent) res.writeHead(code, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store" });
    res.end(text);
  };
  if (req.method !== "GET" && req.method !== "HEAD") {
    res.setHeader("Allow", "GET, HEAD");
    return fail(405, "only GET and HEAD");
  }
  let rel;
  try {
    rel = decodeURIComponent(new URL(req.url, "http://x").pathname);
  } catch {
    return fail(400, "bad address");
  }
  // No control characters (a NUL would make the file system calls throw), no backslashes.
  if (/[\u0000-\u001f\u007f\\]/.test(rel)) return fail(400, "bad address");
  if (extra && extra[rel]) {
    const { body, type } = extra[rel];
    res.writeHead(200, { "Content-Type": type, "Content-Length": body.length, "Cache-Control": "no-cache" });
    return res.end(req.method === "HEAD" ? undefined : body);
  }
  // Only files under the site: the resolved path must stay inside it.
  let file = path.resolve(base, "." + rel);
  if (file !== base && !file.startsWith(base + path.sep)) return fail(403, "outside the site");
  let st;
  try {
    st = fs.statSync(file);
    if (st.isDirectory()) {
      file = path.join(file, "index.html");
      st = fs.statSync(file);
    }
  } catch {
    st = null;
  }
  if (!st || !st.isFile()) return fail(404, "not found");

  const ext = path.extname(file).toLowerCase();
  const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
  const lastModified = new Date(Math.floor(st.mtimeMs / 1000) * 1000).toUTCString();
  const headers = {
    "Content-Type": TYPES[ext] || "application/octet-stream",
    ETag: etag,
    "Last-Modified": lastModified,
    // The service worker and the page must always be checked: they say which version runs.
    "Cache-Control": HASHED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
    "X-Content-Type-Options": "nosniff",
  };
  if (COMPRESSIBLE.has(ext)) headers.Vary = "Accept-Encoding";
  if (path.basename(file) === "sw.js") headers["Service-Worker-Allowed"] = "./";
  const inm = req.headers["if-none-match"];
  const ims = req.headers["if-modified-since"];
  const fresh = inm
    ? inm.split(",").map((s) => s.trim().replace(/^W\//, "")).some((t) => t === etag || t === "*")
    : ims && !Number.isNaN(Date.parse(ims)) && Math.floor(st.mtimeMs / 1000) * 1000 <= Date.parse(ims);
  if (fresh) {
    res.writeHead(304, { ETag: etag, "Last-Modified": lastModified, "Cache-Control": headers["Cache-Control"], ...(headers.Vary ? { Vary: headers.Vary } : {}) });
    return res.end();
  }
  let encoding = COMPRESSIBLE.has(ext) && st.size > 256 ? chooseEncoding(req.headers["accept-encoding"]) : null;
  // Packaged pictures: where the build found them not worth compressing, neither is the server.
  if (encoding && ext === ".data" && !fs.existsSync(file + ".gz")) encoding = null;
  if (encoding) {
    let body;
    try {
      body = precompressed(file, st, encoding) || compressed(file, st, encoding);
    } catch {
      return fail(500, "cannot read the file");
    }
    headers["Content-Encoding"] = encoding;
    headers["Content-Length"] = body.length;
    res.writeHead(200, headers);
    return res.end(req.method === "HEAD" ? undefined : body);
  }
  headers["Content-Length"] = st.size;
  res.writeHead(200, headers);
  if (req.method === "HEAD") return res.end();
  const stream = fs.createReadStream(file);
  stream.on("error", () => res.destroy());
  stream.pipe(res);
}

// Starts the server; resolves with { server, url } once it listens. With tls ({ key, cert }) it
// speaks https; `extra` maps paths to fixed answers ({ body, type }), such as the certificate a
// phone is to trust.
export function serve(root, { host = "127.0.0.1", port = 0, tls = null, extra = null } = {}) {
  const base = path.resolve(root);
  const onRequest = (req, res) => {
    try {
      handle(base, extra, req, res);
    } catch (e) {
      // Whatever went wrong with this request, the server goes on.
      try {
        if (!res.headersSent) res.writeHead(400, { "Content-Type": "text/plain; charset=utf-8" });
        res.end("bad request");
      } catch {
        res.destroy();
      }
    }
  };
  const server = tls ? https.createServer({ key: tls.key, cert: tls.cert }, onRequest) : http.createServer(onRequest);
  // Requests that cannot even be parsed get a 400 and their connection closed.
  server.on("clientError", (err, socket) => {
    if (socket.writable && !socket.destroyed) socket.end("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    else socket.destroy();
  });
  if (tls) server.on("tlsClientError", () => {});
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const a = server.address();
      const shown = a.family === "IPv6" ? `[${a.address}]` : a.address;
      resolve({ server, url: `${tls ? "https" : "http"}://${shown}:${a.port}/` });
    });
  });
}

function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === "IPv4" && !a.internal) out.push(a.address);
  return out;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let root = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "build-web", "site");
  let host = "127.0.0.1", port = 8080, secure = false, tlsDir = null;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--host") host = args[++i];
    else if (args[i] === "--port") port = Number(args[++i]);
    else if (args[i] === "--https") secure = true;
    else if (args[i] === "--tls-dir") tlsDir = args[++i];
    else root = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`web-serve: not a port: ${port}`);
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`web-serve: no site in ${root} (run make web first)`);
    process.exit(1);
  }
  const lan = host === "0.0.0.0" ? lanAddresses() : [];
  let tls = null, extra = null, certInfo = null;
  if (secure) {
    const { machineCertificate } = await import("./web-cert.mjs");
    certInfo = machineCertificate({ dir: tlsDir, addresses: [...new Set(["127.0.0.1", ...lan, ...(host !== "0.0.0.0" ? [host] : [])])] });
    tls = { key: certInfo.key, cert: certInfo.cert };
    extra = { "/skelmir-dev-ca.crt": { body: certInfo.caCert, type: "application/x-x509-ca-cert" } };
  }
  const { url } = await serve(root, { host, port, tls, extra });
  const scheme = secure ? "https" : "http";
  console.log(`Skelmir is served at ${url.replace("0.0.0.0", "127.0.0.1")}`);
  for (const a of lan) {
    const covered = !secure || certInfo.names.split(",").includes(`IP:${a}`);
    console.log(`  on this network: ${scheme}://${a}:${port}/${covered ? "" : " (not a private address: the certificate does not cover it)"}`);
  }
  if (secure) {
    console.log(`
The certificate is this machine's own (made once, in ${certInfo.dir}); a phone trusts it after
its maker, "Skelmir development CA", is installed there once:
  1. Open ${scheme}://${lan.find((a) => certInfo.names.includes(`IP:${a}`)) || "ADDRESS"}:${port}/skelmir-dev-ca.crt on the phone (the browser warns
     once, as it does not know the certificate yet) and download it.
  2. iPhone / iPad: Settings > General > VPN & Device Management > install the profile; then
     Settings > General > About > Certificate Trust Settings > switch on "Skelmir development CA".
     Android: Settings > Security > Encryption & credentials > Install a certificate > CA certificate.
  3. Reload the page: it is now a secure context (offline, install, motion sensors).
The CA signs only local names and private addresses (localhost, *.local, 10/8, 172.16/12,
192.168/16, 127/8); remove it from the phone when no longer needed.`);
  } else if (host === "0.0.0.0") {
    console.log("  (plain http on the network is not a secure context: no offline use, install or motion sensors; HTTPS=1 serves over TLS)");
  }
  console.log("Press Ctrl+C to stop.");
}

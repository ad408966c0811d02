// The development server's TLS certificate, made once for this machine with openssl:
// a certificate authority of its own ("Skelmir development CA", kept for years, so that a phone
// trusts it once) and a server certificate it signs for the machine's addresses, made again when
// those change. The CA may sign only local names and private addresses (name constraints), so a
// phone that trusts it trusts nothing else through it. Keys are readable by their owner alone.
//
//   machineCertificate({ dir, addresses }) -> { dir, key, cert, caCert, names }
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const CA_SUBJECT = "/CN=Skelmir development CA";
const PERMITTED = [
  "DNS:localhost", "DNS:local",
  "IP:127.0.0.0/255.0.0.0", "IP:10.0.0.0/255.0.0.0", "IP:172.16.0.0/255.240.0.0", "IP:192.168.0.0/255.255.0.0",
];

function isPrivate(ip) {
  const p = ip.split(".").map(Number);
  if (p.length !== 4 || p.some((n) => !Number.isInteger(n) || n < 0 || n > 255)) return false;
  return p[0] === 127 || p[0] === 10 || (p[0] === 172 && p[1] >= 16 && p[1] <= 31) || (p[0] === 192 && p[1] === 168);
}

function openssl(args, cwd) {
  execFileSync("openssl", args, { cwd, stdio: ["ignore", "ignore", "pipe"] });
}

export function defaultDir() {
  const config = process.env.XDG_CONFIG_HOME || path.join(process.env.HOME || os.homedir(), ".config");
  return path.join(config, "skelmir-web-serve");
}

function expiresWithin(certFile, days, cwd) {
  try {
    openssl(["x509", "-in", certFile, "-noout", "-checkend", String(days * 86400)], cwd);
    return false;
  } catch {
    return true;
  }
}

export function machineCertificate({ dir = null, addresses = ["127.0.0.1"] } = {}) {
  dir = dir || defaultDir();
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const f = (n) => path.join(dir, n);
  const host = os.hostname().split(".")[0].toLowerCase().replace(/[^a-z0-9-]/g, "");
  const ips = [...new Set(addresses)].filter((a) => {
    if (isPrivate(a)) return true;
    console.warn(`web-cert: ${a} is not a private address; the certificate leaves it out`);
    return false;
  });
  const names = ["localhost", ...(host ? [`${host}.local`] : [])];
  const want = [...names.map((n) => `DNS:${n}`), ...ips.map((a) => `IP:${a}`)].join(",");

  if (!fs.existsSync(f("ca.crt")) || !fs.existsSync(f("ca.key")) || expiresWithin("ca.crt", 30, dir)) {
    openssl(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "3650",
      "-subj", CA_SUBJECT, "-addext", "basicConstraints=critical,CA:TRUE,pathlen:0",
      "-addext", "keyUsage=critical,keyCertSign,cRLSign",
      "-addext", `nameConstraints=critical,${PERMITTED.map((p) => `permitted;${p}`).join(",")}`], dir);
    fs.chmodSync(f("ca.key"), 0o600);
    fs.rmSync(f("server.crt"), { force: true });
  }
  const made = fs.existsSync(f("server.names")) ? fs.readFileSync(f("server.names"), "utf8") : "";
  if (made !== want || !fs.existsSync(f("server.crt")) || !fs.existsSync(f("server.key")) || expiresWithin("server.crt", 7, dir)) {
    fs.writeFileSync(f("server.ext"), [
      "basicConstraints=critical,CA:FALSE",
      "keyUsage=critical,digitalSignature,keyEncipherment",
      "extendedKeyUsage=serverAuth",
      `subjectAltName=${want}`, ""].join("\n"));
    openssl(["req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", `/CN=Skelmir on ${host || "this machine"}`], dir);
    fs.chmodSync(f("server.key"), 0o600);
    // Phones accept server certificates of at most 398 days.
    openssl(["x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out", "server.crt",
      "-days", "397", "-sha256", "-extfile", "server.ext"], dir);
    fs.rmSync(f("server.csr"), { force: true });
    fs.writeFileSync(f("server.names"), want);
  }
  const caCert = fs.readFileSync(f("ca.crt"));
  return { dir, key: fs.readFileSync(f("server.key")), cert: Buffer.concat([fs.readFileSync(f("server.crt")), caCert]), caCert, names: want };
}

// An HTTPS server on loopback for the host's network code: a test CA and a
// certificate for 127.0.0.1 made with openssl, and the NURVELA_* settings
// that point every audio host at the server and trust its CA.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import path from "node:path";

/** A CA and a certificate for 127.0.0.1 signed by it, written into dir. */
export function testCertificates(dir) {
  const run = (...args) => execFileSync("openssl", args, { cwd: dir, stdio: "ignore" });
  const key = ["-newkey", "rsa:2048", "-nodes"];
  run(
    "req",
    "-x509",
    ...key,
    "-days",
    "2",
    "-subj",
    "/CN=Nurvela test CA",
    "-keyout",
    "ca.key",
    "-out",
    "ca.pem",
  );
  run("req", ...key, "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.csr");
  writeFileSync(path.join(dir, "ext.cnf"), "subjectAltName=IP:127.0.0.1\n");
  run(
    "x509",
    "-req",
    "-in",
    "server.csr",
    "-CA",
    "ca.pem",
    "-CAkey",
    "ca.key",
    "-CAcreateserial",
    "-days",
    "2",
    "-extfile",
    "ext.cnf",
    "-out",
    "server.pem",
  );
  return {
    ca: path.join(dir, "ca.pem"),
    key: readFileSync(path.join(dir, "server.key")),
    cert: readFileSync(path.join(dir, "server.pem")),
  };
}

/**
 * Serves handler(req, res) over HTTPS on a free loopback port, with its
 * certificates made in dir. Resolves with { server, address, env, close }:
 * env points the four audio hosts at it and trusts its CA.
 */
export async function startLoopbackHttps(dir, handler) {
  const certs = testCertificates(dir);
  const server = createServer({ key: certs.key, cert: certs.cert }, handler);
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const address = `127.0.0.1:${server.address().port}`;
  return {
    server,
    address,
    env: {
      NURVELA_VERSE_AUDIO_HOST: address,
      NURVELA_ALT_VERSE_AUDIO_HOST: address,
      NURVELA_MIRROR_AUDIO_HOST: address,
      NURVELA_WORD_AUDIO_HOST: address,
      NURVELA_CA_FILE: certs.ca,
    },
    close() {
      server.closeAllConnections?.();
      return new Promise((r) => server.close(() => r()));
    },
  };
}

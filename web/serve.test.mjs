// The page's server: node --test web/serve.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { spawnSync } from "node:child_process";
import { serve } from "./serve.mjs";

// A raw request, so that malformed paths reach the server as they are typed.
function get(port, path, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const request = httpRequest({ host: "127.0.0.1", port, path, method, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on("error", reject);
    request.end();
  });
}

function rawLine(port, line) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1", () => socket.write(line));
    let text = "";
    socket.on("data", (chunk) => { text += chunk; });
    socket.on("close", () => resolve(text));
    socket.on("error", () => resolve(text));
  });
}

const root = mkdtempSync(join(tmpdir(), "talmor-serve-"));
const folder = join(root, "site");
mkdirSync(folder);
writeFileSync(join(root, "secret.txt"), "not the page's");
const big = Buffer.from("the game's data ".repeat(2000));
writeFileSync(join(folder, "index.html"), "<!doctype html><p>page</p>");
writeFileSync(join(folder, "talmor.data"), big);
spawnSync(process.execPath, [new URL("./precompress.mjs", import.meta.url).pathname, folder]);
const server = await serve(folder, 0);
const port = server.address().port;
test.after(() => { server.close(); rmSync(root, { recursive: true, force: true }); });

test("a malformed request gets 400 and the server goes on serving", async () => {
  for (const path of ["/%", "//", "/%E0%A4%A", "/a%00b", "*"]) {
    const bad = await get(port, path);
    assert.equal(bad.status, 400, path);
    const next = await get(port, "/");
    assert.equal(next.status, 200, `after ${path}`);
    assert.equal(next.body.toString(), "<!doctype html><p>page</p>");
  }
  assert.match(await rawLine(port, "NOT HTTP AT ALL\r\n\r\n"), /^HTTP\/1\.1 400/);
  assert.equal((await get(port, "/index.html")).status, 200);
});

test("paths outside the folder and missing files are refused", async () => {
  for (const path of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/..%5csecret.txt", "/site/../../secret.txt"]) {
    const response = await get(port, path);
    assert.ok(response.status === 404 || response.status === 400, `${path}: ${response.status}`);
  }
  assert.equal((await get(port, "/missing.js")).status, 404);
});

test("a file comes with its length and tag, and a known tag gets 304", async () => {
  const first = await get(port, "/talmor.data");
  assert.equal(first.status, 200);
  assert.equal(first.headers["content-length"], String(big.length));
  assert.equal(first.headers["content-encoding"], undefined);
  assert.ok(first.headers.etag);
  assert.ok(first.body.equals(big));
  const again = await get(port, "/talmor.data", { "If-None-Match": first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const changed = await get(port, "/talmor.data", { "If-None-Match": '"other"' });
  assert.equal(changed.status, 200);
  const head = await get(port, "/talmor.data", {}, "HEAD");
  assert.equal(head.headers["content-length"], String(big.length));
});

test("browsers that accept brotli or gzip get the precompressed copy", async () => {
  const cases = [["gzip, deflate, br", "br", brotliDecompressSync], ["gzip", "gzip", gunzipSync],
    ["br;q=0, gzip", "gzip", gunzipSync], ["identity", undefined, (b) => b]];
  const tags = new Set();
  for (const [accept, encoding, unpack] of cases) {
    const response = await get(port, "/talmor.data", { "Accept-Encoding": accept });
    assert.equal(response.status, 200, accept);
    assert.equal(response.headers["content-encoding"], encoding, accept);
    assert.equal(response.headers.vary, "Accept-Encoding", accept);
    assert.equal(Number(response.headers["content-length"]), response.body.length, accept);
    if (encoding) assert.ok(response.body.length < big.length / 10, accept);
    assert.ok(unpack(response.body).equals(big), accept);
    tags.add(response.headers.etag);
  }
  assert.equal(tags.size, 3);  // Each encoding is its own entity.
  // A copy older than its file is not sent.
  const later = new Date(Date.now() + 60_000);
  utimesSync(join(folder, "talmor.data"), later, later);
  const stale = await get(port, "/talmor.data", { "Accept-Encoding": "br, gzip" });
  assert.equal(stale.headers["content-encoding"], undefined);
  assert.ok(stale.body.equals(big));
  // Small files are not compressed.
  assert.equal((await get(port, "/", { "Accept-Encoding": "br, gzip" })).headers["content-encoding"], undefined);
});

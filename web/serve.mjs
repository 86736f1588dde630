// A static file server for the page, on 127.0.0.1 only: node serve.mjs FOLDER PORT.
// A request it cannot read is answered 400 and the server goes on. Files carry their
// length and an entity tag (a matching If-None-Match gets 304); a browser that accepts
// brotli or gzip gets the file's precompressed copy (FILE.br, FILE.gz, made by
// precompress.mjs at build time) when there is one as new as the file.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".txt": "text/plain" };

// The encodings the server has copies for, best first, with their file suffix.
const encodings = [["br", ".br"], ["gzip", ".gz"]];

// The encodings that an Accept-Encoding header allows (q=0 refuses one).
function accepted(header) {
  const allowed = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...parameters] = part.trim().toLowerCase().split(";");
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) allowed.add(name);
  }
  return allowed;
}

// The file's path under the folder, or null for a path that cannot be one of its files.
function fileOf(folder, url) {
  let path;
  try {
    if (!url.startsWith("/")) return null;
    path = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
  } catch {
    return null;
  }
  if (path.includes("\0")) return null;
  const relative = normalize(path === "/" ? "/index.html" : path);
  if (relative.split(sep).includes("..")) return null;
  return join(folder, relative);
}

async function fileStat(path) {
  try {
    const info = await stat(path);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

async function answer(folder, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD", "Content-Length": 0 }).end();
    return;
  }
  const file = fileOf(folder, request.url || "");
  if (!file) {
    response.writeHead(400, { "Content-Type": "text/plain", "Content-Length": 12 }).end("Bad request\n");
    return;
  }
  const info = await fileStat(file);
  if (!info) {
    response.writeHead(404, { "Content-Length": 0 }).end();
    return;
  }
  let sent = file, sentInfo = info, encoding = null;
  const allowed = accepted(request.headers["accept-encoding"]);
  for (const [name, suffix] of encodings) {
    if (!allowed.has(name)) continue;
    const copy = await fileStat(file + suffix);
    if (copy && copy.mtimeMs >= info.mtimeMs) {
      sent = file + suffix;
      sentInfo = copy;
      encoding = name;
      break;
    }
  }
  const tag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}${encoding ? "-" + encoding : ""}"`;
  const headers = { "Content-Type": types[extname(file)] || "application/octet-stream",
    "Cache-Control": "no-cache", ETag: tag, Vary: "Accept-Encoding" };
  const known = String(request.headers["if-none-match"] || "").split(",").map((t) => t.trim().replace(/^W\//, ""));
  if (known.includes(tag) || known.includes("*")) {
    response.writeHead(304, headers).end();
    return;
  }
  if (encoding) headers["Content-Encoding"] = encoding;
  headers["Content-Length"] = sentInfo.size;
  if (request.method === "HEAD") {
    response.writeHead(200, headers).end();
    return;
  }
  const body = await readFile(sent);
  headers["Content-Length"] = body.length;
  response.writeHead(200, headers).end(body);
}

export function serve(folder, port = 0) {
  const server = createServer((request, response) => {
    answer(folder, request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500, { "Content-Length": 0 });
      response.end();
    });
  });
  // A request line that is not HTTP at all: answered, and only that connection closes.
  server.on("clientError", (error, socket) => {
    if (socket.writable) socket.end("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2] || ".", Number(process.argv[3] || 8017));
  console.log(`serving on http://127.0.0.1:${server.address().port}/`);
}

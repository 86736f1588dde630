// Writes FILE.br and FILE.gz next to each large file of the page's folder, for the server
// to send to browsers that accept them: node precompress.mjs FOLDER. A copy as new as its
// file is kept; one that would not be smaller than the file is not written.
import { readdirSync, readFileSync, statSync, unlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const kSmallest = 4096;
const folder = process.argv[2] || ".";
const suffixes = [".br", ".gz"];
for (const name of readdirSync(folder)) {
  if (suffixes.some((suffix) => name.endsWith(suffix))) continue;
  const file = join(folder, name);
  const info = statSync(file);
  if (!info.isFile()) continue;
  for (const suffix of suffixes) {
    const copy = file + suffix;
    let copyInfo = null;
    try { copyInfo = statSync(copy); } catch {}
    if (copyInfo && copyInfo.mtimeMs >= info.mtimeMs) continue;
    if (copyInfo) unlinkSync(copy);
    if (info.size < kSmallest) continue;
    const body = readFileSync(file);
    const packed = suffix === ".br"
      ? brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 9,
        [constants.BROTLI_PARAM_SIZE_HINT]: body.length } })
      : gzipSync(body, { level: 9 });
    if (packed.length < body.length) writeFileSync(copy, packed);
  }
}

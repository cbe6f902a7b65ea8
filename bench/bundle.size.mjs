// JavaScript and CSS the app ships: every *.js and *.css below the front-end
// output folder (build/out, or the folder given as argument), raw and as
// Brotli at quality 11.
import { readdirSync, readFileSync, existsSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const root = resolve(import.meta.dirname, "..");
const out = resolve(process.argv[2] ?? join(root, "build/out"));
if (!existsSync(out)) {
  console.error(`bundle: ${out} is missing; build the front end first`);
  process.exit(1);
}

function* files(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* files(path);
    else if (entry.isFile()) yield path;
  }
}

const brotli = (buf) =>
  brotliCompressSync(buf, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: buf.length,
    },
  }).length;

const rows = [];
const totals = { js: { raw: 0, br: 0, n: 0 }, css: { raw: 0, br: 0, n: 0 } };
for (const path of files(out)) {
  const kind = path.endsWith(".js") ? "js" : path.endsWith(".css") ? "css" : null;
  if (!kind) continue;
  const buf = readFileSync(path);
  const br = brotli(buf);
  rows.push({ file: relative(out, path), raw: buf.length, br });
  totals[kind].raw += buf.length;
  totals[kind].br += br;
  totals[kind].n += 1;
}

const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
const pad = (s, n) => String(s).padStart(n);
console.log(`JavaScript and CSS shipped (${relative(root, out) || out}), Brotli quality 11`);
console.log(`${"file".padEnd(40)} ${pad("raw bytes", 10)} ${pad("brotli", 10)}`);
for (const r of rows.sort((a, b) => b.raw - a.raw)) {
  console.log(`${r.file.padEnd(40)} ${pad(r.raw, 10)} ${pad(r.br, 10)}`);
}
for (const [kind, t] of Object.entries(totals)) {
  console.log(
    `${`total ${kind} (${t.n} files)`.padEnd(40)} ${pad(t.raw, 10)} ${pad(t.br, 10)}   ${kib(t.raw)} raw, ${kib(t.br)} brotli`,
  );
}
const all = { raw: totals.js.raw + totals.css.raw, br: totals.js.br + totals.css.br };
console.log(`${"total js+css".padEnd(40)} ${pad(all.raw, 10)} ${pad(all.br, 10)}   ${kib(all.raw)} raw, ${kib(all.br)} brotli`);

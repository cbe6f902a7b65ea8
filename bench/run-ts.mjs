// Runs one TypeScript bench (bench/<name>.bench.ts) through Vite's module
// runner, with the project's "@" alias, so no separate TypeScript loader is
// needed. Usage: node bench/run-ts.mjs color|store|exports|bulk
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const name = process.argv[2];
const file = fileURLToPath(new URL(`./${name}.bench.ts`, import.meta.url));
if (!name || !existsSync(file)) {
  console.error(`usage: node bench/run-ts.mjs <name>, with bench/<name>.bench.ts present`);
  process.exit(2);
}

await runnerImport(file, {
  configFile: false,
  root: fileURLToPath(new URL("..", import.meta.url)),
  logLevel: "error",
  resolve: { alias: { "@": fileURLToPath(new URL("../web", import.meta.url)) } },
});

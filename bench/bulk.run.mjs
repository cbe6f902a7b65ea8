// Runs the TypeScript bulk bench through Vite's module runner, with the
// project's "@" alias, so no separate TypeScript loader is needed.
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const root = fileURLToPath(new URL("..", import.meta.url));

await runnerImport(fileURLToPath(new URL("./bulk.bench.ts", import.meta.url)), {
  configFile: false,
  root,
  logLevel: "error",
  resolve: { alias: { "@": fileURLToPath(new URL("../web", import.meta.url)) } },
});

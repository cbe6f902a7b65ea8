import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { availableParallelism } from "node:os";

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { "@": fileURLToPath(new URL("./web", import.meta.url)) } },
  test: {
    include: ["web/**/*.test.{ts,tsx}"],
    environment: "node",
    // Workers as threads start faster than forked processes; each file still
    // gets a fresh module graph and environment.
    pool: "threads",
    // One worker per core: Vitest's default leaves one core to itself, which
    // on a two-core machine means a single worker and an idle core while the
    // tests wait on subprocesses.
    maxWorkers: availableParallelism(),
    globals: true,
    // Screen tests render whole screens in jsdom: with every core busy one
    // can take half a minute where a quiet machine takes a second. The limit
    // only stops a test that hangs.
    testTimeout: 120_000,
    hookTimeout: 120_000,
    setupFiles: ["web/lib/testSetup.ts"],
  },
});

import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

export default defineConfig({
  plugins: [react()],
  resolve: { alias: { "@": fileURLToPath(new URL("./web", import.meta.url)) } },
  test: {
    include: ["web/**/*.test.{ts,tsx}"],
    environment: "node",
    globals: true,
    // Screen tests render whole screens in jsdom: a busy machine takes many
    // times a quiet one's second; subprocess suites set their own, longer one.
    testTimeout: 30_000,
    setupFiles: ["web/lib/testSetup.ts"],
    hookTimeout: 60_000,
  },
});

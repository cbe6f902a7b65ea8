// Runs every end-to-end test file (one app per file).
import { spawnSync } from "node:child_process";
import { readdirSync, existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { APP, ROOT } from "./harness.mjs";

if (!existsSync(APP)) {
  console.error(`e2e: ${APP} is missing; run make build first`);
  process.exit(1);
}
const dir = join(ROOT, "e2e/tests");
const only = process.argv.slice(2);
const files = readdirSync(dir)
  .filter((f) => f.endsWith(".test.mjs"))
  .filter((f) => only.length === 0 || only.some((o) => f.includes(o)))
  .map((f) => join(dir, f))
  // Larger files first (size is a fair guess at duration), so that no long
  // file runs alone at the end.
  .sort((a, b) => statSync(b).size - statSync(a).size);
// A test that hangs ends after ten minutes instead of holding the run; the
// others still run (each gets a live app of its own). Files run three at a
// time: each has its own X server, home and driver, and much of a test is
// waiting on the app (a dialog, a save, a timer), so three share a two-core
// machine well.
const jobs = Number(process.env.PIGMORA_E2E_JOBS) || 3;
const result = spawnSync(process.execPath, ["--test", `--test-concurrency=${jobs}`, "--test-timeout=600000", "--test-reporter=spec", ...files], {
  stdio: "inherit",
});
process.exit(result.status ?? 1);

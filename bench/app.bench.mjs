// Start-up, memory and shuffle figures of the real build/pigmora, driven by
// WebKitWebDriver under Xvfb with the e2e harness's isolated environment.
//
//   node bench/app.bench.mjs            (BENCH_RUNS=6 starts, BENCH_SHUFFLES=100)
//
// "exec" is the moment bench/exec-stamp.sh replaces itself with the app; page
// times are performance.timeOrigin plus the entry's offset, on the same wall
// clock. Run 1 starts on an empty home; the others reuse it, as a returning
// user would.
import { existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { ROOT, ensureDisplay, makeHome, removeHome, sleep, waitFor } from "../e2e/harness.mjs";
import { SETTLE_MS, measureStart } from "./app-driver.mjs";

const APP = process.env.PIGMORA_BIN ?? join(ROOT, "build/pigmora");
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS ?? 6));
const SHUFFLES = Math.max(1, Number(process.env.BENCH_SHUFFLES ?? 100));

if (!existsSync(APP)) {
  console.error(`app bench: ${APP} is missing; build it first`);
  process.exit(1);
}

// ---------------------------------------------------------------------------
// Space to repainted generator.

const SHUFFLE_START = "generator:shuffle:start";
const SHUFFLE_PAINTED = "generator:shuffle:painted";

async function measureShuffles(driver) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys("2").keyUp(Key.CONTROL).perform();
  await waitFor(
    () =>
      driver.executeScript(`
        const screen = document.querySelector("[data-module=generator]");
        return screen !== null && screen.contains(document.activeElement);`),
    { timeout: 10000, what: "the generator to open with the keyboard in it" },
  );
  await sleep(500);
  await driver.executeScript(`performance.clearMarks("${SHUFFLE_START}"); performance.clearMarks("${SHUFFLE_PAINTED}");`);
  const elements = `return document.querySelectorAll("*").length`;
  const elementsBefore = await driver.executeScript(elements);
  // The page itself waits for the paint, so no polling competes with it.
  const painted = `
    const [n, done] = arguments;
    const count = () => performance.getEntriesByName("${SHUFFLE_PAINTED}", "mark").length;
    if (count() >= n) return done(true);
    const po = new PerformanceObserver(() => {
      if (count() >= n) (po.disconnect(), done(true));
    });
    po.observe({ type: "mark" });
    setTimeout(() => (po.disconnect(), done(count() >= n)), 5000);`;
  for (let i = 1; i <= SHUFFLES; i++) {
    await driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
    if (!(await driver.executeAsyncScript(painted, i))) throw new Error(`shuffle ${i} was not painted within 5 s`);
  }
  const marks = await driver.executeScript(`
    const t = (n) => performance.getEntriesByName(n, "mark").map((e) => e.startTime);
    return { start: t("${SHUFFLE_START}"), painted: t("${SHUFFLE_PAINTED}") };`);
  if (marks.start.length !== marks.painted.length) {
    throw new Error(`${marks.start.length} shuffle starts but ${marks.painted.length} paints`);
  }
  const elementsAfter = await driver.executeScript(elements);
  return { times: marks.start.map((s, i) => marks.painted[i] - s), elementsBefore, elementsAfter };
}

// ---------------------------------------------------------------------------
// Report.

const median = (xs) => quantile(xs, 0.5);
function quantile(xs, q) {
  const v = xs.filter((x) => x !== null && Number.isFinite(x)).sort((a, b) => a - b);
  if (v.length === 0) return null;
  const pos = (v.length - 1) * q;
  const lo = Math.floor(pos);
  return v[lo] + (v[Math.min(lo + 1, v.length - 1)] - v[lo]) * (pos - lo);
}
// Nearest-rank percentile, so p95 is a time that was actually seen.
function rank(xs, q) {
  const v = [...xs].sort((a, b) => a - b);
  return v[Math.max(0, Math.ceil(q * v.length) - 1)];
}

const ms = (x) => (x === null || x === undefined ? "—" : `${Math.round(x)}`);
const mib = (kib) => (kib === null || kib === undefined ? "—" : `${(kib / 1024).toFixed(1)}`);

const ROWS = [
  ["exec → navigation start (ms)", "navStart", ms],
  ["exec → pigmora:document mark (ms)", "documentMark", ms],
  ["exec → splash first paint (FCP) (ms)", "splashPaint", ms],
  ["exec → DOMContentLoaded end (ms)", "domContentLoaded", ms],
  ["exec → load event end (ms)", "load", ms],
  ["exec → dashboard in DOM (ms)", "dashboardDom", ms],
  ["exec → dashboard painted (ms)", "dashboardPainted", ms],
  ["exec → first key handled on dashboard (ms)", "firstInput", ms],
  ["exec → dashboard interactive (ms)", "interactive", ms],
  ["exec → pigmora:interactive mark (ms)", "interactiveMark", ms],
  ["RSS, process tree, at dashboard (MiB)", "rss", mib],
  ["PSS, process tree, at dashboard (MiB)", "pss", mib],
  ["private dirty, process tree, at dashboard (MiB)", "dirty", mib],
  [`RSS, process tree, +${SETTLE_MS / 1000} s (MiB)`, "rssSettled", mib],
  [`PSS, process tree, +${SETTLE_MS / 1000} s (MiB)`, "pssSettled", mib],
  [`private dirty, process tree, +${SETTLE_MS / 1000} s (MiB)`, "dirtySettled", mib],
];

function printStartTable(runs) {
  const repeat = runs.slice(1);
  const heads = runs.map((_, i) => (i === 0 ? "run 1*" : `run ${i + 1}`));
  const width = Math.max(...ROWS.map((r) => r[0].length));
  const col = 8;
  const line = (label, cells) => console.log(label.padEnd(width) + cells.map((c) => String(c).padStart(col)).join(""));
  line("", [...heads, ...(repeat.length ? ["median", "min", "max"] : [])]);
  for (const [label, key, fmt] of ROWS) {
    const values = runs.map((r) => r.figures[key]);
    if (values.every((v) => v === null || v === undefined)) continue;
    const rest = repeat.map((r) => r.figures[key]);
    const stats = repeat.length ? [fmt(median(rest)), fmt(quantile(rest, 0)), fmt(quantile(rest, 1))] : [];
    line(label, [...values.map(fmt), ...stats]);
  }
  console.log(
    `* run 1 starts on an empty home; median/min/max are over runs 2–${runs.length} (same home, data already there).`,
  );
  console.log(
    "  interactive = the later of \"dashboard painted\" (a frame after it entered the DOM) and the first real key (Shift, " +
      "sent back to back through WebDriver) that the page handled with the dashboard in place.",
  );
}

function printProcesses(run) {
  console.log(`Process tree at dashboard, last run (RSS / PSS / private dirty in MiB):`);
  for (const p of run.memory.procs.sort((a, b) => b.pss - a.pss)) {
    const cells = [p.rss, p.pss, p.dirty].map((k) => mib(k).padStart(7)).join(" ");
    console.log(`  ${String(p.pid).padStart(7)}  ${p.comm.padEnd(22)} ${cells}`);
  }
}

// ---------------------------------------------------------------------------

await ensureDisplay();
const home = makeHome();
const runs = [];
let shuffles = null;
try {
  for (let i = 0; i < RUNS; i++) {
    const run = await measureStart(home, APP);
    try {
      if (i === RUNS - 1) shuffles = await measureShuffles(run.driver);
    } finally {
      await run.session.stop();
    }
    if (run.late) console.warn(`run ${i + 1}: the dashboard was already there when the bench looked; its times are late`);
    runs.push(run);
    process.stderr.write(`app bench: run ${i + 1}/${RUNS} done\n`);
  }
} finally {
  removeHome(home);
}

const built = statSync(APP).mtime.toISOString();
console.log(`Real app (${APP.replace(ROOT + "/", "")}, built ${built}), ${RUNS} starts under Xvfb through WebKitWebDriver`);
printStartTable(runs);
const skews = runs.map((r) => r.statSkew).filter((x) => x !== null);
if (skews.length) {
  console.log(
    `  exec stamp vs /proc start time (10 ms ticks): median ${ms(median(skews))} ms (the shell wrapper's own start, plus tick rounding)`,
  );
}
printProcesses(runs[runs.length - 1]);
if (shuffles) {
  const t = shuffles.times;
  console.log("");
  console.log(`Space → repainted generator, ${t.length} shuffles back to back (marks ${SHUFFLE_START} → ${SHUFFLE_PAINTED}), ms:`);
  const f = (x) => x.toFixed(1);
  console.log(
    `  min ${f(Math.min(...t))}   median ${f(median(t))}   p95 ${f(rank(t, 0.95))}   max ${f(Math.max(...t))}   mean ${f(t.reduce((a, b) => a + b, 0) / t.length)}`,
  );
  // A trend across the series points at something that builds up per shuffle.
  const tenth = Math.max(1, Math.floor(t.length / 10));
  console.log(
    `  median of the first ${tenth}: ${f(median(t.slice(0, tenth)))}   of the last ${tenth}: ${f(median(t.slice(-tenth)))}` +
      `   elements in the page: ${shuffles.elementsBefore} before, ${shuffles.elementsAfter} after`,
  );
}
process.exit(0);

// Start-up, memory and shuffle figures of the real build/pigmora, driven by
// WebKitWebDriver under Xvfb with the e2e harness's isolated environment.
//
//   node bench/app.bench.mjs            (BENCH_RUNS=6 starts, BENCH_SHUFFLES=100)
//
// "exec" is the moment bench/exec-stamp.sh replaces itself with the app; page
// times are performance.timeOrigin plus the entry's offset, on the same wall
// clock. Run 1 starts on an empty home; the others reuse it, as a returning
// user would.
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { ROOT, ensureDisplay, launch, makeHome, removeHome, sleep, waitFor } from "../e2e/harness.mjs";

const APP = process.env.PIGMORA_BIN ?? join(ROOT, "build/pigmora");
const WRAPPER = join(ROOT, "bench/exec-stamp.sh");
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS ?? 6));
const SHUFFLES = Math.max(1, Number(process.env.BENCH_SHUFFLES ?? 100));
const SETTLE_MS = 2000;
const CLK_TCK = 100;

if (!existsSync(APP)) {
  console.error(`app bench: ${APP} is missing; build it first`);
  process.exit(1);
}

// ---------------------------------------------------------------------------
// Processes of one run: everything carrying its HOME, but the driver.

function processesOf(homeDir, driverPid) {
  const marker = `HOME=${homeDir}\0`;
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    if (pid === driverPid) continue;
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker)) continue;
      const comm = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      found.push({ pid, comm });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function memoryOf(homeDir, driverPid) {
  const procs = [];
  for (const p of processesOf(homeDir, driverPid)) {
    try {
      const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, "utf8");
      const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
      procs.push({ ...p, rss: kib("Rss"), pss: kib("Pss"), dirty: kib("Private_Dirty") });
    } catch {
      // gone meanwhile
    }
  }
  const sum = (k) => procs.reduce((n, p) => n + p[k], 0);
  return { procs, rss: sum("rss"), pss: sum("pss"), dirty: sum("dirty") };
}

// Wall-clock start of a process from /proc (10 ms ticks), to check the stamp.
function procStartMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - startTicks / CLK_TCK) * 1000;
}

// ---------------------------------------------------------------------------
// One start of the app through the driver, with the wrapper as its binary.

async function start(home) {
  const stampFile = join(home.home, ".bench-exec-stamp");
  const session = await launch({
    home,
    binary: WRAPPER,
    extraEnv: { PIGMORA_BENCH_STAMP: stampFile, PIGMORA_BENCH_APP: APP },
  });
  const execMs = Number(readFileSync(stampFile, "utf8").trim()) * 1000;
  return { session, driver: session.driver, driverPid: session.driverProc.pid, execMs };
}

// Installed as soon as the page has loaded: notes when the dashboard enters
// the DOM, the frame after that, and the first key handled once it is there.
const INSTALL = `
  if (location.protocol !== "pigmo:" || document.readyState !== "complete") return null;
  if (!window.__pigmoraBench) {
    const b = (window.__pigmoraBench = { installedAt: performance.now(), late: false, dash: null, painted: null, key: null });
    const present = () => document.querySelector("[data-module=dashboard]") !== null;
    const seen = () => {
      b.dash = performance.now();
      requestAnimationFrame(() => setTimeout(() => (b.painted = performance.now()), 0));
    };
    if (present()) {
      b.late = true;
      seen();
    } else {
      const mo = new MutationObserver(() => {
        if (present()) {
          mo.disconnect();
          seen();
        }
      });
      mo.observe(document.documentElement, { childList: true, subtree: true });
    }
    addEventListener("keydown", () => {
      if (b.dash !== null && b.key === null) b.key = performance.now();
    }, true);
  }
  return window.__pigmoraBench;
`;

const PAGE_TIMES = `
  const nav = performance.getEntriesByType("navigation")[0];
  const paint = Object.fromEntries(performance.getEntriesByType("paint").map((e) => [e.name, e.startTime]));
  const marks = Object.fromEntries(performance.getEntriesByType("mark").map((e) => [e.name, e.startTime]));
  return {
    origin: performance.timeOrigin,
    load: nav ? nav.loadEventEnd : performance.timing.loadEventEnd - performance.timeOrigin,
    domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
    fcp: paint["first-contentful-paint"] ?? paint["first-paint"] ?? null,
    marks,
  };
`;

async function measureStart(home) {
  const { session, driver, driverPid, execMs } = await start(home);
  try {
    await waitFor(() => driver.executeScript(INSTALL), { timeout: 15000, interval: 5, what: "the page's load event" });

    // A real key (Shift: no shortcut uses it alone) back to back, until one is
    // handled with the dashboard in place: the page then answers input.
    let state;
    const end = Date.now() + 20000;
    for (;;) {
      await driver.actions().keyDown(Key.SHIFT).keyUp(Key.SHIFT).perform();
      state = await driver.executeScript("return window.__pigmoraBench");
      if (state.key !== null && state.painted !== null) break;
      if (Date.now() > end) throw new Error("the dashboard never became interactive");
    }
    const memory = memoryOf(home.home, driverPid);
    const page = await driver.executeScript(PAGE_TIMES);
    await sleep(SETTLE_MS);
    const settled = memoryOf(home.home, driverPid);

    const app = memory.procs.find((p) => p.comm === "pigmora");
    const statSkew = app ? execMs - procStartMs(app.pid) : null;
    const at = (offset) => (offset === null || offset === undefined ? null : page.origin + offset - execMs);
    const figures = {
      navStart: at(0),
      documentMark: at(page.marks["pigmora:document"]),
      splashPaint: at(page.fcp),
      domContentLoaded: at(page.domContentLoaded),
      load: at(page.load),
      dashboardDom: at(state.dash),
      dashboardPainted: at(state.painted),
      firstInput: at(state.key),
      interactive: at(Math.max(state.painted, state.key)),
      interactiveMark: at(page.marks["pigmora:interactive"]),
      rss: memory.rss,
      pss: memory.pss,
      dirty: memory.dirty,
      rssSettled: settled.rss,
      pssSettled: settled.pss,
      dirtySettled: settled.dirty,
    };
    return { session, driver, figures, memory, settled, late: state.late, statSkew };
  } catch (err) {
    await session.stop();
    throw err;
  }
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
    const run = await measureStart(home);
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

// The real app at a working designer's scale, each figure beside a baseline
// from the same interleaved run: a minimal GTK 3 + WebKitGTK 4.1 program
// (bench/baseline/baseline.c: secure custom scheme, persistent data manager,
// a 215-byte page, the app's rendering settings), built here, or the small
// case of the same screen. Figures only, never pass or fail.
//
//   node bench/scale.bench.mjs [idle] [shuffle] [bulk] [palettes] [encoding] [screens] [dialogs]
//
// Start-up (exec to a key handled on the painted dashboard, and memory) is
// measured in every round; the sections named (all by default) in the last.
//
// BENCH_APPS     the binaries to compare, "name=path,name=path" (default
//                "app=build/pigmora"); every round starts each of them and the
//                baseline one after the other, so a busy machine weighs on all
// BENCH_ROUNDS   interleaved rounds of start-up (default 3)
// BENCH_SHUFFLES generator shuffles for the memory figure, real presses of
//                Space BENCH_SHUFFLE_WAIT_MS apart (defaults 1000, 250)
// BENCH_TIMED_SHUFFLES shuffles timed from the key to the tiles shown (default 100)
// BENCH_IDLE_S   seconds of idle CPU on the dashboard (default 30)
// BENCH_SCREEN_IDLE_S  seconds of each of two windows on each other screen (default 30)
// BENCH_PALETTES palettes of the large palette-manager case (default 2000)
// BENCH_SWITCHES switches from each screen to the dashboard and back (default 10)
// BENCH_DIALOG_OPENS opens and closes of each dialog (default 20)
// BENCH_BULK_GENERATIONS  generations timed at each bulk count (default 5)
// BENCH_KEY_WAIT_MS  wait after each real key of the screen and dialog stretches (default 700)
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { ROOT, ensureDisplay, makeHome, removeHome, sleep, styleSheetChanges, waitFor, watchStyleSheets, windowIdByTitle } from "../e2e/harness.mjs";
import {
  NEW_PROJECT_BUTTON_AT,
  SCREENS,
  SETTLE_MS,
  appInput,
  cpuMsBetween,
  cpuOf,
  measureStart,
  memoryOf,
  threadTimesOf,
} from "./app-driver.mjs";

const SECTIONS = new Set(
  process.argv.slice(2).length ? process.argv.slice(2) : ["start", "idle", "shuffle", "bulk", "palettes", "encoding", "screens", "dialogs"],
);
const APPS = (process.env.BENCH_APPS ?? `app=${join(ROOT, "build/pigmora")}`).split(",").map((pair) => {
  const [name, path] = pair.split("=");
  return { name, path };
});
const ROUNDS = Math.max(1, Number(process.env.BENCH_ROUNDS ?? 3));
const SHUFFLES = Math.max(1, Number(process.env.BENCH_SHUFFLES ?? 1000));
const IDLE_S = Number(process.env.BENCH_IDLE_S ?? 30);
const SCREEN_IDLE_S = Number(process.env.BENCH_SCREEN_IDLE_S ?? 30);
const MANY_PALETTES = Number(process.env.BENCH_PALETTES ?? 2000);
const SWITCHES = Math.max(1, Number(process.env.BENCH_SWITCHES ?? 10));
const DIALOG_OPENS = Math.max(1, Number(process.env.BENCH_DIALOG_OPENS ?? 20));
const TIMED_SHUFFLES = Math.max(1, Number(process.env.BENCH_TIMED_SHUFFLES ?? 100));
const SHUFFLE_WAIT_MS = Math.max(50, Number(process.env.BENCH_SHUFFLE_WAIT_MS ?? 250));
const BULK_GENERATIONS = Math.max(1, Number(process.env.BENCH_BULK_GENERATIONS ?? 5));

// ---------------------------------------------------------------------------
// The baseline program, built from its source when missing or older.

function baselineBinary() {
  const source = join(ROOT, "bench/baseline/baseline.c");
  const dir = join(ROOT, "build/bench");
  const binary = join(dir, "pigmora-baseline");
  if (!existsSync(binary) || statSync(binary).mtimeMs < statSync(source).mtimeMs) {
    mkdirSync(dir, { recursive: true });
    const flags = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0", "webkit2gtk-4.1"]).toString().trim().split(/\s+/);
    execFileSync("cc", ["-O2", "-o", binary, source, ...flags], { stdio: "inherit" });
  }
  return binary;
}

for (const app of APPS) {
  if (!existsSync(app.path)) {
    console.error(`scale bench: ${app.path} is missing; build it first`);
    process.exit(1);
  }
}
const SUBJECTS = [{ name: "baseline", path: baselineBinary(), baseline: true }, ...APPS];

// ---------------------------------------------------------------------------
// Page-side helpers.

// WebDriver runs one command at a time: an async script still waiting would
// hold back the key or click it waits for. So a plain script arms a promise
// in the page, the action follows, and another script collects the promise.
// Armed: the time from the next \`type\` event to the frame that shows its
// result (a frame callback runs before that frame's paint, a task queued
// from it after).
const ARM_EVENT_PAINT = `
  const [type] = arguments;
  window.__benchWait = new Promise((resolve) => {
    setTimeout(() => resolve(null), 60000);
    addEventListener(type, (event) => {
      const at = event.timeStamp;
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - at), 0));
    }, { capture: true, once: true });
  });
`;

// Armed: the key \`key\` (with Control) to the frame after the screen entered the page.
const ARM_SCREEN_PAINT = `
  const [key, module] = arguments;
  window.__benchWait = new Promise((resolve) => {
    setTimeout(() => resolve(null), 60000);
    addEventListener("keydown", function listen(event) {
      if (event.key !== key) return;
      removeEventListener("keydown", listen, true);
      const at = event.timeStamp;
      const there = () => document.querySelectorAll("[data-module]").length === 1 && document.querySelector("[data-module=" + module + "]");
      const painted = () => requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - at), 0));
      if (there()) return painted();
      const mo = new MutationObserver(() => {
        if (there()) (mo.disconnect(), painted());
      });
      mo.observe(document.body, { childList: true, subtree: true });
    }, true);
  });
`;

const COLLECT = "window.__benchWait.then(arguments[0])";

async function timedOpen(driver, key, module) {
  await driver.executeScript("document.activeElement?.blur?.()");
  await driver.executeScript(ARM_SCREEN_PAINT, key, module);
  await ctrl(driver, key);
  return driver.executeAsyncScript(COLLECT);
}

async function timedEvent(driver, type, act) {
  await driver.executeScript(ARM_EVENT_PAINT, type);
  await act();
  return driver.executeAsyncScript(COLLECT);
}

async function ctrl(driver, key) {
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

async function openScreen(driver, key, module) {
  // Module shortcuts do not act inside a text field.
  await driver.executeScript("document.activeElement?.blur?.()");
  await ctrl(driver, key);
  await waitFor(() => driver.executeScript(`return document.querySelectorAll("[data-module]").length === 1 && document.querySelector("[data-module=${module}]") !== null`), {
    timeout: 30000,
    what: `the ${module} screen`,
  });
}

const step = (what) => process.stderr.write(`scale bench:   ${what}\n`);

async function click(driver, css) {
  const element = await waitFor(() => driver.executeScript(`return document.querySelector(${JSON.stringify(css)})`), {
    timeout: 30000,
    what: css,
  });
  await driver.actions().move({ origin: element }).click().perform();
}

const usage = (session, run) => {
  const memory = memoryOf(session.home.home, run.driverPid);
  return { uss: memory.uss, procs: memory.procs, cpu: cpuOf(session.home.home, run.driverPid) };
};

// USS by process kind (the app, WebKitWebProcess, WebKitNetworkProcess), so a
// growth shows where it is.
function perProcess(rows, label, before, after) {
  const kind = (comm) => (comm.startsWith("WebKit") ? comm : "app");
  const byComm = (m) => m.procs.reduce((acc, p) => ((acc[kind(p.comm)] = (acc[kind(p.comm)] ?? 0) + p.uss), acc), {});
  const b = byComm(before);
  const a = byComm(after);
  for (const comm of new Set([...Object.keys(b), ...Object.keys(a)])) {
    rows[`  ${comm}: USS growth${label ? ` ${label}` : ""} (MiB)`] = ((a[comm] ?? 0) - (b[comm] ?? 0)) / 1024;
  }
}

async function idleCpu(run, seconds) {
  const home = run.session.home.home;
  const before = threadTimesOf(home, run.driverPid);
  await sleep(seconds * 1000);
  return (cpuMsBetween(before, threadTimesOf(home, run.driverPid)) / (seconds * 1000)) * 100;
}

// ---------------------------------------------------------------------------
// Sections of one app session. Each returns { label: value } rows.

// One line of the baseline's page rewritten each second, as the security
// screen's "Idle time" row is.
const TICKING_LINE = `
  const line = document.createElement("p");
  document.querySelector("main").append(line);
  let seconds = 0;
  line.textContent = "0m 0s";
  setInterval(() => {
    seconds++;
    line.textContent = Math.floor(seconds / 60) + "m " + (seconds % 60) + "s";
  }, 1000);
`;
const TICKING_ROW = `idle CPU, security, ${SCREEN_IDLE_S} s, beside the baseline with one line rewritten each second (%)`;
const TICKING_NEXT_ROW = `idle CPU, security, the next ${SCREEN_IDLE_S} s, beside the baseline with one line rewritten each second (%)`;
// A screen's first open loads and compiles its code: the engine collects and
// gives memory back over the next seconds. The window after it is the screen
// at rest.
const firstRow = (module) => `idle CPU, ${module}, ${SCREEN_IDLE_S} s (%)`;
const nextRow = (module) => `idle CPU, ${module}, the next ${SCREEN_IDLE_S} s (%)`;
// One collection or memory poll is most of a window: the mean over the screens
// is the steadier figure. The security screen ticks, so it is left out.
const QUIET_SCREENS = SCREENS.map(([, module]) => module).filter((module) => module !== "security");

function withMeans(rows) {
  const mean = (row) => QUIET_SCREENS.reduce((sum, module) => sum + rows[row(module)], 0) / QUIET_SCREENS.length;
  rows[`idle CPU, mean of the first windows of every screen but security (%)`] = mean(firstRow);
  rows[`idle CPU, mean of the next windows of every screen but security (%)`] = mean(nextRow);
  return rows;
}

async function idleSection(run, subject) {
  const rows = {};
  rows[`idle CPU, dashboard, ${IDLE_S} s (% of a core)`] = await idleCpu(run, IDLE_S);
  if (subject.baseline) {
    // One page, but windows of its own beside each screen's: a collection or
    // memory poll that happens to fall in one window does not set every ratio.
    for (const [, module] of SCREENS) {
      rows[firstRow(module)] = await idleCpu(run, SCREEN_IDLE_S);
      rows[nextRow(module)] = await idleCpu(run, SCREEN_IDLE_S);
    }
    // The security screen counts the idle time each second; so does this page then.
    await run.driver.executeScript(TICKING_LINE);
    await sleep(1000);
    rows[TICKING_ROW] = await idleCpu(run, SCREEN_IDLE_S);
    rows[TICKING_NEXT_ROW] = await idleCpu(run, SCREEN_IDLE_S);
    return withMeans(rows);
  }
  for (const [key, module] of SCREENS) {
    step(`idle on ${module}`);
    await openScreen(run.driver, key, module);
    await sleep(1000);
    rows[firstRow(module)] = await idleCpu(run, SCREEN_IDLE_S);
    rows[nextRow(module)] = await idleCpu(run, SCREEN_IDLE_S);
    if (module === "security") {
      rows[TICKING_ROW] = rows[firstRow(module)];
      rows[TICKING_NEXT_ROW] = rows[nextRow(module)];
    }
  }
  await openScreen(run.driver, "1", "dashboard");
  return withMeans(rows);
}

const FULLY_SHOWN = `
  const [n, done] = arguments;
  const painted = () => performance.getEntriesByName("generator:shuffle:painted", "mark").length >= n;
  const start = () => performance.getEntriesByName("generator:shuffle:start", "mark")[n - 1]?.startTime;
  const shown = () => [...document.querySelectorAll("[data-testid=generator-swatch]")].every((tile) => {
    const box = tile.parentElement;
    const style = getComputedStyle(box);
    return style.opacity === "1" && (style.transform === "none" || style.transform === "matrix(1, 0, 0, 1, 0, 0)");
  });
  let paintedAt = null;
  const limit = performance.now() + 5000;
  const step = () => {
    if (paintedAt === null && painted()) paintedAt = performance.now();
    if (paintedAt !== null && shown()) return done({ painted: paintedAt - start(), shown: performance.now() - start() });
    if (performance.now() > limit) return done(null);
    requestAnimationFrame(step);
  };
  step();
`;

// USS now against `before`, in all and per process kind, then again after an
// allocation spike.
async function memoryRows(rows, run, before) {
  const after = usage(run.session, run);
  rows["USS before shuffles (MiB)"] = before.uss / 1024;
  rows[`USS after ${SHUFFLES} shuffles (MiB)`] = after.uss / 1024;
  rows["USS growth (MiB)"] = (after.uss - before.uss) / 1024;
  perProcess(rows, "", before, after);
  const spiked = await afterSpike(run);
  rows["USS growth after an allocation spike (MiB)"] = (spiked.uss - before.uss) / 1024;
  perProcess(rows, "after the spike", before, spiked);
}

async function shuffleSection(run, subject) {
  const rows = {};
  const { driver, session } = run;
  if (subject.baseline) {
    // No generator: its memory and time over the same stretch, idle.
    const before = usage(session, run);
    await sleep(shuffleWallMs ?? 60000);
    await sleep(SETTLE_MS);
    await memoryRows(rows, run, before);
    return rows;
  }
  await openScreen(driver, "2", "generator");
  await sleep(SETTLE_MS);
  // Timed: each shuffle measured by a script in the page.
  const painted = [];
  const shown = [];
  for (let i = 1; i <= TIMED_SHUFFLES; i++) {
    await driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
    const t = await driver.executeAsyncScript(FULLY_SHOWN, i);
    if (t === null) throw new Error(`shuffle ${i} was not shown within 5 s`);
    painted.push(t.painted);
    shown.push(t.shown);
  }
  rows[`shuffle: Space → painted, median of ${TIMED_SHUFFLES} (ms)`] = quantile(painted, 0.5);
  rows["shuffle: Space → painted, p95 (ms)"] = quantile(painted, 0.95);
  rows["shuffle: Space → tiles fully shown, median (ms)"] = quantile(shown, 0.5);
  rows["shuffle: Space → tiles fully shown, p95 (ms)"] = quantile(shown, 0.95);
  // Memory: real keys and no script until the stretch is over.
  await sleep(SETTLE_MS);
  await watchStyleSheets(session);
  const pageBefore = await driver.executeScript(PAGE_COUNTS);
  const press = await appKeyboard(run, SHUFFLE_WAIT_MS);
  const before = usage(session, run);
  const started = Date.now();
  for (let i = 0; i < SHUFFLES; i++) await press("space");
  shuffleWallMs = Math.max(shuffleWallMs ?? 0, Date.now() - started);
  await sleep(SETTLE_MS);
  await memoryRows(rows, run, before);
  const pageAfter = await driver.executeScript(PAGE_COUNTS);
  const made = pageAfter.shuffles - pageBefore.shuffles;
  if (made !== SHUFFLES) throw new Error(`the page shuffled ${made} times for ${SHUFFLES} presses of Space`);
  rows["style sheet changes during the shuffles"] = await styleSheetChanges(session);
  for (const [key, label] of Object.entries(PAGE_COUNT_LABELS)) rows[`${label} during the shuffles`] = pageAfter[key] - pageBefore[key];
  rows["elements in the page after shuffles"] = pageAfter.elements;
  await openScreen(driver, "1", "dashboard");
  return rows;
}
let shuffleWallMs = null;

// What the page holds that could grow with each shuffle.
const PAGE_COUNTS = `return {
  elements: document.querySelectorAll("*").length,
  entries: performance.getEntries().length,
  sheets: document.styleSheets.length,
  stored: Object.keys(localStorage).reduce((n, k) => n + k.length + (localStorage.getItem(k) ?? "").length, 0),
  shuffles: performance.getEntriesByName("generator:shuffle:start", "mark").length,
}`;
const PAGE_COUNT_LABELS = {
  elements: "elements added",
  entries: "performance entries added",
  sheets: "style sheets added",
  stored: "local storage characters added",
};

// The engine collects and gives back memory late: idling does not, a sharp
// rise does. A spike of short-lived buffers in the page, then a wait, shows
// how much of the growth is still reachable rather than uncollected.
const SPIKE_WAIT_MS = 30000;
async function afterSpike(run) {
  await run.driver.executeScript("let held = []; for (let i = 0; i < 40; i++) held.push(new ArrayBuffer(16 << 20)); held = null;");
  await sleep(SPIKE_WAIT_MS);
  return usage(run.session, run);
}

// One stretch of repeated actions, measured after a spike before and after
// it: the growth per action, in MiB. The baseline idles as
// long as the slowest app took for the same stretch, with the same spikes.
const stretchWallMs = new Map();
async function growthPerAction(run, subject, stretch, times, act) {
  const before = usage(run.session, run);
  const started = Date.now();
  if (subject.baseline) {
    await sleep(stretchWallMs.get(stretch) ?? 0);
  } else {
    for (let i = 0; i < times; i++) await act();
    stretchWallMs.set(stretch, Math.max(stretchWallMs.get(stretch) ?? 0, Date.now() - started));
  }
  const after = await afterSpike(run);
  return (after.uss - before.uss) / 1024 / times;
}

// WebKit's automation keeps alive what the page lets go of while scripts of
// its own run beside it, and the memory they hold with it: a stretch that
// measures memory sends real keys through the X server and reads the page's
// own log of what it showed once it is over. What the page still holds is
// bench/leaks.bench.mjs's, under the inspector and with no driver attached.
const KEY_WAIT_MS = Math.max(100, Number(process.env.BENCH_KEY_WAIT_MS ?? 700));
// Each key and click followed by a wait.
async function appKeyboard(run, waitMs = KEY_WAIT_MS) {
  const input = await appInput(run.session.display);
  const press = async (key) => {
    input.key(key);
    await sleep(waitMs);
  };
  press.click = async (at) => {
    input.click(at);
    await sleep(waitMs);
  };
  return press;
}

// In the page: each time the element matching `css` enters or leaves it.
const WATCH = `
  const [css] = arguments;
  window.__benchWatch?.observer.disconnect();
  const w = (window.__benchWatch = { entered: 0, left: 0 });
  let current = document.querySelector(css);
  w.observer = new MutationObserver(() => {
    const el = document.querySelector(css);
    if (el === current) return;
    if (current) w.left++;
    if (el) w.entered++;
    current = el;
  });
  w.observer.observe(document.body, { childList: true, subtree: true });
`;
const WATCHED = `const w = window.__benchWatch; w.observer.disconnect(); return { entered: w.entered, left: w.left };`;

async function checkWatched(driver, what, times) {
  const seen = await driver.executeScript(WATCHED);
  if (seen.entered !== times || seen.left !== times) {
    throw new Error(`${what}: the page showed ${seen.entered} and removed ${seen.left} of ${times}; a busy machine may need a longer BENCH_KEY_WAIT_MS`);
  }
}

// Switching screens: every screen opened once (its code loaded), a spike,
// then per screen SWITCHES pairs of that screen and the dashboard. Beside the
// growth, the style sheet changes per pair.
async function screensSection(run, subject) {
  const rows = {};
  const { driver, session } = run;
  const label = (module) => `screens: ${module} ↔ dashboard, USS growth per pair after a spike (MiB)`;
  const press = subject.baseline ? null : await appKeyboard(run);
  if (!subject.baseline) {
    for (const [key, module] of SCREENS) await openScreen(driver, key, module);
    await openScreen(driver, "1", "dashboard");
    await driver.executeScript("document.activeElement?.blur?.()");
    await watchStyleSheets(session);
  }
  await afterSpike(run);
  const first = usage(session, run);
  for (const [key, module] of SCREENS) {
    step(`switching to ${module} and back`);
    const changesBefore = subject.baseline ? 0 : await styleSheetChanges(session);
    if (!subject.baseline) await driver.executeScript(WATCH, `[data-module=${module}]`);
    rows[label(module)] = await growthPerAction(run, subject, `screen ${module}`, SWITCHES, async () => {
      await press(`ctrl+${key}`);
      await press("ctrl+1");
    });
    if (subject.baseline) continue;
    await checkWatched(driver, `${module} ↔ dashboard`, SWITCHES);
    rows[`  ${module}: style sheet changes per pair`] = ((await styleSheetChanges(session)) - changesBefore) / SWITCHES;
  }
  const last = usage(session, run);
  rows[`screens: USS growth over all ${SCREENS.length} × ${SWITCHES} pairs (MiB)`] = (last.uss - first.uss) / 1024;
  perProcess(rows, "over all pairs", first, last);
  return rows;
}

// Opening and closing dialogs: per dialog, DIALOG_OPENS opens and closes
// (Escape).
const DIALOGS = [
  { name: "command palette", screen: ["1", "dashboard"], key: "ctrl+k" },
  {
    name: "new project",
    screen: ["8", "projects"],
    // The point clicked to open the dialog.
    at: NEW_PROJECT_BUTTON_AT,
  },
];
async function dialogsSection(run, subject) {
  const rows = {};
  const { driver } = run;
  const press = subject.baseline ? null : await appKeyboard(run);
  for (const dialog of DIALOGS) {
    step(`opening and closing the ${dialog.name}`);
    let at = null;
    if (!subject.baseline) {
      await openScreen(driver, ...dialog.screen);
      await driver.executeScript("document.activeElement?.blur?.()");
      if (dialog.at) at = await driver.executeScript(`return ${dialog.at}`);
      await driver.executeScript(WATCH, "[role=dialog]");
    }
    await afterSpike(run);
    rows[`dialogs: ${dialog.name}, USS growth per open and close after a spike (MiB)`] = await growthPerAction(
      run,
      subject,
      `dialog ${dialog.name}`,
      DIALOG_OPENS,
      async () => {
        await (at ? press.click(at) : press(dialog.key));
        await press("Escape");
      },
    );
    if (!subject.baseline) await checkWatched(driver, dialog.name, DIALOG_OPENS);
  }
  return rows;
}

// A scroll through a grid a step a frame for 2 s, or to its end: the frame
// rate and the longest gap between frames.
const SCROLL_THROUGH = `(grid, finish) => {
  let n = 0;
  let worst = 0;
  let prev = performance.now();
  const t0 = prev;
  const scroll = () => {
    const now = performance.now();
    if (n > 0) worst = Math.max(worst, now - prev);
    prev = now;
    n++;
    grid.scrollTop += 97;
    if (now - t0 < 2000 && grid.scrollTop + grid.clientHeight < grid.scrollHeight) requestAnimationFrame(scroll);
    else finish({ fps: ((n - 1) * 1000) / (now - t0), worstScrollFrame: worst });
  };
  requestAnimationFrame(scroll);
}`;

// Click on Generate to the grid painted with the new colors (the button busy
// and free again, the summary at the count), the longest frame gap in
// between, then, when asked, the scroll above.
const BULK_RUN = `
  const [count, scroll, done] = arguments;
  const button = document.querySelector("[data-testid=bulk-generate]");
  let longest = 0;
  let last = performance.now();
  let watching = true;
  const frames = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (watching) requestAnimationFrame(frames);
  };
  requestAnimationFrame(frames);
  const started = performance.now();
  const wanted = count.toLocaleString();
  let wasBusy = false;
  const ready = () => {
    wasBusy ||= button.disabled;
    return wasBusy && !button.disabled && (document.querySelector("[data-testid=bulk-summary]")?.textContent ?? "").startsWith(wanted + " colors");
  };
  const mo = new MutationObserver(() => {
    if (!ready()) return;
    mo.disconnect();
    requestAnimationFrame(() => setTimeout(() => {
      const shownAt = performance.now() - started;
      const elements = document.querySelectorAll("[data-testid=bulk-swatch]").length;
      watching = false;
      if (!scroll) return done({ shownAt, longest, elements });
      const grid = document.querySelector("[data-testid=bulk-grid]");
      (${SCROLL_THROUGH})(grid, (scrolled) => done({ shownAt, longest, elements, ...scrolled }));
    }, 0));
  });
  mo.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ["disabled"] });
  button.click();
`;

// Frame gaps while the grid moves under real wheel notches: armed before the
// wheel turns, collected after it stopped.
const ARM_WHEEL_FRAMES = `
  const grid = document.querySelector("[data-testid=bulk-grid]");
  grid.scrollTop = 0;
  const frames = [];
  window.__benchWheel = { frames, stop: false };
  let last = performance.now();
  let lastTop = grid.scrollTop;
  const frame = () => {
    const now = performance.now();
    frames.push([now - last, grid.scrollTop - lastTop]);
    last = now;
    lastTop = grid.scrollTop;
    if (!window.__benchWheel.stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;
// From the frame after the first one that moved to the last one that moved;
// none if the pointer missed the grid.
const COLLECT_WHEEL_FRAMES = `
  window.__benchWheel.stop = true;
  if (!document.querySelector("[data-testid=bulk-grid]").matches(":hover")) return null;
  const frames = window.__benchWheel.frames;
  const first = frames.findIndex(([, moved]) => moved !== 0);
  let lastMoved = frames.length - 1;
  while (lastMoved > first && frames[lastMoved][1] === 0) lastMoved--;
  if (first < 0 || lastMoved <= first) return null;
  const span = frames.slice(first + 1, lastMoved + 1).map(([gap]) => gap);
  return { fps: (span.length * 1000) / span.reduce((n, gap) => n + gap, 0), worst: Math.max(...span) };
`;
const WHEEL_NOTCHES_PER_S = 15;

// The wheel turned as a designer does, by real X button presses with the
// pointer resting on the grid: WebKit's smooth scrolling spreads each notch
// over several frames, and the swatches passing under the pointer take and
// lose their hover state.
async function wheelOverGrid(run, windowId = null) {
  const { driver, session } = run;
  const x = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: session.display } });
  const [left, top] = await driver.executeScript(
    "const r = document.querySelector('[data-testid=bulk-grid]').getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];",
  );
  x("mousemove", "--window", windowId ?? (await session.windowId()), String(left), String(top));
  await sleep(500);
  await driver.executeScript(ARM_WHEEL_FRAMES);
  await sleep(300);
  const delay = Math.round(1000 / WHEEL_NOTCHES_PER_S);
  x("click", "--repeat", String(2 * WHEEL_NOTCHES_PER_S), "--delay", String(delay), "5");
  // Smooth scrolling finishes the last notch.
  await sleep(500);
  const r = await driver.executeScript(COLLECT_WHEEL_FRAMES);
  x("mousemove", "0", "0");
  return r;
}

// The baseline's page becomes a plain grid the size of the app's at 1,440 x 900
// (1,134 x 483 px at 265, 348; 22 swatches of 48 px a row, 4 px gaps, 4 px
// corners) holding all 10,000 swatches, no script: what the engine itself
// costs to scroll such an area in this window.
const PLAIN_GRID_RUN = `
  const [done] = arguments;
  document.body.innerHTML = "";
  document.body.style.cssText = "margin:0;height:100vh;overflow:hidden;background:#09090b";
  const grid = document.createElement("div");
  grid.dataset.testid = "bulk-grid";
  grid.style.cssText = "position:absolute;left:265px;top:348px;width:1134px;height:483px;overflow-y:auto;box-sizing:border-box;padding:4px";
  const rows = document.createElement("div");
  rows.style.cssText = "display:grid;grid-template-columns:repeat(22,minmax(0,1fr));grid-auto-rows:48px;gap:4px";
  for (let i = 0; i < 10000; i++) {
    const swatch = document.createElement("div");
    swatch.style.cssText = "border-radius:4px;background:hsl(" + ((i * 37) % 360) + " 70% 50%)";
    rows.append(swatch);
  }
  grid.append(rows);
  document.body.append(grid);
  setTimeout(() => (${SCROLL_THROUGH})(grid, done), 500);
`;

async function bulkSection(run, subject) {
  const { driver } = run;
  if (subject.baseline) {
    step("bulk: a plain grid");
    const r = await driver.executeAsyncScript(PLAIN_GRID_RUN);
    // Its window keeps the title it was given, not its page's.
    const wheel = await wheelOverGrid(run, await windowIdByTitle(run.session.display, "Baseline"));
    return {
      "bulk 10000: scrolling (frames per second)": r.fps,
      "bulk 10000: longest scrolling frame (ms)": r.worstScrollFrame,
      [`bulk 10000: wheel over the grid, ${WHEEL_NOTCHES_PER_S} notches/s (frames per second)`]: wheel?.fps ?? null,
      "bulk 10000: wheel over the grid, longest frame (ms)": wheel?.worst ?? null,
    };
  }
  const rows = {};
  await openScreen(driver, "b", "bulk");
  for (const [label, count] of [["100", 100], ["10K", 10000]]) {
    step(`bulk ${count}`);
    await click(driver, `[data-testid=bulk-count-${label}]`);
    await sleep(500);
    // The same generation several times: one swings by tens of ms here.
    const runs = [];
    for (let i = 0; i < BULK_GENERATIONS; i++) {
      const scroll = count > 100 && i === BULK_GENERATIONS - 1;
      runs.push(await driver.executeAsyncScript(BULK_RUN, count, scroll));
      await sleep(500);
    }
    const r = runs.at(-1);
    rows[`bulk ${count}: click → grid painted, median of ${BULK_GENERATIONS} (ms)`] = quantile(runs.map((g) => g.shownAt), 0.5);
    rows[`bulk ${count}: longest frame until then, median (ms)`] = quantile(runs.map((g) => g.longest), 0.5);
    rows[`bulk ${count}: swatch elements in the page`] = r.elements;
    if (count > 100) {
      rows[`bulk ${count}: scrolling (frames per second)`] = r.fps;
      rows[`bulk ${count}: longest scrolling frame (ms)`] = r.worstScrollFrame;
      await sleep(500);
      const wheel = await wheelOverGrid(run);
      rows[`bulk ${count}: wheel over the grid, ${WHEEL_NOTCHES_PER_S} notches/s (frames per second)`] = wheel?.fps ?? null;
      rows[`bulk ${count}: wheel over the grid, longest frame (ms)`] = wheel?.worst ?? null;
    }
    await sleep(1000);
  }
  await openScreen(driver, "1", "dashboard");
  return rows;
}

// Palettes come from the bulk generator's "Save as palette(s)": 20 colors a
// palette, as a designer would make them.
async function makePalettes(driver, total) {
  await openScreen(driver, "b", "bulk");
  const rounds = [];
  for (let left = total; left > 0; left -= Math.min(left, 500)) rounds.push(Math.min(left, 500));
  for (const palettes of rounds) {
    // From another screen, so the bulk screen starts without colors.
    await openScreen(driver, "1", "dashboard");
    await openScreen(driver, "b", "bulk");
    const label = palettes === 500 ? "10K" : palettes === 5 ? "100" : null;
    if (label === null) throw new Error(`cannot make ${palettes} palettes in one go`);
    await click(driver, `[data-testid=bulk-count-${label}]`);
    await click(driver, "[data-testid=bulk-generate]");
    const count = palettes * 20;
    await waitFor(
      () => driver.executeScript(`return (document.querySelector("[data-testid=bulk-summary]")?.textContent ?? "").startsWith(${JSON.stringify(count.toLocaleString("en-US"))} + " colors")`),
      { timeout: 60000, what: `${count} bulk colors` },
    );
    await click(driver, "[data-testid=bulk-save-palettes]");
    await sleep(1500);
  }
}

const SAVES = `
  return performance.getEntriesByName("workspace:save", "measure").map((m) => ({ ms: m.duration, ...(m.detail ?? {}) }));
`;

// Until no save is running or waiting: a save of a large workspace holds the
// page for a few hundred ms, and one started by the previous action would
// land on this one's figure or not by chance. Its cost is a row of its own.
async function savesSettled(driver) {
  let seen = -1;
  for (;;) {
    await sleep(1600);
    const now = await driver.executeScript(`return performance.getEntriesByName("workspace:save", "measure").length`);
    if (now === seen) return;
    seen = now;
  }
}

// The longest stretch the page's thread was held by the save a keystroke
// starts: once the key's frame is painted (the save waits for a quiet moment
// after it), a ticker posts itself a message after each turn; a gap between
// two turns is time in which the page could answer nothing, not a key, not a
// frame. A sample whose save began before the ticker is left out.
const TICKER_START = `
  const t = (window.__benchTicker = { startedAt: performance.now(), last: performance.now(), longest: 0, on: true });
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    t.longest = Math.max(t.longest, now - t.last);
    t.last = now;
    if (t.on) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
`;
const TICKER_STOP = `
  const t = window.__benchTicker;
  t.on = false;
  const saves = performance.getEntriesByName("workspace:save", "measure");
  return saves.length > 0 && saves.at(-1).startTime >= t.startedAt ? t.longest : null;
`;
async function saveBlockAfter(driver, key) {
  await typeTimed(driver, key);
  await driver.executeScript(TICKER_START);
  await savesSettled(driver);
  return driver.executeScript(TICKER_STOP);
}

async function typeTimed(driver, key) {
  return timedEvent(driver, "keydown", () => driver.actions().sendKeys(key).perform());
}

const SEARCH_ROUNDS = 7;

async function palettesSection(run, subject) {
  if (subject.baseline) return {};
  const { driver } = run;
  const rows = {};
  // The small case first, then batches of 500 on top of it.
  const batches = Math.max(1, Math.round((MANY_PALETTES - 5) / 500));
  for (const [total, adding] of [[5, 5], [5 + 500 * batches, 500 * batches]]) {
    step(`making ${adding} palettes`);
    await makePalettes(driver, adding);
    if (total === 5) {
      // Once through unmeasured: the first use of the screen loads its code
      // and warms the engine, which the small case would otherwise carry alone.
      step("warming up the palette manager");
      await savesSettled(driver);
      await openScreen(driver, "3", "palettes");
      await click(driver, "[data-testid=palette-search]");
      await driver.actions().sendKeys("1").perform();
      await driver.actions().sendKeys(Key.BACK_SPACE).perform();
      await click(driver, "[data-testid=palette-open]");
      await waitFor(() => driver.executeScript(`return document.querySelector("[data-testid=palette-name-input]")`), {
        timeout: 30000,
        what: "the editor's name field",
      });
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await sleep(1500);
      await openScreen(driver, "1", "dashboard");
    }
    step(`measuring at ${total} palettes`);
    await savesSettled(driver);
    const open = await timedOpen(driver, "3", "palettes");
    rows[`${total} palettes: open the manager, key → first frame (ms)`] = open;
    await sleep(1000);
    await click(driver, "[data-testid=palette-search]");
    // One sample of a keystroke swings by tens of ms here: each of the three
    // keys typed and cleared is timed over several rounds, and the row is the
    // slowest key's median.
    const typed = [[], [], []];
    const cleared = [[], [], []];
    for (let round = 0; round < SEARCH_ROUNDS; round++) {
      for (const [i, key] of ["1", "/", "5"].entries()) typed[i].push(await typeTimed(driver, key));
      for (let i = 0; i < 3; i++) cleared[i].push(await typeTimed(driver, Key.BACK_SPACE));
      await sleep(300);
    }
    const slowestMedian = (samples) => Math.max(...samples.map((s) => quantile(s, 0.5)));
    rows[`${total} palettes: search keystroke, slowest of 3 keys, median of ${SEARCH_ROUNDS} (ms)`] = slowestMedian(typed);
    rows[`${total} palettes: clearing keystroke, slowest of 3 keys, median of ${SEARCH_ROUNDS} (ms)`] = slowestMedian(cleared);
    await savesSettled(driver);
    const star = await driver.executeScript(`return document.querySelector("[data-testid=palette-favorite]")`);
    const toggle = await timedEvent(driver, "click", () => driver.actions().move({ origin: star }).click().perform());
    rows[`${total} palettes: favourite toggle (ms)`] = toggle;
    await savesSettled(driver);
    const opener = await driver.executeScript(`return document.querySelector("[data-testid=palette-open]")`);
    const edit = await timedEvent(driver, "click", () => driver.actions().move({ origin: opener }).click().perform());
    rows[`${total} palettes: open the editor (ms)`] = edit;
    await waitFor(() => driver.executeScript(`return document.querySelector("[data-testid=palette-name-input]")`), {
      timeout: 30000,
      what: "the editor's name field",
    });
    await sleep(500);
    await click(driver, "[data-testid=palette-name-input]");
    const named = [];
    // The driver takes longer between keys than a typist, long enough for a save.
    for (const key of ["x", "y", "z"]) {
      named.push(await typeTimed(driver, key));
      await savesSettled(driver);
    }
    rows[`${total} palettes: editor name keystroke, worst of 3 (ms)`] = Math.max(...named);
    // The saves a keystroke starts come after it, off the typing path; this
    // is how long one of them holds the page (a key pressed then waits).
    const blocks = [];
    for (const key of ["a", "b", "c"]) blocks.push(await saveBlockAfter(driver, key));
    rows[`${total} palettes: longest page block while a keystroke's save runs, median of 3 (ms)`] = quantile(blocks, 0.5);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await sleep(1500);
    await openScreen(driver, "1", "dashboard");
  }
  const saves = await driver.executeScript(SAVES);
  for (const s of saves) {
    const label = `save in the page, ${s.palettes ?? "?"} palettes (${s.chars ? `${(s.chars / 1e6).toFixed(2)} M chars` : "?"}) (ms)`;
    rows[label] = Math.max(rows[label] ?? 0, s.ms);
  }
  return rows;
}

// The engine's own Base64 and text encoding beside the hand-written Base64
// the save path used before, on the bytes of a workspace near the storage
// limit: engine figures, the same in any page (the baseline's too).
const ENCODING = `
  const size = 3_600_000;
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, Math.min(size, i + 65536)));
  const text = "x".repeat(4_800_000);
  const best = (f) => { let m = Infinity; for (let i = 0; i < 5; i++) { const t = performance.now(); f(); m = Math.min(m, performance.now() - t); } return m; };
  const handWritten = () => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };
  return {
    hand: best(handWritten),
    native: typeof bytes.toBase64 === "function" ? best(() => bytes.toBase64()) : null,
    encode: best(() => new TextEncoder().encode(text)),
  };
`;

async function encodingSection(run) {
  const r = await run.driver.executeScript(ENCODING);
  return {
    "Base64 of 3.6 MB, hand-written (ms)": r.hand,
    "Base64 of 3.6 MB, engine's toBase64 (ms)": r.native,
    "TextEncoder of 4.8 M characters (ms)": r.encode,
  };
}

// ---------------------------------------------------------------------------
// Report.

function quantile(xs, q) {
  const v = xs.filter((x) => x !== null && x !== undefined && Number.isFinite(x)).sort((a, b) => a - b);
  if (v.length === 0) return null;
  const pos = (v.length - 1) * q;
  const lo = Math.floor(pos);
  return v[lo] + (v[Math.min(lo + 1, v.length - 1)] - v[lo]) * (pos - lo);
}

const table = new Map(); // label -> subject -> values[]
function record(subject, rows) {
  for (const [label, value] of Object.entries(rows)) {
    if (!table.has(label)) table.set(label, new Map());
    const cell = table.get(label);
    if (!cell.has(subject.name)) cell.set(subject.name, []);
    cell.get(subject.name).push(value);
  }
}

function print() {
  const names = SUBJECTS.map((s) => s.name);
  const width = Math.max(...[...table.keys()].map((l) => l.length), 10);
  const fmt = (v) => (v === null || v === undefined ? "—" : Math.abs(v) >= 100 ? v.toFixed(0) : v.toFixed(1));
  console.log("".padEnd(width) + names.map((n) => n.padStart(12)).join("") + APPS.map((a) => `${a.name}/base`.padStart(12)).join(""));
  for (const [label, cell] of table) {
    const med = names.map((n) => quantile(cell.get(n) ?? [], 0.5));
    const base = med[0];
    const ratios = APPS.map((a, i) => (base && med[i + 1] !== null ? `${(med[i + 1] / base).toFixed(2)}x` : "—"));
    console.log(label.padEnd(width) + med.map((v) => fmt(v).padStart(12)).join("") + ratios.map((r) => r.padStart(12)).join(""));
  }
}

// ---------------------------------------------------------------------------

async function onFreshStarts(section, what) {
  for (const subject of [...APPS, SUBJECTS[0]]) {
    const run = await measureStart(homes.get(subject.name), subject.path);
    try {
      await run.driver.manage().setTimeouts({ script: 180000, pageLoad: 15000, implicit: 0 });
      record(subject, await section(run, subject));
    } finally {
      await run.session.stop();
    }
    process.stderr.write(`scale bench: ${what}, ${subject.name} done\n`);
  }
}

await ensureDisplay();
const homes = new Map(SUBJECTS.map((s) => [s.name, makeHome()]));
try {
  for (let round = 0; round < ROUNDS; round++) {
    for (const subject of SUBJECTS) {
      const run = await measureStart(homes.get(subject.name), subject.path);
      try {
        // A 10,000-color generation on a busy machine outlasts the default.
        await run.driver.manage().setTimeouts({ script: 180000, pageLoad: 15000, implicit: 0 });
        const f = run.figures;
        const rows = {
          "exec → dashboard interactive (ms)": f.interactive,
          // The page's own share: the process and web view start-up before it
          // vary by tens of ms from start to start.
          "navigation start → dashboard interactive (ms)": f.interactive - f.navStart,
          "exec → DOMContentLoaded (ms)": f.domContentLoaded,
          "USS at interactive, process tree (MiB)": run.memory.uss / 1024,
          [`USS +${SETTLE_MS / 1000} s (MiB)`]: run.settled.uss / 1024,
        };
        // Round 1 starts on an empty home: its start-up is not a returning one.
        if (round > 0 || ROUNDS === 1) record(subject, rows);
        // The long sections run in the last round only.
        if (round === ROUNDS - 1) {
          if (SECTIONS.has("idle")) record(subject, await idleSection(run, subject));
          if (SECTIONS.has("bulk")) record(subject, await bulkSection(run, subject));
          if (SECTIONS.has("palettes")) record(subject, await palettesSection(run, subject));
          if (SECTIONS.has("encoding")) record(subject, await encodingSection(run));
        }
      } finally {
        await run.session.stop();
      }
      process.stderr.write(`scale bench: round ${round + 1}/${ROUNDS}, ${subject.name} done\n`);
    }
  }
  // The shuffles and the screen switches each on a fresh start of each, the
  // apps first so the baseline idles for as long as the slowest of them took.
  if (SECTIONS.has("shuffle")) await onFreshStarts(shuffleSection, "shuffles");
  if (SECTIONS.has("screens")) await onFreshStarts(screensSection, "screen switches");
  if (SECTIONS.has("dialogs")) await onFreshStarts(dialogsSection, "dialogs");
} finally {
  for (const home of homes.values()) removeHome(home);
}

console.log(
  `Real app at scale: ${SUBJECTS.map((s) => `${s.name} = ${s.path.replace(ROOT + "/", "")}`).join(", ")}; ` +
    `${ROUNDS} interleaved rounds (start-up medians over rounds 2–${ROUNDS}), ${SHUFFLES} shuffles, ` +
    `idle ${IDLE_S} s on the dashboard and two windows of ${SCREEN_IDLE_S} s per screen, ${SWITCHES} switch pairs per screen.`,
);
console.log("USS = Private_Clean + Private_Dirty of smaps_rollup, summed over the app, WebKitWebProcess and WebKitNetworkProcess.");
console.log("CPU = utime + stime of the same processes; idle CPU = the run time of their threads (schedstat, exact where stime and utime count 10 ms ticks). The machine may be shared: read each figure beside its baseline.");
print();
process.exit(0);

// Shared by the real-app benches: the processes of one run and their memory
// and CPU, and one start of an app binary through WebKitWebDriver with the
// e2e harness's isolated environment, timed from exec to a handled key.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { ROOT, launch, mainWindowId, sleep, waitFor } from "../e2e/harness.mjs";

const WRAPPER = join(ROOT, "bench/exec-stamp.sh");
export const SETTLE_MS = 2000;
export const CLK_TCK = 100;

// ---------------------------------------------------------------------------
// Processes of one run: everything carrying its HOME, but the driver.

export function processesOf(homeDir, driverPid) {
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

export function memoryOf(homeDir, driverPid) {
  const procs = [];
  for (const p of processesOf(homeDir, driverPid)) {
    try {
      const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, "utf8");
      const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
      procs.push({
        ...p,
        rss: kib("Rss"),
        pss: kib("Pss"),
        dirty: kib("Private_Dirty"),
        uss: kib("Private_Clean") + kib("Private_Dirty"),
      });
    } catch {
      // gone meanwhile
    }
  }
  const sum = (k) => procs.reduce((n, p) => n + p[k], 0);
  return { procs, rss: sum("rss"), pss: sum("pss"), dirty: sum("dirty"), uss: sum("uss") };
}

/** CPU time (ms, user + system) used so far by every process of the run. */
export function cpuOf(homeDir, driverPid) {
  let ticks = 0;
  for (const p of processesOf(homeDir, driverPid)) {
    try {
      const stat = readFileSync(`/proc/${p.pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return (ticks * 1000) / CLK_TCK;
}

// Run time of every thread of the tree in ns, from schedstat: exact, where stat
// counts 10 ms ticks per process (a 30 s idle of a few tens of ms is then mostly
// rounding).
export function threadTimesOf(homeDir, driverPid) {
  const times = new Map();
  for (const p of processesOf(homeDir, driverPid)) {
    let tids = [];
    try {
      tids = readdirSync(`/proc/${p.pid}/task`);
    } catch {
      continue; // gone meanwhile
    }
    for (const tid of tids) {
      try {
        times.set(tid, Number(readFileSync(`/proc/${p.pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]));
      } catch {
        // ended meanwhile
      }
    }
  }
  return times;
}

// CPU ms between two readings of threadTimesOf; a thread that ended in between is missed.
export function cpuMsBetween(before, after) {
  let ns = 0;
  for (const [tid, t] of after) ns += t - (before.get(tid) ?? 0);
  return ns / 1e6;
}

// Wall-clock start of a process from /proc (10 ms ticks), to check the stamp.
export function procStartMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const startTicks = Number(fields[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - startTicks / CLK_TCK) * 1000;
}

// ---------------------------------------------------------------------------
// One start of the app through the driver, with the wrapper as its binary.

async function start(home, app) {
  const stampFile = join(home.home, ".bench-exec-stamp");
  const session = await launch({
    home,
    binary: WRAPPER,
    extraEnv: { PIGMORA_BENCH_STAMP: stampFile, PIGMORA_BENCH_APP: app },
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

export async function measureStart(home, app) {
  const { session, driver, driverPid, execMs } = await start(home, app);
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
    return { session, driver, driverPid, figures, memory, settled, late: state.late, statSkew };
  } catch (err) {
    await session.stop();
    throw err;
  }
}


// ---------------------------------------------------------------------------
// Driving the app as a designer does: real keys and clicks through the X
// server, none of the test driver's scripts.

/** Every screen but the dashboard, with its Ctrl shortcut. */
export const SCREENS = [
  ["2", "generator"], ["b", "bulk"], ["3", "palettes"], ["4", "gradient"], ["5", "brand"], ["6", "picker"],
  ["7", "accessibility"], ["8", "projects"], ["9", "history"], ["0", "export"], ["s", "security"], [",", "settings"],
];

/** The centre of the projects screen's New Project button, in the page. */
export const NEW_PROJECT_BUTTON_AT = `(() => {
  const box = [...document.querySelectorAll("[data-module=projects] button")].find((b) => b.textContent.includes("New Project")).getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
})()`;

/** Keys (xdotool's names; a module shortcut as "ctrl+" and its character) and clicks to the focused main window. */
export async function appInput(display) {
  const env = { ...process.env, DISPLAY: display };
  const xdotool = (...args) => execFileSync("xdotool", args, { env, stdio: ["ignore", "pipe", "ignore"] });
  const window = await mainWindowId(display);
  xdotool("windowfocus", "--sync", window);
  return {
    key: (key) => xdotool("key", "--clearmodifiers", key.replace(/^ctrl\+,$/, "ctrl+comma")),
    // The page fills the window.
    click: ({ x, y }) => xdotool("mousemove", "--window", window, String(Math.round(x)), String(Math.round(y)), "click", "1"),
  };
}

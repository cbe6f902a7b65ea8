// What the page still holds after shuffles, screen switches and dialogs, in
// the bench's own build of the app (PIGMORA_BENCH_INSPECTOR, built here into
// build/bench-inspector), which answers WebKit's inspector on a loopback
// address. No test driver is attached: WebKit's automation keeps alive what
// the page lets go of while its scripts run. The app is driven as a designer
// drives it, with real keys and clicks through xdotool; the inspector only
// looks. After each stretch a full collection, then how many of the screen
// roots or dialogs let go of are still reachable, with the retaining path of
// one from a heap snapshot, and USS of the process tree after the collection,
// for the stretch run twice. Beside it, the same app idling as long between
// two collections. Figures only, never pass or fail.
//
//   node bench/leaks.bench.mjs [shuffle] [screens] [dialogs]
//
// BENCH_SHUFFLES  generator shuffles per stretch (default 1000)
// BENCH_SWITCHES  switches from each screen to the dashboard and back per stretch (default 10)
// BENCH_DIALOG_OPENS opens and closes of each dialog per stretch (default 20)
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { ROOT, appEnv, endProcess, ensureDisplay, freePort, makeHome, removeHome, sleep, waitFor, withTimeout } from "../e2e/harness.mjs";
import { NEW_PROJECT_BUTTON_AT, SCREENS, appInput, memoryOf } from "./app-driver.mjs";

// Node 20 has its WebSocket behind a flag.
if (typeof WebSocket === "undefined") {
  const again = spawnSync(process.execPath, ["--experimental-websocket", "--no-warnings", ...process.argv.slice(1)], { stdio: "inherit" });
  process.exit(again.status ?? 1);
}

const SECTIONS = new Set(process.argv.slice(2).length ? process.argv.slice(2) : ["shuffle", "screens", "dialogs"]);
const SHUFFLES = Math.max(1, Number(process.env.BENCH_SHUFFLES ?? 1000));
const SWITCHES = Math.max(1, Number(process.env.BENCH_SWITCHES ?? 10));
const DIALOG_OPENS = Math.max(1, Number(process.env.BENCH_DIALOG_OPENS ?? 20));
const BUILD = join(ROOT, "build/bench-inspector");
const APP = join(BUILD, "pigmora");

function buildApp() {
  const run = (...args) => execFileSync("cmake", args, { cwd: ROOT, stdio: ["ignore", "inherit", "inherit"] });
  if (!existsSync(join(BUILD, "build.ninja"))) {
    run("-S", ".", "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DPIGMORA_BENCH_INSPECTOR=ON");
  }
  run("--build", BUILD, "--target", "pigmora");
}

const step = (what) => process.stderr.write(`leaks bench:   ${what}\n`);

// ---------------------------------------------------------------------------
// The app and its inspector.

class Inspector {
  #socket;
  #target = null;
  #next = 1;
  #waiting = new Map();

  static async connect(port) {
    // The inspector's own page lists the targets with their socket paths.
    const path = await waitFor(
      async () => {
        const page = await (await fetch(`http://127.0.0.1:${port}/`)).text();
        return page.includes("pigmo://localhost/index.html") ? /\/socket\/\d+\/\d+\/WebPage/.exec(page)?.[0] : null;
      },
      { timeout: 60000, what: "the app's page in the inspector's list" },
    );
    const inspector = new Inspector();
    await inspector.#open(`ws://127.0.0.1:${port}${path}`);
    return inspector;
  }

  async #open(url) {
    this.#socket = new WebSocket(url);
    this.#socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.method === "Target.targetCreated") this.#target ??= message.params.targetInfo.targetId;
      if (message.method !== "Target.dispatchMessageFromTarget") return;
      const inner = JSON.parse(message.params.message);
      this.#waiting.get(inner.id)?.(inner);
      this.#waiting.delete(inner.id);
    };
    await new Promise((resolve, reject) => {
      this.#socket.onopen = resolve;
      this.#socket.onerror = () => reject(new Error(`cannot reach the inspector at ${url}`));
    });
    await waitFor(() => this.#target !== null, { timeout: 30000, what: "the page's inspector target" });
  }

  send(method, params = {}) {
    const id = this.#next++;
    const answer = new Promise((resolve) => this.#waiting.set(id, resolve));
    const message = JSON.stringify({ id, method, params });
    this.#socket.send(JSON.stringify({ id: this.#next++, method: "Target.sendMessageToTarget", params: { targetId: this.#target, message } }));
    return answer.then((inner) => {
      if (inner.error) throw new Error(`${method}: ${inner.error.message}`);
      return inner.result;
    });
  }

  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", { expression, returnByValue: true });
    if (result.wasThrown) throw new Error(`${expression.slice(0, 80)}: ${result.result?.description}`);
    return result.result?.value;
  }

  // A full collection, twice: what the first finalises the second frees.
  async collect() {
    await this.send("Heap.gc");
    await sleep(500);
    await this.send("Heap.gc");
    await sleep(1500);
  }

  close() {
    this.#socket.close();
  }
}

async function startApp(display) {
  const home = makeHome();
  const port = await freePort();
  const env = { ...appEnv(home, display), WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` };
  const proc = spawn(APP, [], { env, stdio: "ignore" });
  const inspector = await Inspector.connect(port);
  await waitFor(() => inspector.evaluate(`document.querySelector("[data-module=dashboard]") !== null`), {
    timeout: 60000,
    what: "the dashboard",
  });
  const input = await appInput(display);
  await sleep(1000);
  const app = {
    ...input,
    inspector,
    uss: () => memoryOf(home.home, -1).uss / 1024,
    async until(expression, what) {
      await waitFor(() => inspector.evaluate(expression), { timeout: 30000, interval: 20, what });
    },
    async stop() {
      inspector.close();
      await withTimeout(endProcess(proc), 15000, () => proc.kill("SIGKILL"));
      removeHome(home);
    },
  };
  return app;
}

// ---------------------------------------------------------------------------
// Marking what the page lets go of, and finding what still holds it.

// A WeakRef to the element, and a property whose value's class names it in
// a heap snapshot.
const mark = (css) => `(() => {
  const el = document.querySelector(${JSON.stringify(css)});
  if (!el) return false;
  class LeakBenchMark {}
  el.__leakBenchMark = new LeakBenchMark();
  (window.__leakBench ??= []).push(new WeakRef(el));
  return true;
})()`;
const HELD = `(() => {
  const held = (window.__leakBench ?? []).filter((r) => r.deref() && !r.deref().isConnected).length;
  window.__leakBench = [];
  return held;
})()`;

// The shortest path from the snapshot's root to one marked element that is
// no longer in the page, edge by edge.
function retainingPath(snapshot) {
  const fields = 4;
  const className = new Map();
  for (let i = 0; i < snapshot.nodes.length; i += fields) className.set(snapshot.nodes[i], snapshot.nodeClassNames[snapshot.nodes[i + 2]]);
  const edgesFrom = new Map();
  const marked = [];
  for (let i = 0; i < snapshot.edges.length; i += 4) {
    const [from, to, type, data] = snapshot.edges.slice(i, i + 4);
    if (!edgesFrom.has(from)) edgesFrom.set(from, []);
    edgesFrom.get(from).push([to, type, data]);
    if (snapshot.edgeTypes[type] === "Property" && snapshot.edgeNames[data] === "__leakBenchMark") marked.push(from);
  }
  const label = (type, data) => {
    const kind = snapshot.edgeTypes[type];
    return kind === "Index" ? `[${data}]` : kind === "Internal" ? "(internal)" : `${kind === "Variable" ? "var " : "."}${snapshot.edgeNames[data]}`;
  };
  const parent = new Map([[0, null]]);
  const queue = [0];
  while (queue.length) {
    const node = queue.shift();
    for (const [to, type, data] of edgesFrom.get(node) ?? []) {
      if (parent.has(to)) continue;
      parent.set(to, [node, type, data]);
      queue.push(to);
    }
  }
  const held = marked.find((node) => parent.has(node));
  if (held === undefined) return null;
  const path = [];
  for (let node = held; node !== 0; ) {
    const [from, type, data] = parent.get(node);
    path.unshift(`${className.get(from)} ${label(type, data)} → ${className.get(node)}`);
    node = from;
  }
  return path;
}

// After a stretch: a full collection, the marked elements still reachable,
// and when there are any the path that holds one.
async function stillHeld(app, rows, label) {
  await app.inspector.collect();
  const held = await app.inspector.evaluate(HELD);
  rows[`  ${label}: let go of but still reachable after a full collection`] = held;
  if (held > 0) {
    const { snapshotData } = await app.inspector.send("Heap.snapshot");
    const path = retainingPath(JSON.parse(snapshotData));
    if (path) process.stderr.write(`leaks bench: ${label}, what holds one:\n${path.map((edge) => `    ${edge}\n`).join("")}`);
  }
}

// The app idling as long as a stretch took, between two collections: its own
// drift, the baseline each stretch's figure stands beside.
async function idleDrift(app, ms) {
  await app.inspector.collect();
  const before = app.uss();
  await sleep(ms);
  await app.inspector.collect();
  return app.uss() - before;
}

// The actions twice over, each time between two full collections: the first
// stretch also fills the engine's caches and code, the second shows whether
// memory still grows once they are full. Then the app idling as long.
async function stretch(app, rows, label, times, act) {
  const grown = [];
  let took = 0;
  for (let round = 0; round < 2; round++) {
    await app.inspector.collect();
    const before = app.uss();
    const started = Date.now();
    for (let i = 0; i < times; i++) await act(round * times + i);
    took = Date.now() - started;
    await app.inspector.collect();
    grown.push(app.uss() - before);
  }
  rows[`${label}: USS growth after a full collection (MiB)`] = [...grown, await idleDrift(app, took)];
}

// ---------------------------------------------------------------------------
// The stretches.

const NOT_IN_TEXT = `!["INPUT", "TEXTAREA", "SELECT"].includes(document.activeElement?.tagName)`;
const screenShown = (module) =>
  `document.querySelectorAll("[data-module]").length === 1 && document.querySelector("[data-module=${module}]") !== null && ${NOT_IN_TEXT}`;

async function openScreen(app, key, module) {
  app.key(`ctrl+${key}`);
  await app.until(screenShown(module), `the ${module} screen`);
}

async function shuffleSection(app) {
  const rows = {};
  await openScreen(app, "2", "generator");
  await sleep(1000);
  const count = `performance.getEntriesByName("generator:shuffle:painted", "mark").length`;
  const first = await app.inspector.evaluate(count);
  await stretch(app, rows, `shuffle ×${SHUFFLES}`, SHUFFLES, async (i) => {
    app.key("space");
    await app.until(`${count} >= ${first + i + 1}`, `shuffle ${i + 1} painted`);
  });
  rows["  elements in the page after the shuffles"] = await app.inspector.evaluate(`document.querySelectorAll("*").length`);
  await openScreen(app, "1", "dashboard");
  return rows;
}

async function screensSection(app) {
  const rows = {};
  // Each screen once first: its code loaded.
  for (const [key, module] of SCREENS) await openScreen(app, key, module);
  await openScreen(app, "1", "dashboard");
  for (const [key, module] of SCREENS) {
    step(`switching to ${module} and back`);
    await stretch(app, rows, `screens: ${module} ↔ dashboard ×${SWITCHES}`, SWITCHES, async () => {
      await openScreen(app, key, module);
      await sleep(400);
      await app.inspector.evaluate(mark(`[data-module=${module}]`));
      await openScreen(app, "1", "dashboard");
      await sleep(400);
    });
    await stillHeld(app, rows, `${module} screen roots`);
  }
  return rows;
}

const dialogShown = (shown) => `(document.querySelector("[role=dialog]") !== null) === ${shown}`;
const DIALOGS = [
  { name: "command palette", screen: ["1", "dashboard"], open: (app) => app.key("ctrl+k") },
  {
    name: "new project",
    screen: ["8", "projects"],
    open: async (app) => app.click(await app.inspector.evaluate(NEW_PROJECT_BUTTON_AT)),
  },
];

async function dialogsSection(app) {
  const rows = {};
  for (const dialog of DIALOGS) {
    step(`opening and closing the ${dialog.name}`);
    await openScreen(app, ...dialog.screen);
    await stretch(app, rows, `dialogs: ${dialog.name} ×${DIALOG_OPENS}`, DIALOG_OPENS, async () => {
      await dialog.open(app);
      await app.until(dialogShown(true), `the ${dialog.name} open`);
      await sleep(400);
      await app.inspector.evaluate(mark("[role=dialog]"));
      app.key("Escape");
      await app.until(dialogShown(false), `the ${dialog.name} closed`);
      await sleep(400);
    });
    await stillHeld(app, rows, `closed ${dialog.name} dialogs`);
  }
  return rows;
}

// ---------------------------------------------------------------------------

buildApp();
const display = await ensureDisplay();
const rows = {};
for (const [name, section] of [["shuffle", shuffleSection], ["screens", screensSection], ["dialogs", dialogsSection]]) {
  if (!SECTIONS.has(name)) continue;
  const app = await startApp(display);
  try {
    step(name);
    Object.assign(rows, await section(app));
  } finally {
    await app.stop();
  }
}

const format = (value) => (value === null || value === undefined ? "—" : typeof value === "number" && !Number.isInteger(value) ? value.toFixed(2) : String(value));
const width = Math.max(...Object.keys(rows).map((label) => label.length));
console.log(`What the page still holds: ${APP} under its inspector, real keys and clicks, full collections.`);
console.log("USS = Private_Clean + Private_Dirty of smaps_rollup, summed over the app, WebKitWebProcess and WebKitNetworkProcess.");
console.log("Each stretch runs twice (first, second), each between two full collections; idle is the app idling as long.");
console.log(`${"".padEnd(width)}  ${["first", "second", "idle"].map((h) => h.padStart(8)).join("  ")}`);
for (const [label, value] of Object.entries(rows)) {
  const cells = Array.isArray(value) ? value : [value, null, null];
  console.log(`${label.padEnd(width)}  ${cells.map((c) => format(c).padStart(8)).join("  ")}`);
}

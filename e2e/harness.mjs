// Runs the real build/pigmora under Xvfb through WebKitWebDriver, with an
// isolated HOME, XDG folders and D-Bus address, so tests never touch the
// user's data and leave no daemon behind.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, existsSync, rmSync, readFileSync, readdirSync, readlinkSync, realpathSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import net from "node:net";
import assert from "node:assert/strict";
import { isDeepStrictEqual } from "node:util";
import { after, beforeEach } from "node:test";
import { Builder, By } from "selenium-webdriver";

export const ROOT = resolve(import.meta.dirname, "..");
export const APP = process.env.PIGMORA_BIN ?? join(ROOT, "build/pigmora");
export const ARTIFACTS = join(ROOT, "build/e2e-artifacts");
mkdirSync(ARTIFACTS, { recursive: true });

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `promise`, or what `onTimeout` answers (or throws) once `ms` have passed
// first. The timer goes as soon as the race is decided: a pending one would
// hold the test process open for its whole length after the last test.
export async function withTimeout(promise, ms, onTimeout) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => {
      try {
        resolve(onTimeout());
      } catch (error) {
        reject(error);
      }
    }, ms);
  });
  try {
    return await Promise.race([promise, limit]);
  } finally {
    clearTimeout(timer);
  }
}

// A child that has ended: by its own exit (exitCode) or by a signal
// (signalCode, with exitCode left null).
export const hasEnded = (proc) => proc.exitCode !== null || proc.signalCode !== null;

// Sends `signal` to a child and resolves once it has ended; at once when it
// already has, so a second stop does not wait for an exit that came before.
export async function endProcess(proc, signal = "SIGTERM") {
  if (hasEnded(proc)) return;
  const ended = new Promise((r) => proc.once("exit", r));
  proc.kill(signal);
  await ended;
}

// True when something takes a connection on 127.0.0.1:`port`.
export function listensOnLoopback(port) {
  return new Promise((r) => {
    const s = net.connect(port, "127.0.0.1", () => (s.end(), r(true)));
    s.on("error", () => r(false));
  });
}

export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const srv = net.createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolvePort(port));
    });
    srv.on("error", reject);
  });
}

// Waits are generous: a busy machine may take many seconds for what a quiet
// one does at once. The error says what was awaited, and the last failure seen.
export const WAIT = 60000;
async function waitFor(check, { timeout = WAIT, interval = 50, what = "condition" } = {}) {
  const started = Date.now();
  let lastError = null;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() - started > timeout) {
      const why = lastError ? ` (last error: ${String(lastError.message ?? lastError).split("\n")[0]})` : "";
      throw new Error(`timed out after ${Math.round((Date.now() - started) / 1000)} s waiting for ${what}${why}`);
    }
    await sleep(interval);
  }
}
export { waitFor };

// One X server per test process.
let xvfb = null;
export async function ensureDisplay() {
  if (xvfb) return xvfb.display;
  // The server picks a free display itself and says which (-displayfd), so
  // test files started side by side never share one.
  const proc = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let said = "";
  proc.stdout.on("data", (chunk) => (said += chunk));
  let display;
  try {
    display = await waitFor(() => (/^\d+\n/.test(said) ? `:${said.trim()}` : null), { what: "Xvfb to name its display" });
  } catch (err) {
    proc.kill();
    throw err;
  }
  proc.stdout.destroy();
  xvfb = { proc, display };
  // The server must not keep the test process alive; it goes with it.
  proc.unref();
  process.on("exit", () => proc.kill());
  return display;
}

// A fresh home: HOME, XDG folders, Documents and Downloads.
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "pigmora-home-"));
  const dirs = {
    home,
    data: join(home, ".local/share"),
    config: join(home, ".config"),
    cache: join(home, ".cache"),
    state: join(home, ".local/state"),
    runtime: join(home, ".runtime"),
    documents: join(home, "Documents"),
    downloads: join(home, "Downloads"),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  return dirs;
}

export function appEnv(home, display) {
  const env = {
    PATH: process.env.PATH,
    LANG: "en_US.UTF-8",
    HOME: home.home,
    XDG_DATA_HOME: home.data,
    XDG_CONFIG_HOME: home.config,
    XDG_CACHE_HOME: home.cache,
    XDG_STATE_HOME: home.state,
    XDG_RUNTIME_DIR: home.runtime,
    XDG_DOWNLOAD_DIR: home.downloads,
    XDG_DOCUMENTS_DIR: home.documents,
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent",
    NO_AT_BRIDGE: "1",
    GSETTINGS_BACKEND: "memory",
    GTK_A11Y: "none",
  };
  return env;
}

// A top-level window on a display, by its exact title.
export async function windowIdByTitle(display, title, what = `the window "${title}"`) {
  return waitFor(
    () => {
      const tree = execFileSync("xwininfo", ["-root", "-tree"], { env: { ...process.env, DISPLAY: display } }).toString();
      const line = tree.split("\n").find((l) => l.includes(`"${title}"`));
      return line ? line.trim().split(/\s+/)[0] : null;
    },
    { what },
  );
}

// The studio's main window on a display, by its title.
export function mainWindowId(display) {
  return windowIdByTitle(display, "Pigmora — Quorvel Tech LTD", "the main window");
}

// The running app behind one WebDriver session.
export class AppSession {
  constructor({ home, display, driverProc, port, driver }) {
    Object.assign(this, { home, display, driverProc, port, driver });
  }

  // The app's own process (other apps on the machine are not ours).
  async pid() {
    const pid = appPid(this.home);
    return pid === null ? [] : [pid];
  }

  // True while the app runs, its session answers and no native dialog or
  // script dialog is left over from an earlier step.
  async alive() {
    const pid = appPid(this.home);
    if (pid === null || hasEnded(this.driverProc)) return false;
    try {
      const ok = await withTimeout(this.driver.executeScript("return 1"), WAIT, () => false);
      if (ok !== 1) return false;
    } catch {
      return false; // no session, or an alert in the way
    }
    // A window that was not there once the app was ready is a dialog left open.
    return !this.readyWindows || appWindowsOf(this.display, pid).every((w) => this.readyWindows.has(w));
  }

  // Notes the windows of the ready app (the main window and GTK's helpers).
  noteReadyWindows() {
    const pid = appPid(this.home);
    if (pid !== null) this.readyWindows = new Set(appWindowsOf(this.display, pid));
  }

  async windowId() {
    return mainWindowId(this.display);
  }

  // From the X server: WebDriver's own screenshot waits for a repaint that a
  // still page never makes.
  async screenshot(name) {
    return windowScreenshot(this, name);
  }

  // Runs async page code; `body` gets `done` as its last argument.
  async invoke(cmd, args, options) {
    return this.driver.executeAsyncScript(
      `const [cmd, args, options, done] = arguments;
       window.hostBridge.invoke(cmd, args, options)
         .then((v) => done({ ok: v instanceof Uint8Array ? Array.from(v) : v }))
         .catch((e) => done({ error: String(e && e.message !== undefined ? e.message : e) }));`,
      cmd,
      args ?? {},
      options ?? {},
    );
  }

  // Closes the window as the user would (the page writes what is pending),
  // then ends the session. Ending the session alone lets the driver kill the
  // app mid-close.
  async quit() {
    try {
      if (appPid(this.home) !== null) await closeWindow(this);
    } catch {
      // already closing or gone
    }
    try {
      // A driver left without its browser may never answer.
      await withTimeout(this.driver.quit(), 30000, () => {});
    } catch {
      // the session ends with the app
    }
  }

  async stop() {
    await this.quit();
    await endProcess(this.driverProc);
    // WebKit's helper processes linger a moment after the UI process; what
    // is still there after a generous wait is ended, so nothing outlives the test.
    await waitFor(() => !isRunning(this.home.home), { what: "app processes to end" }).catch(() => killProcesses(this.home.home));
    sessions.delete(this);
  }
}

// Ids of the visible windows on a display that xdotool's search finds by
// `criteria` (a name pattern, a process).
function searchWindows(display, ...criteria) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", ...criteria], {
      env: { ...process.env, DISPLAY: display },
      stdio: ["ignore", "pipe", "ignore"],
    })
      .toString()
      .trim()
      .split("\n")
      .filter(Boolean);
  } catch {
    return []; // xdotool answers 1 when it finds nothing, or a window went while it looked
  }
}

// Visible top-level windows of one process on a display.
const appWindowsOf = (display, pid) => searchWindows(display, "--pid", String(pid), "--name", "");

// Sessions not yet stopped: ended with their processes when the test process
// goes, however it goes (a failed hook, a timeout, a signal).
const sessions = new Set();
function endAll() {
  for (const s of sessions) {
    try {
      s.driverProc.kill("SIGKILL");
    } catch {
      // already gone
    }
    killProcesses(s.home.home);
  }
  sessions.clear();
}
process.on("exit", endAll);
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    endAll();
    process.exit(130);
  });
}

// The processes (the app and WebKit's helpers) running with this HOME: a
// private temporary folder, so they are this test's own. With `isExe`, only
// those whose executable's path it accepts.
export function processesOf(homeDir, isExe = null) {
  const marker = `HOME=${homeDir}\0`;
  const found = [];
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid) || Number(pid) === process.pid) continue;
    try {
      if (isExe && !isExe(readlinkSync(`/proc/${pid}/exe`))) continue;
      if (/\) Z /.test(readFileSync(`/proc/${pid}/stat`, "latin1"))) continue;
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker)) found.push(Number(pid));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

const isRunning = (homeDir) => processesOf(homeDir).length > 0;

function killProcesses(homeDir) {
  for (const pid of processesOf(homeDir)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
}

// Starts WebKitWebDriver with the isolated environment, then a session that
// launches the app. Automation is on only because the driver started it.
// `binary` and `extraEnv` let the benchmarks start the app through a wrapper.
export async function launch({ home = makeHome(), timeoutMs = 90000, binary = APP, extraEnv = {} } = {}) {
  const display = await ensureDisplay();
  const port = await freePort();
  const env = { ...appEnv(home, display), ...extraEnv };
  const driverProc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driverProc.stderr.on("data", (d) => (driverLog += d));
  await waitFor(() => listensOnLoopback(port), { what: "WebKitWebDriver" });
  const capabilities = {
    browserName: "pigmora",
    "webkitgtk:browserOptions": { binary, args: [] },
  };
  const builder = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities);
  let driver;
  try {
    driver = await withTimeout(builder.build(), timeoutMs, () => {
      throw new Error(`the session did not start within ${timeoutMs / 1000} s: ${driverLog}`);
    });
    await driver.manage().setTimeouts({ script: 60000, pageLoad: 60000, implicit: 0 });
  } catch (error) {
    driverProc.kill("SIGKILL");
    killProcesses(home.home);
    throw error;
  }
  const session = new AppSession({ home, display, driverProc, port, driver });
  sessions.add(session);
  return session;
}

// The app of one test file, on one home: `ensure()` answers the running app
// when it is still alive and free, else ends what is left of it and starts a
// fresh one on the same home (the stored workspace is kept), so that a test
// that lost the app does not take the following ones down. `ready` waits for
// what a test may rely on once the app is up (by default the dashboard).
// With `tidy`, a live app is also brought back to a usable studio: unlocked,
// with no page dialog, popover or command palette left open.
// Call `ensure()` from a `beforeEach` hook and `stop()` from `after`.
export function keepApp({ home = makeHome(), ready = dashboardShown, tidy = false, launchOptions = {} } = {}) {
  let app = null;
  const keeper = {
    home,
    get app() {
      return app;
    },
    async ensure() {
      if (app && (await app.alive()) && (!tidy || (await tidyStudio(app).then(() => true, () => false)))) return app;
      await keeper.restart();
      return app;
    },
    async restart() {
      await app?.stop().catch(() => {});
      app = null;
      const fresh = await launch({ home, ...launchOptions });
      try {
        await ready?.(fresh);
        fresh.noteReadyWindows();
      } catch (error) {
        await fresh.stop().catch(() => {});
        throw error;
      }
      app = fresh;
      return app;
    },
    // Ends the app (as the user closes it), keeping the home.
    async close() {
      await app?.stop().catch(() => {});
      app = null;
    },
    async stop({ keepHome = false } = {}) {
      await keeper.close();
      if (!keepHome) removeHome(home);
    },
  };
  return keeper;
}

// keepApp for a test file, with its hooks: before each test `onApp` gets the
// live app; after the last one the app and its home go.
export function appPerTest(options, onApp) {
  const keeper = keepApp(options);
  beforeEach(async () => onApp(await keeper.ensure()));
  after(() => keeper.stop());
  return keeper;
}

// A new folder in the test home (for exports, pictures, ...).
export function folderIn(home, name) {
  const dir = join(home.home, name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

// Unlocks a locked studio and closes what a failed test left open.
async function tidyStudio(session) {
  const open = () =>
    session.driver.executeScript(
      `return document.querySelectorAll("[data-slot=lock-screen], [role=dialog], [role=listbox], [data-command-palette], [data-radix-popper-content-wrapper]").length`,
    );
  await waitFor(
    async () => {
      if ((await open()) === 0) return true;
      const unlock = await session.driver.findElements(By.css("[data-slot=lock-screen] button"));
      if (unlock.length) await unlock[0].click();
      else await session.driver.actions().sendKeys(Key.ESCAPE).perform();
      await sleep(300);
      return (await open()) === 0;
    },
    { what: "a tidy studio", timeout: 15000, interval: 200 },
  );
}

// The studio is open on its dashboard, with the stored workspace in it (the
// studio comes once the load is done; its figures are checked too).
export async function dashboardShown(session) {
  await waitFor(
    () => session.driver.executeScript("return !!document.querySelector('[data-module=dashboard]')"),
    { what: "the dashboard" },
  );
  let stored = null;
  try {
    stored = await storedWorkspace(session);
  } catch {
    return; // a damaged workspace is set aside, not loaded
  }
  if (stored === null) return;
  const expected = { Palettes: stored.palettes.length, Gradients: stored.gradients.length, Projects: stored.projects.length, theme: stored.theme };
  await waitFor(
    async () => {
      const shown = await session.driver.executeScript(`const root = document.documentElement.classList;
        const o = { theme: root.contains(arguments[0]) ? arguments[0] : root.value };
        for (const card of document.querySelectorAll("[data-stat]")) o[card.dataset.stat] = Number(card.querySelector("[data-slot=stat-value]")?.textContent);
        return o;`, expected.theme);
      return Object.entries(expected).every(([k, v]) => shown[k] === v);
    },
    { what: "the stored workspace in the studio" },
  );
}

export function removeHome(home) {
  rmSync(home.home, { recursive: true, force: true });
}

// Finds the visible dialog titled exactly `title`: its window id, and a
// function that runs xdotool with that window focused.
async function focusDialog(session, title, timeout) {
  const id = await waitFor(() => visibleWindows(session, title)[0], { timeout, what: `the dialog "${title}"` });
  // The chooser drops keys that arrive before its entry has focus.
  await sleep(300);
  const env = { ...process.env, DISPLAY: session.display };
  return { id, xdotool: (...args) => execFileSync("xdotool", ["windowfocus", "--sync", id, ...args], { env }) };
}

// Runs one command palette entry with a real click (Ctrl+K, then the item).
// A busy page can miss the first Ctrl+K: it is pressed again while no
// palette has opened.
export async function runPaletteCommand(session, id) {
  const count = (css) => session.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);
  // A palette closed a moment ago may still be fading out.
  await waitFor(async () => (await count("[data-command-palette]")) === 0, { what: "the palette to close" });
  let pressedAt = 0;
  const item = await waitFor(
    async () => {
      const found = (await session.driver.findElements(By.css(`[data-command-palette][data-state=open] [data-command-id=${id}]`)))[0];
      if (found) return found;
      if (Date.now() - pressedAt > 5000 && (await count("[data-command-palette]")) === 0) {
        pressedAt = Date.now();
        await pressCtrl(session, "k");
      }
      return null;
    },
    { what: `the command ${id} in the command palette`, interval: 100 },
  );
  await item.click();
}

// True while a visible window titled exactly `title` is on the app's display.
export const dialogShown = (session, title) => visibleWindows(session, title).length > 0;

// Answers a file dialog like `answerFileDialog`, and answers it again while
// it stays open (a chooser on a busy machine can miss typed keys). Not for a
// save that asks before replacing a file: that question keeps the chooser up.
// `give` answers it once (`saveIntoFolder` keeps the proposed name).
export async function answerFileDialogSurely(session, title, path, { attempts = 3, give = answerFileDialog } = {}) {
  for (let attempt = 1; ; attempt++) {
    try {
      await give(session, title, path, attempt === 1 ? {} : { timeout: 2000 });
    } catch (error) {
      if (attempt === 1) throw error;
      // it closed meanwhile
    }
    try {
      await waitFor(() => !dialogShown(session, title), { what: `the dialog "${title}" to close`, timeout: 5000 });
      return;
    } catch (error) {
      if (attempt === attempts) throw error;
    }
  }
}

// The chooser looks up the typed folder while one types; a Return before it
// has only moves to that folder and leaves the dialog open.
const LOOKUP_PAUSE = 1000;

// Answers the app's real file dialog (the in-process GTK chooser) with
// xdotool: `path` is typed as the file's location and confirmed; `null`
// cancels with Escape. Start the dialog command first without awaiting it.
export async function answerFileDialog(session, title, path, { timeout = WAIT } = {}) {
  const { id, xdotool } = await focusDialog(session, title, timeout);
  if (path === null) {
    xdotool("key", "Escape");
  } else {
    // ctrl+l shows the location entry in an open dialog; `type` takes the
    // rest of its command line as text, so Return goes separately.
    xdotool("key", "ctrl+l", "sleep", "0.2", "key", "ctrl+a", "type", "--delay", "2", path);
    await sleep(LOOKUP_PAUSE);
    xdotool("key", "Return");
  }
  return id;
}

// Sends raw bytes as the payload of a host command, the way the page's file
// bindings do; `bytes` is a Buffer or Uint8Array, carried to the page as Base64.
export async function invokeBytes(session, cmd, bytes, options) {
  return session.driver.executeAsyncScript(
    `const [cmd, b64, options, done] = arguments;
     const raw = atob(b64);
     const bytes = new Uint8Array(raw.length);
     for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
     window.hostBridge.invoke(cmd, bytes, options)
       .then((v) => done({ ok: v instanceof Uint8Array ? Array.from(v) : v }))
       .catch((e) => done({ error: String(e && e.message !== undefined ? e.message : e) }));`,
    cmd,
    Buffer.from(bytes).toString("base64"),
    options ?? {},
  );
}

// --- Process, storage and keyboard helpers shared by the store and shell tests.
import { Key } from "selenium-webdriver";

// The app process of one home: the one whose HOME is that folder and whose
// executable is the app (WebKit's helpers share the HOME, not the executable).
export function appPid(home) {
  const exe = realpathSync(APP);
  return processesOf(home.home, (path) => path === exe)[0] ?? null;
}

export async function waitForExit(pid, { timeout = WAIT } = {}) {
  await waitFor(
    () => {
      try {
        // A zombie has ended too: its state is "Z".
        return /\) Z /.test(readFileSync(`/proc/${pid}/stat`, "latin1"));
      } catch {
        return true;
      }
    },
    { timeout, what: `process ${pid} to end` },
  );
}

// Every local-storage item of the page, as one plain object.
export async function storageItems(session) {
  return session.driver.executeScript(
    "const o = {}; for (let i = 0; i < localStorage.length; i++) { const k = localStorage.key(i); o[k] = localStorage.getItem(k); } return o;",
  );
}

// Ctrl plus one key, sent as the user types it (to the focused element).
export async function pressCtrl(session, key, { shift = false } = {}) {
  let actions = session.driver.actions().keyDown(Key.CONTROL);
  if (shift) actions = actions.keyDown(Key.SHIFT);
  actions = actions.sendKeys(key);
  if (shift) actions = actions.keyUp(Key.SHIFT);
  await actions.keyUp(Key.CONTROL).perform();
}

// Closes the main window the way a window manager does when the user clicks
// its close button: a WM_DELETE_WINDOW message to the window (there is no
// window manager under Xvfb, so the test speaks the X protocol itself).
// `quit()` ends the WebDriver session instead, and the driver then kills the
// app without waiting for its orderly close. `before` runs right before the
// message goes out (to make a last change). Resolves once the app has exited,
// with the time (Date.now()) at which the server took the message.
export async function closeWindow(session, { before, timeout = WAIT } = {}) {
  const pid = appPid(session.home);
  const id = Number.parseInt(await session.windowId(), 16);
  await before?.();
  await sendDeleteWindow(session.display, id);
  const sentAt = Date.now();
  if (pid !== null) await waitForExit(pid, { timeout });
  return sentAt;
}

async function sendDeleteWindow(display, window) {
  const socket = net.connect(`/tmp/.X11-unix/X${display.replace(/^:/, "").split(".")[0]}`);
  let pending = Buffer.alloc(0);
  let wanted = null;
  socket.on("data", (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    wanted?.();
  });
  const read = (n) =>
    new Promise((resolveRead, reject) => {
      const check = () => {
        if (pending.length < n) return;
        wanted = null;
        const out = pending.subarray(0, n);
        pending = pending.subarray(n);
        resolveRead(out);
      };
      socket.once("error", reject);
      wanted = check;
      check();
    });
  await new Promise((r, reject) => (socket.once("connect", r), socket.once("error", reject)));
  try {
    // Set-up: little-endian, protocol 11.0, no authorisation (Xvfb's default).
    socket.write(Buffer.from([0x6c, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0]));
    const head = await read(8);
    await read(head.readUInt16LE(6) * 4);
    if (head[0] !== 1) throw new Error("the X server refused the connection");
    const reply = async () => {
      const r = await read(32);
      if (r[0] === 0) throw new Error(`X error ${r[1]}`);
      await read(r.readUInt32LE(4) * 4);
      return r;
    };
    const internAtom = async (name) => {
      const padded = Math.ceil(name.length / 4) * 4;
      const req = Buffer.alloc(8 + padded);
      req.writeUInt8(16, 0); // InternAtom
      req.writeUInt16LE(2 + padded / 4, 2);
      req.writeUInt16LE(name.length, 4);
      req.write(name, 8, "latin1");
      socket.write(req);
      return (await reply()).readUInt32LE(8);
    };
    const protocols = await internAtom("WM_PROTOCOLS");
    const deleteWindow = await internAtom("WM_DELETE_WINDOW");
    const req = Buffer.alloc(44);
    req.writeUInt8(25, 0); // SendEvent; an empty mask goes to the window's owner
    req.writeUInt16LE(11, 2);
    req.writeUInt32LE(window, 4);
    req.writeUInt8(33, 12); // ClientMessage
    req.writeUInt8(32, 13);
    req.writeUInt32LE(window, 16);
    req.writeUInt32LE(protocols, 20);
    req.writeUInt32LE(deleteWindow, 24);
    socket.write(req);
    // GetInputFocus: its reply means the server has handled the event.
    socket.write(Buffer.from([43, 0, 1, 0]));
    await reply();
  } finally {
    socket.destroy();
  }
}

// A screenshot of the main window as the X server shows it, saved as
// ARTIFACTS/<name>.png. WebDriver's own screenshot waits for the next repaint
// and so never returns on a page where nothing moves (a lock screen after its
// toast has gone, the crash screen); this one does not depend on repaints.
export async function windowScreenshot(session, name) {
  const file = join(ARTIFACTS, `${name}.png`);
  execFileSync("import", ["-window", await session.windowId(), file], {
    env: { ...process.env, DISPLAY: session.display },
    timeout: 60000,
  });
  return file;
}

// Answers a save dialog by typing `folder` in front of the name the page
// proposed, so the file lands in that folder under the proposed name (which
// the test then sees in the saved path). The folder must exist.
export async function saveIntoFolder(session, title, folder, { timeout = WAIT } = {}) {
  const { id, xdotool } = await focusDialog(session, title, timeout);
  // The name entry has the focus with the name's stem selected: Home keeps it.
  xdotool("key", "Home", "type", "--delay", "2", `${folder.replace(/\/+$/, "")}/`);
  await sleep(LOOKUP_PAUSE);
  xdotool("key", "Return");
  return id;
}

// Toasts shown so far are marked, so that `nextToast` sees only newer ones.
// From then on every toast that comes is kept, also once it has gone again:
// on a busy machine a toast can come and go between two looks.
export async function markToasts(session) {
  await session.driver.executeScript(
    `document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.setAttribute("data-e2e-seen", ""));
     window.__e2eToasts = [];
     if (!window.__e2eToastWatch) {
       window.__e2eToastWatch = new MutationObserver((changes) => {
         for (const change of changes)
           for (const node of change.addedNodes) {
             if (!(node instanceof Element)) continue;
             const found = node.matches("[data-sonner-toast]") ? [node] : [...node.querySelectorAll("[data-sonner-toast]")];
             for (const t of found) if (!t.hasAttribute("data-e2e-seen") && !window.__e2eToasts?.includes(t)) window.__e2eToasts?.push(t);
           }
       });
       window.__e2eToastWatch.observe(document.body, { childList: true, subtree: true });
     }`,
  );
}

// The texts of the toasts shown since the last `markToasts`, those still
// shown and those gone.
export async function newToasts(session) {
  return session.driver.executeScript(
    `const shown = [...document.querySelectorAll("[data-sonner-toast]:not([data-e2e-seen])")];
     const all = [...(window.__e2eToasts ?? []).filter((t) => !t.isConnected || !t.hasAttribute("data-e2e-seen")), ...shown];
     return [...new Set(all)].map((t) => t.textContent.trim());`,
  );
}

// Waits for a toast with exactly `text` (or one that matches the pattern `text`)
// among those shown since `markToasts`; answers all of them.
export async function nextToast(session, text, { timeout = WAIT } = {}) {
  let seen = [];
  try {
    await waitFor(
      async () => {
        seen = await newToasts(session);
        return seen.some((t) => (typeof text === "string" ? t === text : text.test(t)));
      },
      { timeout, what: `the toast "${text}"` },
    );
  } catch {
    throw new Error(`expected the toast "${text}", saw ${JSON.stringify(seen)}`);
  }
  return seen;
}

// --- Helpers for the screen tests: the page, the stored workspace, the
// screens' own controls and exports through the real save dialog.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes as cryptoRandomBytes } from "node:crypto";

export const WORKSPACE_KEY = "quorvel-studio-encrypted-v1";
export const AUDIT_KEY = "quorvel-audit-log-v1";

export const js = (session, script, ...args) => session.driver.executeScript(script, ...args);
export const countOf = (session, css) => js(session, `return document.querySelectorAll(${JSON.stringify(css)}).length`);
// The trimmed texts of the elements matching `css`.
export const textsOf = (session, css) =>
  js(session, `return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent.trim())`);

// Counts, from this call on, the changes to the page's style sheets: a <style>
// or style-sheet <link> added or removed anywhere in the document, the text of
// a <style> changed, a rule inserted or deleted. WebKit keeps memory for good
// on every such change, so what repeats (shuffles, dialogs) must make none.
export async function watchStyleSheets(session) {
  await js(session, `
    if (window.__styleSheetWatch) return void (window.__styleSheetWatch.changes = 0);
    const watch = (window.__styleSheetWatch = { changes: 0 });
    const carries = (n) => n.nodeType === 1 && (n.matches("style, link[rel~=stylesheet]") || n.querySelector("style, link[rel~=stylesheet]") !== null);
    new MutationObserver((records) => {
      for (const r of records) {
        const inStyle = r.target.nodeName === "STYLE" || r.target.parentNode?.nodeName === "STYLE";
        if (inStyle || [...r.addedNodes, ...r.removedNodes].some(carries)) watch.changes++;
      }
    }).observe(document, { childList: true, subtree: true, characterData: true });
    for (const name of ["insertRule", "deleteRule", "replace", "replaceSync"]) {
      const original = CSSStyleSheet.prototype[name];
      CSSStyleSheet.prototype[name] = function (...args) {
        watch.changes++;
        return original.apply(this, args);
      };
    }`);
}
export const styleSheetChanges = (session) => js(session, "return window.__styleSheetWatch.changes");

// Opens a module from its sidebar row and waits for `ready` (screens may load
// on first use). A closing dialog or palette can take the first click: the
// click is repeated until the screen shows.
export async function openModule(session, key, ready) {
  let clickedAt = 0;
  await waitFor(
    async () => {
      // The screen left a moment ago stays until the next one has loaded:
      // only the screen of this module counts.
      const shown = await js(session, `return document.querySelector("[data-module]")?.dataset.module ?? null`);
      if (shown === key && (await countOf(session, ready))) return true;
      if (Date.now() - clickedAt > 2000) {
        clickedAt = Date.now();
        await session.driver.findElement(By.css(`button.studio-nav-item[data-module-key="${key}"]`)).click();
      }
      return false;
    },
    { what: `the ${key} screen (${ready})`, interval: 150 },
  );
}

const sessionKeys = new Map();
function workspaceKey(secret, salt, iterations) {
  const id = `${secret}:${salt}:${iterations}`;
  if (!sessionKeys.has(id)) sessionKeys.set(id, pbkdf2Sync(Buffer.from(secret, "utf8"), Buffer.from(salt, "base64"), iterations, 32, "sha256"));
  return sessionKeys.get(id);
}

export const storageSecret = (session) => js(session, "return window.hostBridge.storageSecret");

// The text sealed in a workspace envelope, opened the way the store does
// (PBKDF2-SHA-256 of `secret` and the envelope's salt, AES-256-GCM).
export function openEnvelope(envelope, secret) {
  const key = workspaceKey(secret, envelope.salt, envelope.iterations);
  const sealed = Buffer.from(envelope.ciphertext, "base64");
  const decipher = createDecipheriv("aes-256-gcm", key, Buffer.from(envelope.iv, "base64"));
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]).toString("utf8");
}

// `envelope` with `text` sealed in it under `secret`: a new iv and time, its
// other fields (and their order) kept.
export function sealEnvelope(envelope, secret, text) {
  const key = workspaceKey(secret, envelope.salt, envelope.iterations);
  const iv = cryptoRandomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv);
  const sealed = Buffer.concat([cipher.update(text, "utf8"), cipher.final(), cipher.getAuthTag()]);
  return { ...envelope, iv: iv.toString("base64"), ciphertext: sealed.toString("base64"), createdAt: Date.now() };
}

// The stored workspace, opened with the page's storage secret, or null.
export async function storedWorkspace(session) {
  const text = (await storageItems(session))[WORKSPACE_KEY];
  if (!text) return null;
  return JSON.parse(openEnvelope(JSON.parse(text), await storageSecret(session)));
}

// Waits until the stored workspace passes `check` (saves follow a change by
// a moment) and answers it; the failure shows what was stored last.
export async function waitForStored(session, check, what) {
  let last = null;
  try {
    return await waitFor(async () => {
      last = await storedWorkspace(session);
      return last !== null && check(last) ? last : null;
    }, { what });
  } catch (error) {
    throw new Error(`${error.message}; stored last: ${JSON.stringify(last)?.slice(0, 2000)}`);
  }
}

// Replaces the stored workspace by `change(stored)` and restarts the app on
// it: a fixture made of the app's own records. Needs a stored workspace (any
// change saves one) and no change still on its way to the store.
export async function seedWorkspace(keeper, change) {
  let app = keeper.app;
  const text = (await storageItems(app))[WORKSPACE_KEY];
  assert.ok(text, "a stored workspace to seed from");
  const snapshot = change(await storedWorkspace(app));
  const seeded = JSON.stringify(sealEnvelope(JSON.parse(text), await storageSecret(app), JSON.stringify(snapshot)));
  await js(app, "localStorage.setItem(arguments[0], arguments[1])", WORKSPACE_KEY, seeded);
  app = await keeper.restart();
  return app;
}

// The export centre's import and backup buttons, each true while disabled.
export const backupPanelButtons = (session) =>
  js(session, `return ["import-palette", "create-backup", "restore-backup"].map((id) => document.querySelector("[data-testid=" + id + "]").disabled)`);

// The import and backup panel is free again once its action has ended in any way.
export const backupPanelIdle = (session) =>
  waitFor(async () => (await backupPanelButtons(session)).every((disabled) => !disabled), { what: "the import and backup buttons to be free" });

// Chooses `label` in the Radix select whose trigger matches `trigger`.
export async function chooseOption(session, trigger, label) {
  await waitFor(
    async () => {
      if (!(await countOf(session, "[role=listbox]"))) await session.driver.findElement(By.css(trigger)).click();
      const options = await session.driver.findElements(By.css("[role=listbox] [role=option]"));
      for (const option of options) {
        if ((await option.getText()).trim() === label) {
          await option.click();
          return true;
        }
      }
      return false;
    },
    { what: `the option "${label}" of ${trigger}`, interval: 200 },
  );
  await selectClosed(session);
}

// Waits until an open select has gone: while its list is still in the page
// it keeps pointer events from the rest, and a click there fails as not
// interactable.
export const selectClosed = (session) =>
  waitFor(
    async () => (await countOf(session, "[role=listbox]")) === 0,
    { what: "the select to close" },
  );

// Replaces the text of an input as the user types it (select all, then the keys).
export async function typeInto(session, css, text) {
  const input = await session.driver.findElement(By.css(css));
  await input.click();
  await pressCtrl(session, "a");
  await input.sendKeys(Key.BACK_SPACE);
  if (text !== "") await input.sendKeys(text);
  return input;
}

// Sets a native color input (the popover's system color chooser is not part
// of the page) the way a pick does: its value, then an input event.
export async function pickNativeColor(session, css, hex) {
  await js(
    session,
    `const input = document.querySelector(arguments[0]);
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     set.call(input, arguments[1]);
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    css,
    hex,
  );
}

// Clicks `css` (an export button), answers the save dialog with `path` and
// waits for "Saved to <path>"; answers the file's bytes.
export async function exportThroughDialog(session, css, path, { title = "Save File" } = {}) {
  await markToasts(session);
  await session.driver.findElement(By.css(css)).click();
  await answerFileDialogSurely(session, title, path);
  await nextToast(session, `Saved to ${path}`);
  return readFileSync(path);
}

// Clicks `css` and cancels the save dialog it opens.
export async function cancelExport(session, css, { title = "Save File" } = {}) {
  await markToasts(session);
  await session.driver.findElement(By.css(css)).click();
  await answerFileDialogSurely(session, title, null);
}

// Clicks `css` inside the element `within`, after moving the pointer over
// `within` (its tool buttons show on hover).
export async function hoverClick(session, within, css) {
  await session.driver.actions().move({ origin: within }).perform();
  const button = await within.findElement(By.css(css));
  await waitFor(async () => (await button.click(), true), { what: `a click on ${css}`, timeout: 10000 });
}

// Pastes `text` into the input matching `css`: focus, then the whole text in
// one input event, as a paste from the clipboard arrives.
export async function pasteInto(session, css, text) {
  await js(
    session,
    `const input = document.querySelector(arguments[0]);
     input.focus();
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     set.call(input, arguments[1]);
     input.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertFromPaste", data: arguments[1] }));`,
    css,
    text,
  );
}

// Clicks the element matching `css` as the user does; while an overlay that
// is fading out still takes the click, or the element is being replaced,
// the click is tried again.
export async function clickOn(session, css) {
  await waitFor(
    async () => {
      await (await session.driver.findElement(By.css(css))).click();
      return true;
    },
    { what: `a click on ${css}`, interval: 200 },
  );
}

// Closes an open popover (a color chooser, a select) with Escape and waits
// until it has gone.
export async function closePopover(session) {
  await waitFor(
    async () => {
      if ((await countOf(session, "[data-radix-popper-content-wrapper]")) === 0) return true;
      await session.driver.actions().sendKeys(Key.ESCAPE).perform();
      await sleep(300);
      return (await countOf(session, "[data-radix-popper-content-wrapper]")) === 0;
    },
    { what: "the popover to close", interval: 200 },
  );
}

// --- The engine's script dialogs (alert, confirm, prompt) are native dialogs
// of the app titled with the product's name, so WebDriver does not see them:
// tests record their texts in the page and answer them with xdotool.
export const SCRIPT_DIALOG_TITLE = "Pigmora";

// From now on the page's confirm/alert/prompt texts are kept for `scriptDialogTexts`.
export async function recordScriptDialogs(session) {
  await session.driver.executeScript(`
    if (!window.__e2eDialogs) {
      window.__e2eDialogs = [];
      for (const name of ["alert", "confirm", "prompt"]) {
        const original = window[name].bind(window);
        window[name] = (...args) => (window.__e2eDialogs.push(String(args[0] ?? "")), original(...args));
      }
    }`);
}

// Texts shown since `recordScriptDialogs` (read once the dialog is answered:
// the page waits while one is open).
export async function scriptDialogTexts(session) {
  return session.driver.executeScript("return window.__e2eDialogs ?? []");
}

// Answers the open script dialog: OK (Return) or Cancel (Escape).
export async function answerScriptDialog(session, accept, { timeout = 10000 } = {}) {
  const { id, xdotool } = await focusDialog(session, SCRIPT_DIALOG_TITLE, timeout);
  xdotool("key", accept ? "Return" : "Escape");
  await waitFor(() => !visibleWindows(session, SCRIPT_DIALOG_TITLE).includes(id), { what: "the script dialog to close" });
  return id;
}

// Ids of the app's visible windows titled exactly `title`.
export function visibleWindows(session, title) {
  return searchWindows(session.display, "--name", `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`);
}

// Waits until `get()` answers a value deeply equal to `expected`; else fails
// with the difference to the last answer.
export async function waitForEqual(get, expected, what) {
  let last;
  try {
    await waitFor(async () => isDeepStrictEqual((last = await get()), expected), { what });
  } catch {
    assert.deepEqual(last, expected, what);
  }
}

// Clicks `css` until `shows` is in the page (a dialog it opens, say): a click
// that a busy page lost is given again.
export async function clickUntil(session, css, shows, what = shows) {
  let clickedAt = 0;
  await waitFor(
    async () => {
      if (await countOf(session, shows)) return true;
      if (Date.now() - clickedAt > 3000) {
        clickedAt = Date.now();
        await clickOn(session, css);
      }
      return (await countOf(session, shows)) > 0;
    },
    { what, interval: 200 },
  );
}

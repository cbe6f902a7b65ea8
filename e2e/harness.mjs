// Runs the real build/pigmora under Xvfb through WebKitWebDriver, with an
// isolated HOME, XDG folders and D-Bus address, so tests never touch the
// user's data and leave no daemon behind.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, existsSync, rmSync, readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import net from "node:net";
import { Builder, By } from "selenium-webdriver";

export const ROOT = resolve(import.meta.dirname, "..");
export const APP = process.env.PIGMORA_BIN ?? join(ROOT, "build/pigmora");
export const ARTIFACTS = join(ROOT, "build/e2e-artifacts");
mkdirSync(ARTIFACTS, { recursive: true });

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

async function waitFor(check, { timeout = 10000, interval = 50, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // keep polling
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}
export { waitFor };

// One X server per test process.
let xvfb = null;
export async function ensureDisplay() {
  if (xvfb) return xvfb.display;
  for (let n = 90 + Math.floor(Math.random() * 400); ; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const proc = spawn("Xvfb", [`:${n}`, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"], { stdio: "ignore" });
    const display = `:${n}`;
    try {
      await waitFor(() => existsSync(`/tmp/.X11-unix/X${n}`), { timeout: 5000, what: "Xvfb" });
    } catch (err) {
      proc.kill();
      throw err;
    }
    xvfb = { proc, display };
    // The server must not keep the test process alive; it goes with it.
    proc.unref();
    process.on("exit", () => proc.kill());
    return display;
  }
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

// The running app behind one WebDriver session.
export class AppSession {
  constructor({ home, display, driverProc, port, driver }) {
    Object.assign(this, { home, display, driverProc, port, driver });
  }

  async pid() {
    const out = execFileSync("pgrep", ["-f", "-x", APP]).toString().trim().split("\n").filter(Boolean);
    return out.map(Number);
  }

  async windowId() {
    return waitFor(
      () => {
        const tree = execFileSync("xwininfo", ["-root", "-tree"], { env: { ...process.env, DISPLAY: this.display } }).toString();
        const line = tree.split("\n").find((l) => l.includes('"Pigmora — Quorvel Tech LTD"'));
        return line ? line.trim().split(/\s+/)[0] : null;
      },
      { what: "the main window" },
    );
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
      await this.driver.quit();
    } catch {
      // the session ends with the app
    }
  }

  async stop() {
    await this.quit();
    this.driverProc.kill("SIGTERM");
    await new Promise((r) => (this.driverProc.exitCode !== null ? r() : this.driverProc.once("exit", r)));
    // WebKit's helper processes linger a moment after the UI process.
    await waitFor(() => !isRunning(this.home.home), { timeout: 8000, what: "app processes to end" }).catch(() => {});
  }
}

// Any process (the app or WebKit's helpers) still running with this HOME.
function isRunning(homeDir) {
  const marker = `HOME=${homeDir}\0`;
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker)) return true;
    } catch {
      // gone, or not ours to read
    }
  }
  return false;
}

// Starts WebKitWebDriver with the isolated environment, then a session that
// launches the app. Automation is on only because the driver started it.
// `binary` and `extraEnv` let the benchmarks start the app through a wrapper.
export async function launch({ home = makeHome(), timeoutMs = 20000, binary = APP, extraEnv = {} } = {}) {
  const display = await ensureDisplay();
  const port = await freePort();
  const env = { ...appEnv(home, display), ...extraEnv };
  const driverProc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driverProc.stderr.on("data", (d) => (driverLog += d));
  await waitFor(
    () =>
      new Promise((r) => {
        const s = net.connect(port, "127.0.0.1", () => (s.end(), r(true)));
        s.on("error", () => r(false));
      }),
    { what: "WebKitWebDriver" },
  );
  const capabilities = {
    browserName: "pigmora",
    "webkitgtk:browserOptions": { binary, args: [] },
  };
  const builder = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities);
  const driver = await Promise.race([
    builder.build(),
    sleep(timeoutMs).then(() => {
      throw new Error(`session did not start: ${driverLog}`);
    }),
  ]);
  await driver.manage().setTimeouts({ script: 15000, pageLoad: 15000, implicit: 0 });
  return new AppSession({ home, display, driverProc, port, driver });
}

export function removeHome(home) {
  rmSync(home.home, { recursive: true, force: true });
}

// Finds the visible dialog titled exactly `title`: its window id, and a
// function that runs xdotool with that window focused.
async function focusDialog(session, title, timeout) {
  const env = { ...process.env, DISPLAY: session.display };
  const exact = `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
  const id = await waitFor(
    () => execFileSync("xdotool", ["search", "--onlyvisible", "--name", exact], { env }).toString().trim().split("\n")[0],
    { timeout, what: `the dialog "${title}"` },
  );
  // The chooser drops keys that arrive before its entry has focus.
  await sleep(300);
  return { id, xdotool: (...args) => execFileSync("xdotool", ["windowfocus", "--sync", id, ...args], { env }) };
}

// Runs one command palette entry with a real click (Ctrl+K, then the item).
export async function runPaletteCommand(session, id) {
  const count = (css) => session.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);
  // A palette closed a moment ago may still be fading out.
  await waitFor(async () => (await count("[data-command-palette]")) === 0, { what: "the palette to close" });
  await pressCtrl(session, "k");
  const item = await waitFor(
    async () => (await session.driver.findElements(By.css(`[data-command-palette][data-state=open] [data-command-id=${id}]`)))[0],
    { what: `the command ${id}` },
  );
  await item.click();
}

// Answers the app's real file dialog (the in-process GTK chooser) with
// xdotool: `path` is typed as the file's location and confirmed; `null`
// cancels with Escape. Start the dialog command first without awaiting it.
export async function answerFileDialog(session, title, path, { timeout = 10000 } = {}) {
  const { id, xdotool } = await focusDialog(session, title, timeout);
  if (path === null) {
    xdotool("key", "Escape");
  } else {
    // ctrl+l shows the location entry in an open dialog; `type` takes the
    // rest of its command line as text, so Return goes separately.
    xdotool("key", "ctrl+l", "sleep", "0.2", "key", "ctrl+a", "type", "--delay", "2", path);
    await sleep(200);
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
import { readlinkSync, realpathSync } from "node:fs";
import { Key } from "selenium-webdriver";

// The app process of one home: the one whose HOME is that folder and whose
// executable is the app (WebKit's helpers share the HOME, not the executable).
export function appPid(home) {
  const marker = `HOME=${home.home}\0`;
  const exe = realpathSync(APP);
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== exe) continue;
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker)) return Number(pid);
    } catch {
      // gone, or not ours to read
    }
  }
  return null;
}

export async function waitForExit(pid, { timeout = 10000 } = {}) {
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
export async function closeWindow(session, { before, timeout = 10000 } = {}) {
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
    timeout: 15000,
  });
  return file;
}

// Answers a save dialog by typing `folder` in front of the name the page
// proposed, so the file lands in that folder under the proposed name (which
// the test then sees in the saved path). The folder must exist.
export async function saveIntoFolder(session, title, folder, { timeout = 10000 } = {}) {
  const { id, xdotool } = await focusDialog(session, title, timeout);
  // The name entry has the focus with the name's stem selected: Home keeps it.
  xdotool("key", "Home", "type", "--delay", "2", `${folder.replace(/\/+$/, "")}/`);
  await sleep(200);
  xdotool("key", "Return");
  return id;
}

// Toasts shown so far are marked, so that `nextToast` sees only newer ones.
export async function markToasts(session) {
  await session.driver.executeScript(
    `document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.setAttribute("data-e2e-seen", ""));`,
  );
}

// The texts of the toasts shown since the last `markToasts`.
export async function newToasts(session) {
  return session.driver.executeScript(
    `return [...document.querySelectorAll("[data-sonner-toast]:not([data-e2e-seen])")].map((t) => t.textContent.trim());`,
  );
}

// Waits for a toast with exactly `text` among those shown since `markToasts`;
// answers all of them.
export async function nextToast(session, text, { timeout = 10000 } = {}) {
  let seen = [];
  try {
    await waitFor(
      async () => {
        seen = await newToasts(session);
        return seen.includes(text);
      },
      { timeout, what: `the toast "${text}"` },
    );
  } catch {
    throw new Error(`expected the toast "${text}", saw ${JSON.stringify(seen)}`);
  }
  return seen;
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
  const env = { ...process.env, DISPLAY: session.display };
  const exact = `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", exact], { env }).toString().trim().split("\n").filter(Boolean);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

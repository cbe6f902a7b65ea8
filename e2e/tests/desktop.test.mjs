// The studio among the things a desktop does to it: a second start on the
// same home, a key file that cannot be read, a keyring that comes and goes,
// foreign pages in the window, an inspector address inherited from the
// environment, and a picked file name that is not UTF-8.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import http from "node:http";
import { join } from "node:path";
import { Builder, By } from "selenium-webdriver";
import {
  APP,
  appEnv,
  appPid,
  closeWindow,
  ensureDisplay,
  freePort,
  launch,
  listensOnLoopback,
  makeHome,
  openEnvelope,
  pressCtrl,
  removeHome,
  sealEnvelope,
  sleep,
  storageItems,
  visibleWindows,
  waitFor,
  waitForExit,
  withTimeout,
  WORKSPACE_KEY as WORKSPACE,
  endProcess,
  hasEnded,
} from "../harness.mjs";

const SET_ASIDE = `${WORKSPACE}-unreadable-`;
const APP_ID = "com.quorveltech.pigmora";
const WINDOW_TITLE = "Pigmora — Quorvel Tech LTD";

// Everything started here, stopped in `after` whatever failed.
const homes = [];
const sessions = new Set();
const children = new Set();

after(async () => {
  for (const s of sessions) await s.stop().catch(() => {});
  for (const c of children) if (!hasEnded(c)) c.kill("SIGKILL");
  for (const h of homes) removeHome(h);
});

function newHome() {
  const home = makeHome();
  homes.push(home);
  return home;
}

function spawnOwned(command, args, options) {
  const child = spawn(command, args, options);
  children.add(child);
  child.once("exit", () => children.delete(child));
  return child;
}

async function start(home, extraEnv = {}, binary = APP) {
  const session = await launch({ home, extraEnv, binary, timeoutMs: 40000 });
  sessions.add(session);
  await waitFor(() => count(session, "[data-module=dashboard]"), { what: "the dashboard", timeout: 30000 });
  return session;
}

async function stop(session) {
  await closeWindow(session, { timeout: 30000 }).catch(() => {});
  await session.stop();
  sessions.delete(session);
}

const count = (session, css) =>
  session.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);

async function paletteCount(session) {
  return session.driver.executeScript(
    `const card = document.querySelector("[data-stat=Palettes] [data-slot=stat-value]");
     return card ? Number(card.textContent) : null;`,
  );
}

async function waitForPalettes(session, n) {
  let last = null;
  await waitFor(
    async () => {
      last = await paletteCount(session);
      return last === n;
    },
    { what: `${n} palettes on the dashboard`, timeout: 20000 },
  ).catch(() => assert.equal(last, n, "palettes on the dashboard"));
}

// Saves `n` palettes from the generator, as the user does, then waits for
// the stored workspace to hold them.
async function makePalettes(session, n) {
  const before = await paletteCount(session);
  await pressCtrl(session, "2");
  await waitFor(() => count(session, "[data-module=generator] [data-testid=generator-save]"), { what: "the generator" });
  for (let i = 0; i < n; i++) {
    await session.driver.findElement(By.css("[data-testid=generator-save]")).click();
    await sleep(150);
  }
  await pressCtrl(session, "1");
  await waitForPalettes(session, before + n);
  await waitForStoredPalettes(session, before + n);
}

async function waitForStoredPalettes(session, n) {
  const secrets = await session.driver.executeScript("return window.hostBridge.storageSecrets");
  await waitFor(
    async () => {
      const text = (await storageItems(session))[WORKSPACE];
      if (!text) return false;
      const envelope = JSON.parse(text);
      for (const s of secrets) {
        try {
          return JSON.parse(openEnvelope(envelope, s)).palettes.length === n;
        } catch {
          // another key
        }
      }
      return false;
    },
    { what: `the stored workspace to hold ${n} palettes`, timeout: 20000 },
  );
}

const secretFile = (home) => join(home.data, APP_ID, "storage-secret");

function fileSecrets(home) {
  return readFileSync(secretFile(home), "utf8").split("\n").filter(Boolean);
}

async function setAsideKeys(session) {
  return Object.keys(await storageItems(session)).filter((k) => k.startsWith(SET_ASIDE));
}

// --- A private session bus, and a stand-in keyring on it.

async function startBus(home) {
  const dir = join(home.home, "bus");
  mkdirSync(dir, { recursive: true });
  const socket = join(dir, "socket");
  const config = join(dir, "bus.conf");
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=${socket}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>`,
  );
  spawnOwned("dbus-daemon", [`--config-file=${config}`, "--nofork"], { stdio: "ignore" });
  await waitFor(() => existsSync(socket), { what: "the session bus", timeout: 15000 });
  return `unix:path=${socket}`;
}

async function startKeyring(home, bus) {
  const store = join(home.home, "bus", "keyring.json");
  const proc = spawnOwned("/usr/bin/python3", [join(import.meta.dirname, "../secret-service.py"), store], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "";
  proc.stdout.on("data", (d) => (out += d));
  proc.stderr.on("data", (d) => (out += d));
  await waitFor(() => out.includes("ready") || proc.exitCode !== null, { what: "the stand-in keyring", timeout: 15000 });
  assert.ok(out.includes("ready"), `the stand-in keyring did not start: ${out}`);
  return {
    store,
    secret: () => Object.values(JSON.parse(readFileSync(store, "utf8")))[0]?.secret ?? null,
    stop: async () => {
      await endProcess(proc);
    },
  };
}

// --- Windows on the X server.

// Whether the X server shows the window (the main window's title has a
// character xdotool's name search does not match, so ids come from xwininfo).
function isViewable(display, id) {
  try {
    const info = execFileSync("xwininfo", ["-id", id], { env: { ...process.env, DISPLAY: display } }).toString();
    return /Map State: IsViewable/.test(info);
  } catch {
    return false;
  }
}

function mainWindows(display) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env: { ...process.env, DISPLAY: display } }).toString();
  return tree
    .split("\n")
    .filter((l) => l.includes(`"${WINDOW_TITLE}"`))
    .map((l) => l.trim().split(/\s+/)[0])
    .filter((id) => isViewable(display, id));
}

// A start of the app that is not the test driver's: the way a launcher does it.
function plainStart(home, display, extraEnv = {}) {
  const child = spawnOwned(APP, [], { env: { ...appEnv(home, display), ...extraEnv }, stdio: ["ignore", "pipe", "pipe"] });
  child.output = "";
  child.stdout.on("data", (d) => (child.output += d));
  child.stderr.on("data", (d) => (child.output += d));
  child.ended = new Promise((r) => child.once("exit", (code, signal) => r({ code, signal })));
  return child;
}

// Names and sizes of every file under the app's data folder.
function dataFiles(home) {
  const out = {};
  const walk = (dir) => {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      const p = join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else out[p] = statSync(p).mtimeMs;
    }
  };
  walk(join(home.data, APP_ID));
  return out;
}

// The data folder once the first studio has written what it had pending
// (saves follow a change by a moment, and the engine commits in batches):
// unchanged over three seconds.
async function settledDataFiles(home) {
  let last = JSON.stringify(dataFiles(home));
  let since = Date.now();
  return waitFor(
    () => {
      const now = JSON.stringify(dataFiles(home));
      if (now !== last) [last, since] = [now, Date.now()];
      return Date.now() - since >= 3000 ? JSON.parse(now) : null;
    },
    { what: "the data folder to settle", timeout: 60000, interval: 250 },
  );
}

test("a second start on the same home brings the first window to the front and writes nothing", { timeout: 240000 }, async () => {
  const home = newHome();
  const bus = await startBus(home);
  const first = await start(home, { DBUS_SESSION_BUS_ADDRESS: bus });
  await makePalettes(first, 5);
  const firstPid = appPid(home);
  const files = await settledDataFiles(home);
  const stored = (await storageItems(first))[WORKSPACE];

  const win = await first.windowId();
  assert.ok(isViewable(first.display, win), "the first window is shown");
  // Out of sight, as behind other windows: the second start must bring it back.
  execFileSync("xdotool", ["windowunmap", "--sync", win], { env: { ...process.env, DISPLAY: first.display } });
  assert.equal(isViewable(first.display, win), false);

  const second = plainStart(home, first.display, { DBUS_SESSION_BUS_ADDRESS: bus });
  const end = await withTimeout(second.ended, 45000, () => null);
  assert.deepEqual(end, { code: 0, signal: null }, `the second start ends by itself: ${second.output}`);
  assert.match(second.output, /already running/);
  await waitFor(() => isViewable(first.display, win), { what: "the first window shown again", timeout: 20000 });
  assert.equal(mainWindows(first.display).length, 1, "one studio window");
  assert.equal(appPid(home), firstPid, "the first studio still runs");

  assert.equal((await storageItems(first))[WORKSPACE], stored, "the stored workspace is unchanged");
  assert.deepEqual(dataFiles(home), files, "no file of the data folder was written");
  await stop(first);

  const again = await start(home, { DBUS_SESSION_BUS_ADDRESS: bus });
  await waitForPalettes(again, 5);
  await stop(again);
});

test("with no bus to reach the first, a second start says the studio is already running", { timeout: 180000 }, async () => {
  const home = newHome();
  const first = await start(home);
  await makePalettes(first, 2);
  const files = await settledDataFiles(home);
  const stored = (await storageItems(first))[WORKSPACE];

  const second = plainStart(home, first.display);
  const [dialog] = await waitFor(() => {
    const found = visibleWindows(first, "Pigmora");
    return found.length ? found : null;
  }, { what: "the already-running message", timeout: 30000 });
  await waitFor(() => /already running/.test(second.output), { what: "the message on standard error", timeout: 10000 });
  execFileSync("xdotool", ["windowfocus", "--sync", dialog, "key", "Return"], { env: { ...process.env, DISPLAY: first.display } });
  const end = await withTimeout(second.ended, 30000, () => null);
  assert.deepEqual(end, { code: 0, signal: null }, second.output);

  assert.equal(mainWindows(first.display).length, 1);
  assert.equal((await storageItems(first))[WORKSPACE], stored);
  assert.deepEqual(dataFiles(home), files);
  await stop(first);
});

test("an unreadable key file is left as it is, and once readable again the workspace opens", { timeout: 240000 }, async () => {
  const home = newHome();
  let app = await start(home);
  await makePalettes(app, 3);
  await stop(app);
  const file = secretFile(home);
  const original = readFileSync(file, "utf8");

  // Root reads any file; without these two capabilities it obeys the mode.
  const wrapper = join(home.home, "no-override.sh");
  writeFileSync(
    wrapper,
    `#!/bin/sh\nexec setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search ${APP}\n`,
    { mode: 0o755 },
  );
  chmodSync(file, 0o000);
  app = await start(home, {}, wrapper);
  const notice = await waitFor(
    () => app.driver.executeScript(
      `return [...document.querySelectorAll("[data-sonner-toast]")].map((t) => t.textContent).find((t) => t.includes("could not be opened")) ?? null`,
    ),
    { what: "the notice about the key", timeout: 20000 },
  );
  assert.match(notice, /key file .*storage-secret could not be read: Permission denied/);
  assert.equal(await paletteCount(app), 0);
  const stored = (await storageItems(app))[WORKSPACE];
  // A change would be saved 400 ms later; nothing may be written.
  await app.driver.executeScript(`document.querySelector('button[aria-label="Toggle theme"]').click()`);
  await sleep(2500);
  assert.equal((await storageItems(app))[WORKSPACE], stored, "the workspace is not written");
  assert.deepEqual(await setAsideKeys(app), [], "nothing is set aside");
  await stop(app);
  assert.equal(statSync(file).mode & 0o777, 0, "the file keeps its mode");
  assert.equal(readFileSync(file, "utf8"), original, "the key file is unchanged");

  chmodSync(file, 0o600);
  app = await start(home);
  await waitForPalettes(app, 3);
  assert.deepEqual(await setAsideKeys(app), []);
  await stop(app);
});

test("a key path that is a folder is told, not replaced", { timeout: 120000 }, async () => {
  const home = newHome();
  mkdirSync(secretFile(home), { recursive: true });
  const app = await start(home);
  await waitFor(
    () => app.driver.executeScript(
      `return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes("is a folder"))`,
    ),
    { what: "the notice that the key path is a folder", timeout: 20000 },
  );
  await stop(app);
  assert.ok(statSync(secretFile(home)).isDirectory());
});

test("a keyring up, down, up, down across four starts keeps the whole workspace and piles up no copies", { timeout: 420000 }, async () => {
  const home = newHome();
  const bus = await startBus(home);
  const env = { DBUS_SESSION_BUS_ADDRESS: bus };
  let keyring = await startKeyring(home, bus);

  let app = await start(home, env);
  await makePalettes(app, 2);
  await stop(app);
  const secret = keyring.secret();
  assert.match(secret, /^[0-9a-f]{64}$/);
  assert.equal(fileSecrets(home)[0], secret, "the key file holds the keyring's key too");

  const expected = [2, 3, 4, 5];
  for (let round = 1; round < 4; round++) {
    if (round % 2 === 1) await keyring.stop();
    else keyring = await startKeyring(home, bus);
    app = await start(home, env);
    await waitForPalettes(app, expected[round - 1]);
    assert.deepEqual(await setAsideKeys(app), [], `no set-aside copy at start ${round + 1}`);
    assert.equal(await app.driver.executeScript("return window.hostBridge.storageSecret"), secret);
    await makePalettes(app, 1);
    await stop(app);
  }
  assert.equal(keyring.secret(), secret);
  assert.equal(fileSecrets(home)[0], secret);
});

test("a damaged keyring item is told and left as it is", { timeout: 180000 }, async () => {
  const home = newHome();
  const bus = await startBus(home);
  mkdirSync(join(home.home, "bus"), { recursive: true });
  const damaged = {
    i1: {
      attributes: { purpose: "workspace", "xdg:schema": "com.quorveltech.pigmora.StorageSecret" },
      label: "Pigmora workspace key", secret: "not a key", created: 1,
    },
  };
  writeFileSync(join(home.home, "bus", "keyring.json"), JSON.stringify(damaged));
  const keyring = await startKeyring(home, bus);
  const app = await start(home, { DBUS_SESSION_BUS_ADDRESS: bus });
  await waitFor(
    () => app.driver.executeScript(
      `return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes("is not a key Pigmora can use"))`,
    ),
    { what: "the notice about the keyring item", timeout: 20000 },
  );
  await makePalettesUnsaved(app);
  await stop(app);
  assert.equal(keyring.secret(), "not a key", "the keyring item is unchanged");
  assert.equal(existsSync(secretFile(home)), false, "no new key was made");
  await keyring.stop();
});

// A palette made where nothing may be saved: shown, never stored.
async function makePalettesUnsaved(session) {
  await pressCtrl(session, "2");
  await waitFor(() => count(session, "[data-module=generator] [data-testid=generator-save]"), { what: "the generator" });
  await session.driver.findElement(By.css("[data-testid=generator-save]")).click();
  await pressCtrl(session, "1");
  await waitForPalettes(session, 1);
  await sleep(2000);
  assert.equal((await storageItems(session))[WORKSPACE], undefined, "nothing is stored");
}

test("a copy set aside under another known key is offered back and restored", { timeout: 240000 }, async () => {
  const home = newHome();
  let app = await start(home);
  await makePalettes(app, 2);
  const items = await storageItems(app);
  const current = JSON.parse(items[WORKSPACE]);
  await stop(app);

  // As an earlier start left it: the workspace under a key that only the key
  // file's second line still names, set aside; the stored one empty.
  const [kept] = fileSecrets(home);
  const older = randomBytes(32).toString("hex").toUpperCase();
  writeFileSync(secretFile(home), `${kept}\r\n  ${older}  \r\n`, { mode: 0o600 });
  const plain = openEnvelope(current, kept);
  const copy = JSON.stringify(sealEnvelope({ ...current, salt: randomBytes(16).toString("base64") }, older.toLowerCase(), plain));
  app = await start(home);
  await app.driver.executeScript(
    `localStorage.setItem(arguments[0], arguments[1]); localStorage.removeItem(arguments[2]);`,
    `${SET_ASIDE}1700000000000`,
    copy,
    WORKSPACE,
  );
  await app.driver.executeScript("location.reload()");
  await waitFor(() => count(app, "[data-module=dashboard]"), { what: "the dashboard after the reload", timeout: 30000 });
  await waitForPalettes(app, 0);
  const restore = await waitFor(
    async () => (await app.driver.findElements(By.xpath("//*[@data-sonner-toast]//button[normalize-space()='Restore']")))[0],
    { what: "the offer to restore the copy", timeout: 30000 },
  );
  // Stacked toasts may cover it; the button itself is what the user presses.
  await app.driver.executeScript("arguments[0].click()", restore);
  await waitForPalettes(app, 2);
  await waitFor(async () => (await setAsideKeys(app)).length === 0, { what: "the restored copy to go", timeout: 10000 });
  await waitForStoredPalettes(app, 2);
  await stop(app);
});

test("foreign pages in the window never receive the key or the secret, and get no answer", { timeout: 180000 }, async () => {
  const home = newHome();
  const seen = [];
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      seen.push(`${req.method} ${req.url} ${body}`);
      res.setHeader("Content-Type", "text/html");
      res.setHeader("Access-Control-Allow-Origin", "*");
      res.end(req.url.startsWith("/page") ? PROBE_PAGE(port) : "ok");
    });
  });
  const port = await freePort();
  await new Promise((r) => server.listen(port, "127.0.0.1", r));
  try {
    const app = await start(home);
    const secret = await app.driver.executeScript("return window.hostBridge.storageSecret");
    assert.match(secret, /^[0-9a-f]{64}$/);
    const probeFile = join(home.home, "dropped.html");
    writeFileSync(probeFile, PROBE_PAGE(port));

    for (const target of [`http://127.0.0.1:${port}/page.html`, `file://${probeFile}`]) {
      const reports = seen.length;
      await app.driver.executeScript("location.href = arguments[0]", target);
      // The page reports once its probes have settled; a page that is never
      // shown (navigation confined to the app) reports nothing.
      await waitFor(() => seen.slice(reports).some((s) => s.startsWith("POST /report")), {
        what: `the report of ${target}`,
        timeout: 20000,
      }).catch(() => {});
      const report = seen.slice(reports).find((s) => s.startsWith("POST /report"));
      if (report) {
        const data = JSON.parse(report.slice(report.indexOf("{")));
        assert.equal(data.bridge, "undefined", `${target} sees no bridge`);
        assert.ok(data.answers.every((a) => a === "rejected"), `${target} gets no answer: ${data.answers}`);
      }
    }
    // With navigation confined to the app origin the pages are never shown
    // and the server hears nothing at all, which passes as well.
    for (const s of seen) assert.ok(!s.includes(secret), "the server never sees the secret");
    await app.stop();
    sessions.delete(app);
  } finally {
    server.close();
  }
});

const PROBE_PAGE = (port) => `<!doctype html><html><body><script>
  const post = (m) => window.webkit.messageHandlers.pigmoraIpc.postMessage(m);
  const tries = [
    () => post(JSON.stringify({ id: 1, cmd: "app_version", args: {} })),
    () => post(JSON.stringify({ id: 2, cmd: "pigmora:keep_storage_secret", args: { secret: "0".repeat(64) } })),
    () => post(JSON.stringify({ key: "", id: 3, cmd: "plugin:fs|read_text_file", args: { path: "/etc/hostname" } })),
  ];
  Promise.allSettled(tries.map((t) => { try { return t(); } catch (e) { return Promise.reject(e); } })).then((all) => {
    const bridge = typeof window.hostBridge;
    const leaked = bridge === "undefined" ? "" : JSON.stringify(window.hostBridge);
    fetch("http://127.0.0.1:${port}/report", { method: "POST", mode: "no-cors",
      body: JSON.stringify({ bridge, leaked, answers: all.map((a) => a.status), values: all.map((a) => String(a.value ?? "")) }) });
  });
</script></body></html>`;

test("an inspector address inherited from the environment cannot be attached to", { timeout: 120000 }, async () => {
  const home = newHome();
  const display = await ensureDisplay();
  const inspector = await freePort();
  const httpInspector = await freePort();
  const app = plainStart(home, display, {
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
    WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpInspector}`,
  });
  try {
    await waitFor(() => mainWindows(display).length === 1, { what: "the window", timeout: 30000 });
    await sleep(1500);
    for (const [address, what] of [[inspector, "inspector"], [httpInspector, "web inspector"]]) {
      assert.equal(await listensOnLoopback(address), false, `nothing listens on the inherited ${what} address`);
    }

    const port = await freePort();
    const driverProc = spawnOwned("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1", `--target=127.0.0.1:${inspector}`], {
      env: appEnv(home, display),
      stdio: "ignore",
    });
    await waitFor(() => listensOnLoopback(port), { what: "WebKitWebDriver" });
    const attached = await withTimeout(
      new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({ browserName: "pigmora" }).build().then(
        async (driver) => {
          const got = await driver.executeScript("return window.hostBridge && window.hostBridge.storageSecret").catch(() => null);
          await driver.quit().catch(() => {});
          return got ?? "attached";
        },
        () => false,
      ),
      20000,
      () => false,
    );
    assert.equal(attached, false, "a separate driver could attach");
    driverProc.kill("SIGTERM");
  } finally {
    app.kill("SIGTERM");
    await app.ended;
  }
});

test("a picked file whose name is not UTF-8 gets a message and the studio lives", { timeout: 120000 }, async () => {
  const home = newHome();
  const folder = join(home.documents, "Pigmora");
  mkdirSync(folder, { recursive: true });
  // "café.json" as Latin-1: the é is the single byte 0xE9.
  writeFileSync(Buffer.concat([Buffer.from(`${folder}/caf`), Buffer.from([0xe9]), Buffer.from(".json")]), "{}");
  const app = await start(home);
  const pending = app.invoke("plugin:dialog|open", { options: { title: "Pick a palette", defaultPath: folder } });
  const dialog = await waitFor(() => visibleWindows(app, "Pick a palette")[0], { what: "the open dialog", timeout: 20000 });
  await sleep(500);
  const env = { ...process.env, DISPLAY: app.display };
  // The only file of the folder: first row, then Open.
  execFileSync("xdotool", ["windowfocus", "--sync", dialog, "key", "Down", "sleep", "0.2", "key", "Home", "sleep", "0.2", "key", "Return"], { env });
  const answer = await pending;
  assert.match(answer.error ?? "", /^This file's name cannot be used; rename it \(caf\uFFFD\.json\)/);
  assert.notEqual(appPid(home), null, "the studio still runs");
  assert.equal((await app.invoke("app_version")).ok, "11.0.0");
  // The refused pick lets the next dialog open.
  const next = app.invoke("plugin:dialog|open", { options: { title: "Pick again", defaultPath: folder } });
  const again = await waitFor(() => visibleWindows(app, "Pick again")[0], { what: "the next open dialog", timeout: 20000 });
  execFileSync("xdotool", ["windowfocus", "--sync", again, "key", "Escape"], { env });
  assert.deepEqual(await next, { ok: null });
  await stop(app);
});


// The host survives whatever reaches it: a hostile page script, a bad local
// server, a damaged disk, a killed web process. After each case the same app
// process still answers an own command and a file write. The app runs with
// the common desktop limit of 1,024 open files.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, openSync, readdirSync, readFileSync, statSync, writeFileSync, writeSync, closeSync } from "node:fs";
import net from "node:net";
import { By } from "selenium-webdriver";
import { join } from "node:path";
import {
  APP,
  answerScriptDialog,
  appPid,
  closeWindow,
  launch,
  makeHome,
  newToasts,
  processesOf,
  removeHome,
  SCRIPT_DIALOG_TITLE,
  sleep,
  storageItems,
  visibleWindows,
  waitFor,
  AUDIT_KEY as AUDIT,
  WORKSPACE_KEY as WORKSPACE,
} from "../harness.mjs";

const home = makeHome();
const pigmoraDir = join(home.documents, "Pigmora");
mkdirSync(pigmoraDir, { recursive: true });
const storageDir = join(home.data, "com.quorveltech.pigmora/webview/localstorage");
const database = join(storageDir, "pigmo_localhost_0.localstorage");

// The app under the common desktop limit of open files.
const wrapper = join(home.home, "pigmora-limited");
writeFileSync(wrapper, `#!/bin/sh\nexec prlimit --nofile=1024 ${APP} "$@"\n`);
chmodSync(wrapper, 0o755);

let app;
let pid;

async function start() {
  app = await launch({ home, binary: wrapper });
  // Time limits of HTTP requests are 10 s and 30 s; page calls wait longer.
  await app.driver.manage().setTimeouts({ script: 120000, pageLoad: 30000, implicit: 0 });
  await waitFor(() => app.driver.executeScript("return document.readyState === 'complete' && !!window.hostBridge"), {
    timeout: 30000,
    what: "the page",
  });
  pid = appPid(home);
}

// Every test needs a live app; one that died in an earlier test is restarted
// (and the test that killed it has failed already).
async function live() {
  if (app && appPid(home) === pid && pid !== null) return;
  await app?.stop().catch(() => {});
  await start();
}

// The same process answers an own command and writes a file.
async function stillAnswers() {
  assert.equal(appPid(home), pid, "the app process is the same");
  assert.deepEqual(await app.invoke("app_version"), { ok: "11.0.0" });
  const path = join(pigmoraDir, `after-${Date.now()}.txt`);
  assert.deepEqual(await app.invoke("plugin:fs|write_text_file", { path, contents: "still here" }), { ok: null });
  assert.equal(readFileSync(path, "utf8"), "still here");
}

// Sends an own command whose arguments nest `depth` levels deep, with the
// page's key: the bridge serialises with JSON.stringify (which could not
// build such a text itself), so its next call's text is rewritten.
async function invokeNested(cmd, open, middle, close, depth) {
  return app.driver.executeAsyncScript(
    `const [cmd, open, middle, close, depth, done] = arguments;
     const original = JSON.stringify;
     JSON.stringify = function (value, ...rest) {
       JSON.stringify = original;
       const text = original.call(JSON, value, ...rest);
       return text.replace('"args":{}', '"args":{"x":' + open.repeat(depth) + middle + close.repeat(depth) + "}");
     };
     window.hostBridge.invoke(cmd, {}).then((v) => done({ ok: v }), (e) => done({ error: String(e.message) }));`,
    cmd,
    open,
    middle,
    close,
    depth,
  );
}

// The processes of the test home that run the executable `name`.
const processesOfHome = (name) => processesOf(home.home, (exe) => exe.endsWith(`/${name}`));

// A change in the studio (the theme), saved: the stored workspace exists.
async function storeWorkspace() {
  const before = (await storageItems(app))[WORKSPACE];
  const toggle = await waitFor(async () => (await app.driver.findElements(By.css('button[aria-label="Toggle theme"]')))[0], {
    timeout: 30000,
    what: "the theme button",
  });
  await toggle.click();
  return waitFor(async () => {
    const now = (await storageItems(app))[WORKSPACE];
    return now && now !== before ? now : null;
  }, { timeout: 20000, what: "the workspace to be saved" });
}

const openDescriptors = () => readdirSync(`/proc/${pid}/fd`).length;

// A local server: /ff answers with the byte 0xFF in its reason phrase,
// /stall takes the request and never answers.
let server;
let port;
const stalled = new Set();
before(async () => {
  server = net.createServer((socket) => {
    socket.on("error", () => {});
    socket.once("data", (chunk) => {
      const line = chunk.toString("latin1").split("\r\n")[0];
      if (line.includes(" /ff ")) {
        socket.end(Buffer.concat([Buffer.from("HTTP/1.1 200 OK "), Buffer.from([0xff, 0xfe]), Buffer.from("\r\nContent-Length: 2\r\nX-Raw: \xff\r\n\r\nhi", "latin1")]));
      } else {
        stalled.add(socket);
        socket.on("close", () => stalled.delete(socket));
      }
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  port = server.address().port;
  await start();
});

after(async () => {
  for (const s of stalled) s.destroy();
  server?.close();
  await app?.stop();
  removeHome(home);
});

test("arguments nested 200,000 deep are refused and the host lives on", async () => {
  await live();
  const arrays = await invokeNested("app_version", "[", "", "]", 200000);
  assert.deepEqual(arrays, { error: "invalid request: arguments nest too deeply" });
  const objects = await invokeNested("plugin:fs|exists", '{"a":', "1", "}", 100000);
  assert.deepEqual(objects, { error: "invalid request: arguments nest too deeply" });
  // Nesting far beyond anything the page sends, but within the limit, is answered.
  assert.deepEqual(await invokeNested("app_version", "[", "", "]", 100), { ok: "11.0.0" });
  // Deep text in a file's options header is refused the same way.
  const header = await app.driver.executeAsyncScript(
    `const [path, done] = arguments;
     window.hostBridge.invoke("plugin:fs|write_file", new Uint8Array([1]), { headers: { path: encodeURIComponent(path), options: "[".repeat(300000) } })
       .then((v) => done({ ok: v }), (e) => done({ error: String(e.message) }));`,
    join(pigmoraDir, "deep-options.bin"),
  );
  assert.deepEqual(header, { error: "options must be a JSON object" });
  await stillAnswers();
});

test("a reason phrase with the byte 0xFF comes back as text", async () => {
  await live();
  const rid = await app.invoke("plugin:http|fetch", { clientConfig: { url: `http://localhost:${port}/ff`, method: "GET", headers: [] } });
  assert.equal(typeof rid.ok, "number", JSON.stringify(rid));
  const answer = await app.invoke("plugin:http|fetch_send", { rid: rid.ok });
  assert.equal(answer.ok?.status, 200, JSON.stringify(answer));
  assert.equal(answer.ok.statusText, "OK \ufffd\ufffd");
  assert.deepEqual(answer.ok.headers.find(([name]) => name === "X-Raw"), ["X-Raw", "\ufffd"]);
  const body = await app.invoke("plugin:http|fetch_read_body", { rid: answer.ok.rid });
  assert.deepEqual(body, { ok: [104, 105] });
  await stillAnswers();
});

test("stalled requests hold up no other command, can be cancelled, and end at their time limit", async () => {
  await live();
  const url = `http://localhost:${port}/stall`;
  const outcome = await app.driver.executeAsyncScript(
    `const [url, path, done] = arguments;
     (async () => {
     const invoke = window.hostBridge.invoke;
     const settled = [];
     const sends = [];
     const rids = [];
     for (let i = 0; i < 6; i++) {
       const rid = await invoke("plugin:http|fetch", { clientConfig: { url, method: "GET", headers: [] } });
       rids.push(rid);
       sends.push(invoke("plugin:http|fetch_send", { rid }).then(
         (v) => (settled.push(i), { ok: v }),
         (e) => (settled.push(i), { error: String(e.message) })));
     }
     // Every stalled request is on its way before the other commands go out.
     const exists = await invoke("plugin:fs|exists", { path });
     const written = await invoke("plugin:fs|write_text_file", { path: path + "/during-stall.txt", contents: "x" });
     const os = await invoke("plugin:os|platform", {}).catch((e) => String(e.message));
     const pendingAfterOthers = 6 - settled.length;
     await invoke("plugin:http|fetch_cancel", { rid: rids[0] });
     const cancelled = await sends[0];
     const rest = await Promise.all(sends.slice(1));
     done({ exists, written, os, pendingAfterOthers, cancelled, rest });
     })().catch((e) => done({ failed: String(e) }));`,
    url,
    pigmoraDir,
  );
  assert.equal(outcome.exists, true);
  assert.equal(outcome.written, null);
  assert.equal(outcome.pendingAfterOthers, 6, "the file and OS commands answered while every request was stalled");
  assert.deepEqual(outcome.cancelled, { error: "request cancelled" });
  for (const r of outcome.rest) assert.match(r.error ?? "", /^request timed out: no complete answer within 30 s$/, JSON.stringify(r));
  await stillAnswers();
});

test("a server that never takes the connection ends at the connect limit", async () => {
  await live();
  // A socket that listens but never accepts: once its small queue is full,
  // further connections wait for ever.
  const holder = spawn("python3", ["-c", `
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(0)
port = s.getsockname()[1]
held = []
for _ in range(4):
    c = socket.socket()
    c.setblocking(False)
    c.connect_ex(("127.0.0.1", port))
    held.append(c)
time.sleep(0.5)
print(port, flush=True)
time.sleep(600)
`], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const full = await new Promise((resolve, reject) => {
      holder.stdout.once("data", (d) => resolve(Number(String(d).trim())));
      holder.once("exit", () => reject(new Error("the listening socket helper ended")));
    });
    const rid = await app.invoke("plugin:http|fetch", { clientConfig: { url: `http://localhost:${full}/`, method: "GET", headers: [] } });
    const answer = await app.invoke("plugin:http|fetch_send", { rid: rid.ok });
    assert.deepEqual(answer, { error: "request timed out: no connection within 10 s" });
  } finally {
    holder.kill();
  }
  await stillAnswers();
});

test("a file too large to answer is refused with an error, not an abort", async () => {
  await live();
  const big = join(pigmoraDir, "huge.bin");
  // Sparse: 700 MB of zeros without the disk space.
  execFileSync("truncate", ["-s", "700M", big]);
  const read = await app.invoke("plugin:fs|read_file", { path: big });
  assert.equal(typeof read.error, "string", "answered with an error");
  assert.equal(read.ok, undefined);
  execFileSync("rm", ["-f", big]);
  await stillAnswers();
});

test("1,100 opens under a limit of 1,024 files are refused cleanly past the table's maximum", async () => {
  await live();
  const file = join(pigmoraDir, "open-me.txt");
  writeFileSync(file, "x");
  const before = openDescriptors();
  const result = await app.driver.executeAsyncScript(
    `const [path, done] = arguments;
     (async () => {
       const opened = [];
       const errors = new Set();
       for (let i = 0; i < 1100; i++) {
         try { opened.push(await window.hostBridge.invoke("plugin:fs|open", { path, options: { read: true } })); }
         catch (e) { errors.add(String(e.message)); }
       }
       done({ opened, errors: [...errors] });
     })();`,
    file,
  );
  assert.equal(result.opened.length, 128);
  assert.deepEqual(result.errors, [`cannot open ${file}: too many open files (at most 128); close one first`]);
  assert.ok(openDescriptors() - before <= 128 + 8, `descriptors grew by ${openDescriptors() - before}`);
  // Everything else still works with the table full: a dialog-free write, an own command.
  await stillAnswers();

  // Closing one makes room for one.
  assert.deepEqual(await app.invoke("plugin:resources|close", { rid: result.opened[0] }), { ok: null });
  assert.equal(typeof (await app.invoke("plugin:fs|open", { path: file, options: { read: true } })).ok, "number");
  assert.match((await app.invoke("plugin:fs|open", { path: file, options: { read: true } })).error, /too many open files/);

  // A reload frees the whole table.
  await app.driver.navigate().refresh();
  await waitFor(() => app.driver.executeScript("return document.readyState === 'complete' && !!window.hostBridge"), {
    timeout: 30000,
    what: "the reloaded page",
  });
  await waitFor(() => openDescriptors() <= before + 8, { timeout: 20000, what: "the descriptors to close after the reload" });
  assert.equal(typeof (await app.invoke("plugin:fs|open", { path: file, options: { read: true } })).ok, "number");
  await stillAnswers();
});

test("10 concurrent save dialogs show one chooser at a time", async () => {
  await live();
  await app.driver.executeScript(`
    window.__saves = [];
    for (let i = 0; i < 10; i++) {
      window.__saves.push(window.hostBridge.invoke("plugin:dialog|save", { options: { title: "Hostile save", defaultPath: "x" + i + ".txt" } })
        .then((v) => ({ ok: v }), (e) => ({ error: String(e.message) })));
    }
    window.__savesDone = null;
    Promise.all(window.__saves).then((all) => (window.__savesDone = all));`);
  const env = { ...process.env, DISPLAY: app.display };
  let most = 0;
  for (let answered = 0; answered < 10; answered++) {
    const id = await waitFor(() => visibleWindows(app, "Hostile save")[0], { timeout: 20000, what: `chooser ${answered + 1}` });
    // A moment for any further chooser to appear, were it allowed.
    await sleep(400);
    most = Math.max(most, visibleWindows(app, "Hostile save").length);
    execFileSync("xdotool", ["windowfocus", "--sync", id, "key", "Escape"], { env });
    await waitFor(() => !visibleWindows(app, "Hostile save").includes(id), { what: "the chooser to close" });
  }
  assert.equal(most, 1, "never more than one chooser at once");
  const all = await waitFor(() => app.driver.executeScript("return window.__savesDone"), { what: "every dialog's answer" });
  assert.deepEqual(all, Array(10).fill({ ok: null }));
  await stillAnswers();
});

test("a right-click shows no navigation menu; text fields get the editing items; page handlers still run", async () => {
  await live();
  const env = { ...process.env, DISPLAY: app.display };
  const win = await app.windowId();
  await app.driver.executeScript(`
    const input = document.createElement("input");
    input.setAttribute("data-e2e-field", "");
    input.value = "some text";
    Object.assign(input.style, { position: "fixed", left: "300px", top: "300px", width: "200px", height: "30px", zIndex: 99999 });
    document.body.appendChild(input);
    window.__rightClicks = 0;
    document.addEventListener("contextmenu", () => window.__rightClicks++, true);`);
  const menus = () => visibleWindows(app, "").filter((id) => !shown.includes(id));
  const shown = visibleWindows(app, "");
  const rightClick = (x, y) => execFileSync("xdotool", ["mousemove", "--window", win, String(x), String(y), "click", "3"], { env });

  // Away from any field: the page hears the click, and no menu opens.
  rightClick(900, 600);
  await waitFor(() => app.driver.executeScript("return window.__rightClicks === 1"), { what: "the page's contextmenu event" });
  await sleep(800);
  assert.deepEqual(menus(), [], "no menu outside text fields");

  // In the text field: a menu opens (cut, copy, paste, select all).
  rightClick(400, 315);
  const menu = await waitFor(() => menus()[0], { what: "the editing menu" });
  assert.ok(menu);
  execFileSync("xdotool", ["key", "Escape"], { env });
  await waitFor(() => menus().length === 0, { what: "the menu to close" });
  await stillAnswers();
});

test("alert, confirm and prompt are native dialogs titled with the product's name", async () => {
  await live();
  const ask = (code) => app.driver.executeScript(`window.__answer = "pending"; setTimeout(() => { window.__answer = ${code}; }, 0);`);
  const answer = () => app.driver.executeScript("return window.__answer === undefined ? '<undefined>' : window.__answer");
  const cases = [
    ["confirm('Delete <b>everything</b>?')", true, true],
    ["confirm('Delete <b>everything</b>?')", false, false],
    ["alert('Heads up')", true, "<undefined>"],
    ["prompt('Name?', 'Ocean')", true, "Ocean"],
    ["prompt('Name?', 'Ocean')", false, null],
  ];
  for (const [code, accept, expected] of cases) {
    await ask(code);
    await waitFor(() => visibleWindows(app, SCRIPT_DIALOG_TITLE).length === 1, { what: `the dialog of ${code}` });
    assert.deepEqual(visibleWindows(app, "JavaScript - pigmo://localhost/index.html"), [], "not the engine's own dialog");
    await answerScriptDialog(app, accept);
    assert.equal(await answer(), expected, `${code}, ${accept ? "OK" : "Cancel"}`);
  }
  await stillAnswers();
});

test("a damaged storage database is replaced by the last good copy, with a notice, and kept", async () => {
  await live();
  // Enough stored data to span many pages, and time for it to be committed.
  await storeWorkspace();
  const marker = "kept-" + "m".repeat(60000);
  await app.driver.executeScript("localStorage.setItem('e2e-marker', arguments[0])", marker);
  await sleep(1500);
  const stored = await storageItems(app);
  await closeWindow(app, { timeout: 20000 });
  await app.stop();
  assert.ok(existsSync(`${database}.last-good`), "a last good copy was kept at the clean exit");

  // The engine may leave its last writes in the write-ahead log when it
  // exits (seen on a busy machine): folded into the file, so that the page
  // damaged below holds stored data.
  if (existsSync(`${database}-wal`) && statSync(`${database}-wal`).size > 0) {
    sqlite(`db = sqlite3.connect(sys.argv[1])
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()`);
  }
  // Garbage over one page in the middle of the file, while the app is closed.
  const size = statSync(database).size;
  const files = readdirSync(storageDir).map((f) => `${f} ${statSync(join(storageDir, f)).size}`);
  assert.ok(size >= 5 * 4096, `the database spans several pages (${size} bytes; ${files.join(", ")})`);
  const fd = openSync(database, "r+");
  const garbage = Buffer.alloc(4096, 0);
  for (let i = 0; i < garbage.length; i++) garbage[i] = (i * 131 + 7) & 0xff;
  writeSync(fd, garbage, 0, garbage.length, 4096 * 3);
  closeSync(fd);
  const damaged = readFileSync(database);

  await start();
  const notice = await waitFor(
    async () => (await newToasts(app)).find((t) => t.startsWith("Your stored workspace was damaged. Pigmora put back the last good copy")),
    { timeout: 30000, what: "the restore notice" },
  );
  const kept = readdirSync(storageDir).filter((f) => f.startsWith("pigmo_localhost_0.localstorage.damaged-") && !/-(wal|shm)$/.test(f));
  assert.equal(kept.length, 1, JSON.stringify(readdirSync(storageDir)));
  assert.ok(notice.includes(join(storageDir, kept[0])), notice);
  assert.deepEqual(readFileSync(join(storageDir, kept[0])), damaged, "the damaged file is kept as it was");
  const restored = await storageItems(app);
  assert.equal(restored["e2e-marker"], marker);
  assert.ok(stored[WORKSPACE], "a workspace was stored");
  assert.equal(restored[WORKSPACE], stored[WORKSPACE], "the last good workspace is back");
  await stillAnswers();
});

// A Python script given the engine's storage database as sys.argv[1].
function sqlite(body, ...args) {
  return execFileSync("python3", ["-c", `import sqlite3, sys\n${body}`, database, ...args]).toString();
}

// One item of the page's local storage, read from the engine's database on
// disk (read-only, beside the running app).
function storedItem(key) {
  const out = sqlite(`db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
row = db.execute("SELECT value FROM ItemTable WHERE key = ?", (sys.argv[2],)).fetchone()
sys.stdout.write(row[0].decode("utf-16-le") if row else "")`, key);
  return out === "" ? null : out;
}

const unlocks = () => JSON.parse(storedItem(AUDIT) ?? "[]").filter((e) => e.type === "storage.unlock").length;

// Pixels of the error toast's red in the lower right corner of the window.
async function redToastPixels(name) {
  const file = await app.screenshot(name);
  const raw = execFileSync("convert", [file, "-gravity", "SouthEast", "-crop", "480x160+0+0", "-depth", "8", "rgb:-"]);
  let red = 0;
  for (let i = 0; i + 2 < raw.length; i += 3) if (raw[i] > 24 && raw[i] > 2 * raw[i + 1] + 8 && raw[i] > 2 * raw[i + 2] + 8) red++;
  return red;
}

test("killing the web process brings the studio back with its workspace and a notice", async () => {
  await live();
  await storeWorkspace();
  // The dark theme, where the notice's red stands out.
  if (!(await app.driver.executeScript("return document.documentElement.classList.contains('dark')"))) await storeWorkspace();
  await sleep(1500);
  const stored = await storageItems(app);
  await waitFor(() => storedItem(WORKSPACE) === stored[WORKSPACE], { timeout: 20000, what: "the workspace on disk" });
  const bootsBefore = unlocks();
  await waitFor(async () => (await newToasts(app)).length === 0, { timeout: 30000, what: "earlier toasts to go" });
  assert.ok((await redToastPixels("before-web-process-kill")) < 500, "no error toast before the kill");
  const web = processesOfHome("WebKitWebProcess");
  assert.ok(web.length > 0, "the web process is running");
  for (const p of web) process.kill(p, "SIGKILL");

  // WebDriver ends its session with the page, so the studio is watched from
  // outside: the notice on screen (shown for 20 s), a new web process, a new
  // start of the page (its unlock entry in the stored audit log), and the
  // same app process.
  await waitFor(async () => (await redToastPixels("after-web-process-kill")) > 5000, {
    timeout: 45000,
    interval: 200,
    what: "the restart notice",
  });
  assert.ok(processesOfHome("WebKitWebProcess").some((p) => !web.includes(p)), "a new web process");
  await waitFor(() => unlocks() > bootsBefore, { timeout: 30000, what: "the studio to start again" });
  assert.equal(appPid(home), pid, "the same app process");
  assert.equal(storedItem(WORKSPACE), stored[WORKSPACE], "the workspace is kept in storage");

  // A clean close and a new start (a new WebDriver session) find the workspace.
  await closeWindow(app, { timeout: 20000 });
  await app.stop();
  await start();
  assert.equal((await storageItems(app))[WORKSPACE], stored[WORKSPACE], "the workspace comes back");
  await stillAnswers();
});

test("a web process that keeps dying stops the studio with a plain message after three tries", async () => {
  await live();
  const killed = [];
  for (let round = 1; round <= 3; round++) {
    const web = await waitFor(() => {
      const now = processesOfHome("WebKitWebProcess").filter((p) => !killed.includes(p));
      return now.length > 0 ? now : null;
    }, { timeout: 45000, what: `the web process of round ${round}` });
    // Let the page load before it is killed again.
    if (round > 1) await sleep(3000);
    for (const p of web) process.kill(p, "SIGKILL");
    killed.push(...web);
  }
  // No further reload: no new web process comes, the app lives on, and the
  // window shows the plain message instead of the studio.
  await sleep(8000);
  assert.deepEqual(processesOfHome("WebKitWebProcess").filter((p) => !killed.includes(p)), [], "no new web process");
  assert.equal(appPid(home), pid, "the same app process");
  const file = await app.screenshot("stopped-after-crashes");
  const colors = execFileSync("identify", ["-format", "%k", file]).toString();
  assert.ok(Number(colors) < 400, `a plain window (${colors} colours), not the studio`);
  await closeWindow(app, { timeout: 20000 });
});

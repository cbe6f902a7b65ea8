// The picker's eyedropper through the host (an X11 grab here, the desktop
// portal where one answers), and a window that never leaves the studio:
// real X windows beside the app, real clicks and drags from xdotool.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { By } from "selenium-webdriver";
import {
  ROOT,
  appPid,
  launch,
  makeHome,
  markToasts,
  nextToast,
  openModule,
  removeHome,
  sleep,
  visibleWindows,
  waitFor,
  windowScreenshot,
  hasEnded,
} from "../harness.mjs";

const PYTHON = "/usr/bin/python3";
const X_HELPER = join(ROOT, "e2e/tools/x_helper.py");
const PORTAL = join(ROOT, "e2e/tools/portal_standin.py");
const GRAB_TITLE = "Pigmora screen picker";
const work = mkdtempSync(join(tmpdir(), "pigmora-eyedropper-"));
const helpers = new Set();

let home = null;
let app = null;

after(async () => {
  await app?.stop().catch(() => {});
  for (const child of helpers) child.kill();
  if (home) removeHome(home);
  rmSync(work, { recursive: true, force: true });
});

// --- Files and X helpers

// A PNG of one solid color (or two halves), written without any image tool.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function writePng(path, width, height, colorAt) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [r, g, b] = colorAt(x, y);
      rows.set([r, g, b], y * (width * 3 + 1) + 1 + x * 3);
    }
  }
  writeFileSync(
    path,
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk("IHDR", header),
      chunk("IDAT", deflateSync(rows)),
      chunk("IEND", Buffer.alloc(0)),
    ]),
  );
  return path;
}
const rgbOf = (hex) => [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16));

const xenv = () => ({ ...process.env, DISPLAY: app.display });
const xdotool = (...args) => execFileSync("xdotool", args, { env: xenv() }).toString();

const visibleWindow = (name) => visibleWindows(app, name)[0] ?? null;

// Another X client tries to take the pointer: "grabbed" while our pick holds it.
const pointerState = () => execFileSync(PYTHON, [X_HELPER, "grab-probe"], { env: xenv() }).toString().trim();

function startHelper(command, args, env) {
  const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  helpers.add(child);
  child.output = "";
  child.stdout.on("data", (d) => (child.output += d));
  child.stderr.on("data", (d) => (child.output += d));
  child.once("exit", () => helpers.delete(child));
  return child;
}
function stopHelper(child) {
  if (child && !hasEnded(child)) child.kill();
}

// A block of one color shown by ImageMagick in its own window, right of the app.
async function showBlock(hex, { x = 1700, y = 200, size = 160 } = {}) {
  const file = writePng(join(work, `block-${hex.slice(1)}.png`), size, size, () => rgbOf(hex));
  const title = `pigmora-block-${hex.slice(1)}`;
  const child = startHelper("display", ["-title", title, "-geometry", `+${x}+${y}`, file], xenv());
  await waitFor(() => visibleWindow(title), { timeout: 20000, what: `ImageMagick's window ${title}` });
  // Its pixels, as the X server holds them, are what a pick must return.
  await waitFor(() => rootPixel(x + size / 2, y + size / 2) === hex, { timeout: 20000, what: `the block ${hex} on screen` });
  return { child, center: [x + size / 2, y + size / 2] };
}

function rootPixel(x, y) {
  const out = execFileSync("import", ["-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"], { env: xenv() }).toString();
  const m = out.match(/#([0-9A-Fa-f]{6})/);
  return m ? `#${m[1].toLowerCase()}` : null;
}

// A private session bus with the stand-in portal on it, answering `answers` in turn.
async function startPortal(answers, log) {
  const busDir = mkdtempSync(join(work, "bus-"));
  const daemon = startHelper("dbus-daemon", ["--session", "--nofork", "--print-address", `--address=unix:path=${join(busDir, "bus")}`], {
    PATH: process.env.PATH,
  });
  const stop = () => {
    stopHelper(portal);
    stopHelper(daemon);
  };
  let portal;
  try {
    const address = await waitFor(() => daemon.output.split("\n")[0].trim() || null, { timeout: 20000, what: "the private bus" });
    portal = startHelper(PYTHON, [PORTAL, log, JSON.stringify(answers)], { ...process.env, DBUS_SESSION_BUS_ADDRESS: address });
    await waitFor(() => portal.output.includes("ready"), { timeout: 20000, what: "the stand-in portal" });
    return { address, stop };
  } catch (err) {
    stop();
    throw err;
  }
}

// --- The app

async function ensureApp(extraEnv = {}, fresh = false) {
  if (app && !fresh && appPid(app.home) !== null) return app;
  await app?.stop().catch(() => {});
  if (home) removeHome(home);
  home = makeHome();
  app = await launch({ home, extraEnv });
  // The app's own log reaches the driver's standard error.
  app.log = "";
  app.driverProc.stderr.on("data", (d) => (app.log += d));
  await waitFor(() => app.driver.executeScript("return !!document.querySelector('[data-module=dashboard]')"), {
    timeout: 30000,
    what: "the dashboard",
  });
  return app;
}

const js = (code, ...args) => app.driver.executeScript(code, ...args);
const $ = (css) => app.driver.findElement(By.css(css));
const count = (css) => js(`return document.querySelectorAll(${JSON.stringify(css)}).length`);

async function openPicker() {
  await openModule(app, "picker", "[data-testid=color-picker]");
  await waitFor(async () => (await $("[data-testid=picker-eyedropper]").getAttribute("disabled")) === null, {
    timeout: 20000,
    what: "the eyedropper to be offered",
  });
}

const currentHex = () => js("return document.querySelector('[data-testid=picker-hex-input]').value");
const recentHexes = () => js("return [...document.querySelectorAll('[data-testid=picker-recent-swatch]')].map((s) => s.dataset.hex)");

// The top-left corner of the app's page on the screen (no window manager: no frame).
function pageOrigin(windowId) {
  const info = execFileSync("xwininfo", ["-id", windowId], { env: xenv() }).toString();
  const x = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
  const y = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
  return [x, y];
}
async function screenPointOf(css, place) {
  const rect = await js(`const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };`);
  const [ox, oy] = pageOrigin(await app.windowId());
  const [dx, dy] = place(rect);
  return [Math.round(ox + rect.left + dx), Math.round(oy + rect.top + dy)];
}

async function startPick() {
  await markToasts(app);
  await $("[data-testid=picker-eyedropper]").click();
  await waitFor(() => visibleWindow(GRAB_TITLE), { timeout: 20000, what: "the screen grab to start" });
  assert.equal(pointerState(), "grabbed", "the pick holds the pointer");
}

async function historyRows() {
  await openModule(app, "history", "[data-module=history]");
  return js(`return [...document.querySelectorAll('[data-testid=history-title]')].map((t) => ({
    title: t.textContent, subtitle: t.parentElement.querySelector('[data-testid=history-subtitle]')?.textContent ?? '' }))`);
}

// --- Eyedropper

test("a click on another window's block puts its exact color in the picker, recent colors and history", { timeout: 180000 }, async () => {
  await ensureApp();
  const block = await showBlock("#2a9d8f");
  try {
    await openPicker();
    assert.equal(await $("[data-testid=picker-eyedropper]").getAttribute("title"), "Pick a color from the screen");
    await startPick();
    xdotool("mousemove", ...block.center.map(String), "click", "1");
    await nextToast(app, "Picked #2A9D8F", { timeout: 20000 });
    assert.equal(await currentHex(), "#2a9d8f");
    assert.deepEqual((await recentHexes()).slice(0, 1), ["#2a9d8f"]);
    await waitFor(() => !visibleWindow(GRAB_TITLE), { what: "the grab window to go" });
    assert.equal(pointerState(), "free", "the pick let go of the pointer");
    await windowScreenshot(app, "eyedropper-picked");

    const rows = await historyRows();
    assert.equal(rows[0]?.title, "#2A9D8F", JSON.stringify(rows));
    assert.match(rows[0].subtitle, / · eyedropper$/);
  } finally {
    stopHelper(block.child);
  }
});

test("Escape during a pick cancels it and changes nothing", { timeout: 180000 }, async () => {
  await ensureApp();
  const block = await showBlock("#e76f51", { y: 400 });
  try {
    await openPicker();
    const before = { hex: await currentHex(), recent: await recentHexes() };
    await startPick();
    xdotool("mousemove", ...block.center.map(String));
    xdotool("key", "Escape");
    await nextToast(app, "EyeDropper cancelled", { timeout: 20000 });
    await waitFor(() => !visibleWindow(GRAB_TITLE), { what: "the grab window to go" });
    assert.equal(pointerState(), "free");
    // A click after the cancel is the block's own again, not a pick.
    xdotool("click", "1");
    await sleep(500);
    assert.deepEqual({ hex: await currentHex(), recent: await recentHexes() }, before);
    const rows = await historyRows();
    assert.ok(!rows.some((r) => r.title === "#E76F51"), JSON.stringify(rows));
  } finally {
    stopHelper(block.child);
  }
});

test("a pick over the app's own preview returns the preview's color", { timeout: 180000 }, async () => {
  await ensureApp();
  const historyBefore = (await historyRows()).length;
  await openPicker();
  // The picker's color was drawn afresh on this visit: the preview shows it.
  const expected = await currentHex();
  assert.match(expected, /^#[0-9a-f]{6}$/);
  // The panel's right padding, clear of its texts and buttons.
  const point = await screenPointOf("[data-testid=picker-preview]", (r) => [r.width - 10, r.height / 2]);
  await waitFor(() => rootPixel(...point) === expected, { timeout: 20000, what: `the preview in ${expected}` });
  await startPick();
  xdotool("mousemove", ...point.map(String), "click", "1");
  await nextToast(app, `Picked ${expected.toUpperCase()}`, { timeout: 20000 });
  assert.equal(await currentHex(), expected);
  assert.equal((await recentHexes())[0], expected);
  const rows = await historyRows();
  assert.equal(rows.length, historyBefore + 1);
  assert.equal(rows[0].title, expected.toUpperCase());
});

test("a reload or a closing window during a pick lets go of the screen", { timeout: 180000 }, async () => {
  await ensureApp();
  await openPicker();
  await startPick();
  await app.driver.navigate().refresh();
  await waitFor(() => !visibleWindow(GRAB_TITLE), { timeout: 20000, what: "the grab to end with the page" });
  assert.equal(pointerState(), "free");
  await waitFor(() => count("[data-module=dashboard]"), { timeout: 30000, what: "the studio after the reload" });

  await openPicker();
  await startPick();
  const pid = appPid(app.home);
  await app.quit();
  await waitFor(() => appPid(home) === null, { timeout: 20000, what: `the app (${pid}) to end` });
  assert.equal(pointerState(), "free");
});

test("at scale factor 2 the pick is the device pixel under the pointer, not its logical neighbour", { timeout: 180000 }, async () => {
  try {
    await ensureApp({ GDK_SCALE: "2" }, true);
    // One-pixel stripes: a logical pixel covers two of them.
    const [x0, y0, size] = [1700, 200, 160];
    const file = writePng(join(work, "stripes.png"), size, size, (x) => (x % 2 === 0 ? [32, 64, 96] : [208, 160, 128]));
    const block = startHelper("display", ["-title", "pigmora-stripes", "-geometry", `+${x0}+${y0}`, file], xenv());
    try {
      await waitFor(() => visibleWindow("pigmora-stripes"), { timeout: 20000, what: "the stripes window" });
      const y = y0 + 80;
      await waitFor(() => rootPixel(x0 + 80, y) === "#204060", { timeout: 20000, what: "the stripes on screen" });
      await openPicker();
      for (const x of [x0 + 81, x0 + 80]) {
        const expected = rootPixel(x, y);
        await startPick();
        xdotool("mousemove", String(x), String(y), "click", "1");
        await nextToast(app, `Picked ${expected.toUpperCase()}`, { timeout: 20000 });
        assert.equal(await currentHex(), expected, `at ${x}`);
      }
      assert.deepEqual((await recentHexes()).slice(0, 2), ["#204060", "#d0a080"]);
    } finally {
      stopHelper(block);
    }
  } finally {
    await app?.stop().catch(() => {});
    app = null;
  }
});

// --- The desktop portal, played by a stand-in on a private session bus

test("the desktop portal picks when it answers: parent handle, request token, color, a cancel, and the grab when it cannot pick", { timeout: 180000 }, async () => {
  const log = join(work, "portal.log");
  const portal = await startPortal([{ code: 0, color: [0.1647, 0.6157, 0.5608] }, { code: 1 }, { code: 2 }, { hold: true }], log);
  try {
    await ensureApp({ DBUS_SESSION_BUS_ADDRESS: portal.address }, true);
    const calls = () => (existsSync(log) ? readFileSync(log, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l)) : []);
    await openPicker();

    await markToasts(app);
    await $("[data-testid=picker-eyedropper]").click();
    await nextToast(app, "Picked #2A9D8F", { timeout: 20000 });
    assert.equal(await currentHex(), "#2a9d8f");
    assert.equal(visibleWindow(GRAB_TITLE), null, "no grab while the portal picks");
    const xid = Number.parseInt(await app.windowId(), 16);
    const [first] = calls();
    assert.equal(first.parent, `x11:${xid.toString(16)}`);
    assert.deepEqual(first.options, ["handle_token"]);
    assert.match(first.token, /^[A-Za-z0-9_]+$/);
    assert.match(first.path, /^\/org\/freedesktop\/portal\/desktop\/request\/\d+_\d+\//);

    const before = { hex: await currentHex(), recent: await recentHexes() };
    await markToasts(app);
    await $("[data-testid=picker-eyedropper]").click();
    await nextToast(app, "EyeDropper cancelled", { timeout: 20000 });
    assert.deepEqual({ hex: await currentHex(), recent: await recentHexes() }, before);
    const second = calls()[1];
    assert.notEqual(second.token, first.token, "a fresh token for each request");

    // A portal that cannot pick here (its desktop has no picker) leaves it to the grab.
    await startPick();
    assert.equal(calls().length, 3);
    xdotool("key", "Escape");
    await nextToast(app, "EyeDropper cancelled", { timeout: 20000 });
    await waitFor(() => !visibleWindow(GRAB_TITLE), { what: "the grab window to go" });

    // A page that goes away closes the portal's request.
    await waitFor(async () => (await $("[data-testid=picker-eyedropper]").getAttribute("disabled")) === null, { what: "the eyedropper again" });
    await $("[data-testid=picker-eyedropper]").click();
    await waitFor(() => calls().length === 4, { timeout: 20000, what: "the fourth request" });
    await app.driver.navigate().refresh();
    await waitFor(() => calls().some((c) => c.close === calls()[3].path), { timeout: 20000, what: "the request to be closed" });
    await waitFor(() => count("[data-module=dashboard]"), { timeout: 30000, what: "the studio after the reload" });

    const rows = await historyRows();
    assert.deepEqual(
      rows.filter((r) => r.subtitle.endsWith("eyedropper")).map((r) => r.title),
      ["#2A9D8F"],
    );
  } finally {
    await app?.stop().catch(() => {});
    app = null;
    portal.stop();
  }
});

// A Wayland session: the X root holds only X clients' pixels, so only the portal can pick.
test("where the screen cannot be read, the portal decides: offered with it, disabled with a plain reason without", { timeout: 180000 }, async () => {
  const eyedropper = async () => {
    await openModule(app, "picker", "[data-testid=color-picker]");
    const button = await $("[data-testid=picker-eyedropper]");
    return waitFor(
      async () => {
        const title = await button.getAttribute("title");
        // The host's answer replaces the first guess.
        return title === "Pick a color from the screen" && (await button.getAttribute("disabled")) !== null
          ? null
          : { title, disabled: (await button.getAttribute("disabled")) !== null };
      },
      { timeout: 20000, what: "the host's answer about picking" },
    );
  };
  let portal;
  try {
    await ensureApp({ XDG_SESSION_TYPE: "wayland" }, true);
    assert.deepEqual(await eyedropper(), {
      title: "Screen picking is not available: the desktop offers no color picker and this display cannot be read",
      disabled: true,
    });
    const direct = await app.invoke("plugin:screen|pick_color", {});
    assert.deepEqual(direct, { error: "Screen picking is not available: the desktop offers no color picker and this display cannot be read" });
    assert.equal(visibleWindow(GRAB_TITLE), null, "no grab of a screen that cannot be read");

    portal = await startPortal([{ code: 0, color: [1, 0.5, 0] }], join(work, "portal-wayland.log"));
    await ensureApp({ XDG_SESSION_TYPE: "wayland", DBUS_SESSION_BUS_ADDRESS: portal.address }, true);
    assert.deepEqual(await eyedropper(), { title: "Pick a color from the screen", disabled: false });
    await markToasts(app);
    await $("[data-testid=picker-eyedropper]").click();
    await nextToast(app, "Picked #FF8000", { timeout: 20000 });
  } finally {
    await app?.stop().catch(() => {});
    app = null;
    portal?.stop();
  }
});

// --- The window stays on the studio

async function onStudio() {
  return js(`return {
    url: location.href.startsWith("pigmo://localhost/"),
    sidebar: !!document.querySelector("button.studio-nav-item[data-module-key=picker]"),
  }`);
}

// Presses on the drag source, moves in steps onto `target` and lets go there.
async function dragFileOnto(file, target) {
  const source = startHelper(PYTHON, [X_HELPER, "drag-source", file, "1700", "700"], xenv());
  try {
    await waitFor(() => source.output.includes("ready") && visibleWindow("pigmora-drag-source"), {
      timeout: 20000,
      what: "the drag source window",
    });
    const [sx, sy] = [1760, 760];
    const args = ["mousemove", String(sx), String(sy), "mousedown", "1"];
    for (let i = 1; i <= 12; i++) {
      const x = Math.round(sx + ((target[0] - sx) * i) / 12);
      const y = Math.round(sy + ((target[1] - sy) * i) / 12);
      args.push("sleep", "0.05", "mousemove", String(x), String(y));
    }
    args.push("sleep", "0.3", "mousemove", String(target[0] + 1), String(target[1]), "sleep", "0.3", "mouseup", "1");
    xdotool(...args);
    await waitFor(() => source.output.includes("drag-end"), { timeout: 20000, what: "the drag to end" });
  } finally {
    stopHelper(source);
  }
}

test("files dragged onto the window never replace the studio; an image on the upload area gives its palette", { timeout: 240000 }, async () => {
  await ensureApp();
  await openPicker();
  const image = writePng(join(work, "halves.png"), 100, 50, (x) => (x < 50 ? [200, 30, 30] : [30, 30, 200]));
  const text = join(work, "notes.txt");
  writeFileSync(text, "not an image\n");

  // Onto the sidebar: nothing changes. The engine turns such a drop into a
  // load of the file only now and then; the host refuses each one it makes.
  const before = await currentHex();
  await markToasts(app);
  const sidebar = await screenPointOf("button.studio-nav-item[data-module-key=palettes]", (r) => [r.width / 2, r.height / 2]);
  const refusal = `refused to leave the studio for file://${image}`;
  for (let round = 0; round < 6 && !app.log.includes(refusal); round++) {
    await dragFileOnto(image, sidebar);
    await waitFor(() => app.log.includes(refusal), { timeout: 5000, what: "a refused load" }).catch(() => {});
    assert.deepEqual(await onStudio(), { url: true, sidebar: true }, `after drop ${round + 1}`);
  }
  assert.ok(app.log.includes(refusal), "one of the drops tried to load the file, and the host refused it");
  assert.equal(await count("[data-testid=picker-image]"), 0);
  assert.equal(await currentHex(), before);

  // Not an image, onto the upload area: ignored.
  const zone = () => screenPointOf("[data-testid=picker-dropzone]", (r) => [r.width / 2, r.height / 2]);
  await dragFileOnto(text, await zone());
  await sleep(1000);
  assert.deepEqual(await onStudio(), { url: true, sidebar: true });
  assert.equal(await count("[data-testid=picker-image]"), 0);
  assert.equal(await currentHex(), before);

  // An image onto the upload area: the same road as a chosen file.
  await dragFileOnto(image, await zone());
  await nextToast(app, "Extracted 2 colors", { timeout: 20000 });
  assert.deepEqual(await onStudio(), { url: true, sidebar: true });
  const swatches = await js("return [...document.querySelectorAll('[data-testid=picker-extracted-swatch]')].map((s) => s.title)");
  assert.deepEqual([...swatches].sort(), ["#1e1ec8", "#c81e1e"]);
  // Equal counts: the first met in the scan (the top-left red) leads.
  assert.equal(await currentHex(), "#c81e1e");
  await windowScreenshot(app, "eyedropper-dropped");
});

test('location = "file:///etc/hosts" from the page is refused and the studio stays', { timeout: 120000 }, async () => {
  await ensureApp();
  await openPicker();
  await js("window.__stayedHere = true");
  // The engine itself keeps a page of ours off file: addresses; the host refuses the rest.
  const targets = [
    ["file:///etc/hosts", false],
    ["https://example.com/", true],
    ["pigmo://localhost.evil/index.html", true],
    ["data:text/html,<p>gone</p>", true],
  ];
  for (const [target, logged] of targets) {
    await js(`location = ${JSON.stringify(target)}`);
    if (logged) {
      await waitFor(() => app.log.includes(`refused to leave the studio for ${target}`), {
        timeout: 20000,
        what: `the refusal of ${target} in the log`,
      });
    }
    // Had a load begun, this document would be going by now.
    await sleep(1500);
    assert.deepEqual(
      await js("return { stayed: window.__stayedHere === true, url: location.href.startsWith('pigmo://localhost/'), picker: !!document.querySelector('[data-testid=color-picker]') }"),
      { stayed: true, url: true, picker: true },
      target,
    );
  }
});

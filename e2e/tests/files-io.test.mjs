// Files in and out of the real app through the real dialogs: reads that fail
// or are too large, imports that local storage could not keep, a restore into
// an empty studio, a locked studio or another home, hostile names in the CSS
// export, card labels, bulk counts and the download fallback. One home for the
// file; the tests run in order and build on what the earlier ones made.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, closeSync, existsSync, mkdirSync, openSync, readFileSync, readdirSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";
import { transform } from "lightningcss";
import { PNG } from "pngjs";
import { By } from "selenium-webdriver";
import {
  answerFileDialog,
  answerFileDialogSurely,
  answerScriptDialog,
  backupPanelIdle,
  closeWindow,
  dialogShown,
  launch,
  makeHome,
  markToasts,
  newToasts,
  nextToast,
  openModule,
  recordScriptDialogs,
  removeHome,
  runPaletteCommand,
  selectClosed,
  saveIntoFolder,
  scriptDialogTexts,
  sleep,
  storageItems,
  waitFor,
} from "../harness.mjs";

const home = makeHome();
const work = join(home.home, "Work");
const out = join(home.home, "Out");
const homes = [home];

let app;

before(async () => {
  mkdirSync(work);
  mkdirSync(out);
  await start();
});

after(async () => {
  await app?.stop();
  for (const h of homes) removeHome(h);
});

async function start(inHome = home) {
  app = await launch({ home: inHome });
  await waitFor(() => count("[data-module=dashboard]"), { what: "the dashboard", timeout: 30000 });
}

async function restart(inHome = home) {
  await app.stop();
  await start(inHome);
}

// Each test that needs the app makes sure one is running.
async function live() {
  try {
    await app.driver.executeScript("return 1");
  } catch {
    await app?.stop().catch(() => {});
    await start();
  }
}

const $ = (css) => app.driver.findElement(By.css(css));
const count = (css) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);
// The text as the page holds it; a screen still fading in counts as hidden to WebDriver.
const textOf = (css) => app.driver.executeScript(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`);

const openExport = () => openModule(app, "export", "[data-testid=export-center] [data-testid=import-backup-card]");

const panelIdle = () => backupPanelIdle(app);

// A busy machine can make the chooser miss typed keys; the answer is given again.
const answer = (title, path, give = answerFileDialog) => answerFileDialogSurely(app, title, path, { give });

async function runPanel(button, path) {
  await openExport();
  await markToasts(app);
  await $(`[data-testid=${button}]`).click();
  await answer("Open File", path);
}

const importFrom = (path) => runPanel("import-palette", path);
const restoreFrom = (path) => runPanel("restore-backup", path);

function paletteFile(name, colors) {
  const path = join(work, `${name.replace(/\W+/g, "_")}.json`);
  writeFileSync(path, JSON.stringify({ name, colors: colors.map((hex) => ({ hex })) }));
  return path;
}

async function importPalette(name, colors) {
  await importFrom(paletteFile(name, colors));
  await nextToast(app, `Imported palette: ${name}`, { timeout: 30000 });
  await panelIdle();
}

async function chooseExport(name, format) {
  await openExport();
  await $("[data-testid=export-source-palette]").click();
  await $("[data-testid=export-item]").click();
  const option = await waitFor(
    async () => (await app.driver.findElements(By.xpath(`//*[@role="option"][normalize-space()=${JSON.stringify(name)}]`)))[0],
    { what: `the item ${name}` },
  );
  await option.click();
  await selectClosed(app);
  await waitFor(async () => (await textOf("[data-testid=export-item]")) === name, { what: `${name} chosen` });
  // The closing list can still cover the format buttons for a moment.
  const button = `[data-testid=export-format-${format}]`;
  await waitFor(
    async () => {
      await $(button).click().catch(() => {});
      return app.driver.executeScript(`return document.querySelector(arguments[0]).getAttribute("aria-pressed") === "true"`, button);
    },
    { what: `the format ${format} chosen`, interval: 200 },
  );
}

// The first toast since `markToasts` that `check` accepts.
const toastWhere = (check, what) =>
  waitFor(async () => (await newToasts(app)).find(check), { what, timeout: 60000 });

// Runs the chosen export and saves into `folder`; answers the written path.
async function exportInto(folder) {
  await markToasts(app);
  await $("[data-testid=export-run]").click();
  await answer("Save File", folder, saveIntoFolder);
  const toast = await toastWhere((t) => t.startsWith("Saved to "), "the export's toast");
  return toast.slice("Saved to ".length);
}

// Unique memory of the app and its WebKit helpers, in bytes.
function treeMemory(inHome = home) {
  const marker = `HOME=${inHome.home}\0`;
  let total = 0;
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "latin1").includes(marker)) continue;
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "latin1");
      for (const m of rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) total += Number(m[1]) * 1024;
    } catch {
      // gone, or not ours to read
    }
  }
  return total;
}

const MiB = 1024 * 1024;

// The record counts of the export centre's source buttons.
const sourceCounts = () =>
  app.driver.executeScript(`const o = {};
    for (const key of ["palette", "gradient", "brandkit"])
      o[key] = Number(document.querySelector("[data-testid=export-source-" + key + "] span:last-child").textContent);
    return o;`);

test("an empty studio offers Import & Backup, and a restore there brings the workspace back", async () => {
  await live();
  await openExport();
  assert.equal(await count("[data-testid=export-empty]"), 1, "nothing to export yet");
  assert.equal(await count("[data-testid=export-card]"), 0);

  // Something to back up: one palette, then the studio emptied again by hand.
  await importPalette("Harbour", ["#0b3d91", "#1e6fd9", "#7fb3ff"]);
  await markToasts(app);
  await $("[data-testid=create-backup]").click();
  await answer("Save File", out, saveIntoFolder);
  const saved = await toastWhere((t) => t.startsWith("Backup saved to "), "the backup's toast");
  const backup = saved.slice("Backup saved to ".length);
  assert.ok(existsSync(backup), backup);
  await panelIdle();

  await openModule(app, "palettes", "[data-testid=palette-manager]");
  await $('article[data-testid=palette-card][data-palette-name="Harbour"] [data-testid=palette-delete]').click();
  await waitFor(() => count("[data-testid=palette-delete-dialog]"), { what: "the delete question" });
  await $("[data-testid=palette-delete-confirm]").click();
  await waitFor(async () => (await count("article[data-testid=palette-card]")) === 0, { what: "no palettes" });
  await sleep(300); // the closing dialog's overlay still takes clicks for a moment

  await openExport();
  assert.equal(await count("[data-testid=export-empty]"), 1);
  await recordScriptDialogs(app);
  await restoreFrom(backup);
  await answerScriptDialog(app, true, { timeout: 20000 });
  assert.match((await scriptDialogTexts(app)).at(-1), /\nPalettes: 1\n/);
  await nextToast(app, "Backup restored successfully");
  await panelIdle();
  assert.equal(await count("[data-testid=export-empty]"), 0, "the whole screen once the palette is back");
  assert.equal(await textOf("[data-testid=export-item]"), "Harbour");
});

test("stored values that are no colors are marked in the palette manager and the export centre", async () => {
  await live();
  await importPalette("Odd Values", ["#112233", "banana", "#ff0000; }"]);
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  const card = 'article[data-testid=palette-card][data-palette-name="Odd Values"]';
  await waitFor(() => count(card), { what: "the card" });
  const strip = await app.driver.executeScript(
    `return [...document.querySelectorAll(arguments[0] + " [data-testid=palette-strip] [data-hex]")].map((s) => [s.dataset.hex, s.dataset.invalid ?? null, s.title]);`,
    card,
  );
  assert.deepEqual(strip, [
    ["#112233", null, ""],
    ["banana", "true", "Not a color: banana"],
    ["#ff0000; }", "true", "Not a color: #ff0000; }"],
  ]);
  assert.equal(await textOf(`${card} [data-testid=palette-count]`), "3 colors");
  assert.equal(await textOf(`${card} [data-testid=palette-invalid-count]`), "2 not colors");

  await chooseExport("Odd Values", "json");
  assert.match(await textOf("[data-testid=export-invalid-colors]"), /^2 values are not colors: banana, #ff0000; }\./);
});

test("a bulk JSON export counts the files written and the dialogs cancelled", async () => {
  await live();
  const folder = join(out, "bulk");
  mkdirSync(folder);
  await openExport();
  await markToasts(app);
  await $("[data-testid=export-all-json]").click();
  // Two palettes: the first saved, the second's dialog cancelled.
  await answer("Save File", folder, saveIntoFolder);
  await answer("Save File", null);
  await nextToast(app, "Exported 1 palettes as JSON, 1 skipped", { timeout: 30000 });
  assert.equal(readdirSync(folder).length, 1);
});

test("a write that is refused lands in Downloads and the toast names the full path, also for name (1)", async () => {
  await live();
  // A place no write can reach, whatever the user.
  const refused = "/proc/harbour.json";
  const expected = [join(home.downloads, "harbour.json"), join(home.downloads, "harbour (1).json")];
  for (const landed of expected) {
    await chooseExport("Harbour", "json");
    await markToasts(app);
    await $("[data-testid=export-run]").click();
    await answer("Save File", refused);
    const message = `— saved to ${landed} instead`;
    const toast = await toastWhere((t) => t.endsWith(message), `the toast naming ${landed}`);
    assert.match(toast, /^Could not write \/proc\/harbour\.json \(.+\) — saved to /);
    assert.equal(JSON.parse(readFileSync(landed, "utf8")).name, "Harbour");
  }
});

function cssProperties(css) {
  const names = [];
  transform({
    filename: "all-palettes.css",
    code: Buffer.from(css),
    errorRecovery: false,
    visitor: {
      Declaration(declaration) {
        if (declaration.property === "custom") names.push(declaration.value.name);
      },
    },
  });
  return names;
}

test('"All palettes as CSS" with hostile names is valid CSS holding every palette\'s variables', async () => {
  await live();
  const hostile = ["A&B <Pro>", "Brand (v2.0)", "Sea", "sea", "100% {Red}; x"];
  for (const name of hostile) await importPalette(name, ["#101010", "#202020"]);
  await openExport();
  await markToasts(app);
  await $("[data-testid=export-all-css]").click();
  await answer("Save File", out, saveIntoFolder);
  const path = await toastWhere((t) => t.startsWith("Saved to "), "the CSS toast");
  const css = readFileSync(path.slice("Saved to ".length), "utf8");
  const names = cssProperties(css);
  // Every palette: the five above, Odd Values (1 of its 3 values is a color) and Harbour (3).
  assert.equal(names.length, hostile.length * 2 + 1 + 3, css);
  assert.equal(new Set(names).size, names.length, "no palette overrides another");
  for (const name of ["--a&b--pro--1", "--brand-(v2.0)-2", "--sea-1", "--harbour-3"]) assert.ok(names.includes(name), name);
});

// Label places of the card (800 x 200 units; padding 16, names at y 40, hexes at y 160).
function labelChecks(colors) {
  const n = colors.length;
  const w = (800 - 16 * (n + 1)) / n;
  return colors.map((hex, i) => {
    const x = 16 + i * (w + 16);
    return {
      hex,
      name: { left: x + 10, right: x + w - 2, top: 26, bottom: 44, background: hex },
      code: { left: x + 10, right: x + w + 2, top: 147, bottom: 164, background: "#0a0a0a" },
      // Between this hex and the next one only the card shows.
      gap: i < n - 1 ? { left: x + w + 16 - 3, right: x + w + 16 + 9, top: 147, bottom: 164 } : null,
    };
  });
}

const channels = (hex) => [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16));
const luminance = ([r, g, b]) => {
  const lin = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
};
const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

// The strongest contrast that a pixel in the box has against `background`.
function strongest(image, scale, box, background) {
  const bg = channels(background);
  let best = 1;
  for (let y = Math.floor(box.top * scale); y < Math.ceil(box.bottom * scale); y++) {
    for (let x = Math.floor(box.left * scale); x < Math.ceil(box.right * scale); x++) {
      const at = (y * image.width + x) * 4;
      best = Math.max(best, contrast([image.data[at], image.data[at + 1], image.data[at + 2]], bg));
    }
  }
  return best;
}

function assertLabelsReadable(image, scale, colors, what) {
  for (const [i, cell] of labelChecks(colors).entries()) {
    assert.ok(strongest(image, scale, cell.name, cell.name.background) >= 4.5, `${what}: the name of cell ${i + 1} (${cell.hex}) stands out`);
    assert.ok(strongest(image, scale, cell.code, cell.code.background) >= 4.5, `${what}: the hex of cell ${i + 1} (${cell.hex}) stands out`);
    if (cell.gap) assert.ok(strongest(image, scale, cell.gap, "#0a0a0a") < 1.2, `${what}: the hexes of cells ${i + 1} and ${i + 2} stay apart`);
  }
}

test("SVG and PNG cards of a light palette and of 20 colors draw every label readable and apart", async () => {
  await live();
  const light = ["#f5f5f5", "#f59e0b", "#ffffff", "#fde68a", "#e0f2fe"];
  const twenty = Array.from({ length: 20 }, (_, i) => (i % 2 ? "#f5f5f5" : `#${(i * 12).toString(16).padStart(2, "0")}80c0`));
  const cards = join(out, "cards");
  mkdirSync(cards);
  for (const [name, colors] of [["Light Card", light], ["Twenty Card", twenty]]) {
    await importPalette(name, colors);
    await chooseExport(name, "svg");
    const svg = await exportInto(cards);
    for (const scale of [1, 2]) {
      const image = PNG.sync.read(
        execFileSync("rsvg-convert", ["-w", String(800 * scale), "-h", String(200 * scale), "-f", "png", svg]),
      );
      assertLabelsReadable(image, scale, colors, `${name} SVG at scale ${scale}`);
    }
    await chooseExport(name, "png");
    const png = PNG.sync.read(readFileSync(await exportInto(cards)));
    assert.deepEqual([png.width, png.height], [1600, 400]);
    assertLabelsReadable(png, 2, colors, `${name} PNG`);
  }
});

test("a read that fails ends with the file's name and the reason, and the buttons come back", async () => {
  await live();
  const pipe = join(work, "pipe.json");
  execFileSync("mkfifo", [pipe]);
  const cases = [
    ["import-palette", pipe, 'Import failed: Could not read "pipe.json": not a regular file'],
    // Offset 0 of a process's memory is never mapped: the read fails with EIO.
    ["restore-backup", "/proc/self/mem", 'Restore failed: Could not read "mem": Input/output error'],
  ];
  for (const [button, path, message] of cases) {
    await runPanel(button, path);
    assert.deepEqual(await nextToast(app, message, { timeout: 30000 }), [message]);
    await panelIdle();
  }
});

test("a 100 MB file is refused before it is read, and the app's memory does not grow", async (t) => {
  await live();
  const big = join(work, "big.json");
  const fd = openSync(big, "w");
  const chunk = Buffer.alloc(MiB, " ");
  for (let i = 0; i < 100; i++) writeSync(fd, chunk);
  closeSync(fd);
  await openExport();
  await sleep(1000);
  const before = treeMemory();
  await importFrom(big);
  const message = 'Import failed: Could not read "big.json": the file is too large (over 64 MiB)';
  await nextToast(app, message, { timeout: 30000 });
  await panelIdle();
  const grown = treeMemory() - before;
  t.diagnostic(`unique memory of the app's processes grew by ${(grown / MiB).toFixed(1)} MiB`);
  assert.ok(grown < 16 * MiB, `grew by ${(grown / MiB).toFixed(1)} MiB`);
});

test("an import that local storage could not keep is refused and storage stays byte-identical", async () => {
  await live();
  // 226,695 colors, about 20 MB: far more than the 5 M characters local storage holds.
  const path = join(work, "huge.json");
  const colors = Array.from({ length: 226_695 }, (_, i) => `{"hex":"#${(i * 73).toString(16).padStart(6, "0").slice(-6)}","name":"Color ${i}"}`);
  writeFileSync(path, `{"name":"Huge","colors":[${colors.join(",")}]}`);
  await openExport();
  await sleep(1000); // no save on its way
  const storedBefore = await storageItems(app);
  await importFrom(path);
  const toast = await toastWhere((t) => t.startsWith("Import failed: "), "the refusal");
  assert.match(toast, /^Import failed: This palette is too large to keep — the workspace would need about \d+\.\d MB of the 5\.0 MB the studio can store$/);
  await panelIdle();
  await sleep(1000);
  assert.deepEqual(await storageItems(app), storedBefore);
  assert.ok(!(await newToasts(app)).some((t) => t.startsWith("Imported palette")));
});

test("after a save that did not fit, a later change that fits is stored", async () => {
  await live();
  await openExport();
  await sleep(1000);
  // Fill local storage up to the last few characters.
  const filled = await app.driver.executeScript(`
    let used = 0;
    for (let i = 0; i < localStorage.length; i++) { const k = localStorage.key(i); used += k.length + localStorage.getItem(k).length; }
    let size = 5 * 1024 * 1024 - used;
    for (; size > 0; size -= 256) { try { localStorage.setItem("e2e-filler", "x".repeat(size)); return size; } catch {} }
    return 0;`);
  assert.ok(filled > 0, "the filler fits");
  const counts = await sourceCounts();
  const stored = async () => (await storageItems(app))["quorvel-studio-encrypted-v1"];
  const before = await stored();
  // A new gradient makes the workspace larger: its save cannot fit.
  await runPaletteCommand(app, "action-new-gradient");
  await sleep(1500);
  assert.equal(await stored(), before, "the save did not fit");
  await app.driver.executeScript(`localStorage.removeItem("e2e-filler")`);
  await runPaletteCommand(app, "action-new-brandkit");
  await sleep(1500);
  await restart();
  await openExport();
  assert.deepEqual(await sourceCounts(), { ...counts, gradient: counts.gradient + 1, brandkit: counts.brandkit + 1 });
});

test("a restore that the studio locks under says to unlock and try again", async () => {
  await live();
  const backup = readdirSync(out).find((f) => f.endsWith(".quorvel-backup"));
  assert.ok(backup, "the backup of the first test");
  // Auto-lock after one idle minute, read at start.
  await app.driver.executeScript(`localStorage.setItem("quorvel-security-v1", JSON.stringify({ state: { autoLockMinutes: 1 }, version: 0 }))`);
  await closeWindow(app);
  await restart();
  await openExport();
  await markToasts(app);
  await $("[data-testid=restore-backup]").click();
  await waitFor(() => dialogShown(app, "Open File"), { what: "the open dialog", timeout: 20000 });
  // No activity while the dialog is open: the studio locks.
  await waitFor(() => count("[data-slot=lock-screen]"), { what: "the lock screen", timeout: 120000, interval: 1000 });
  await answer("Open File", join(out, backup));
  await nextToast(app, "Restore failed: The studio locked while the backup was opening — unlock it and try again", { timeout: 30000 });
});

test("a backup from another home is refused: backups open only on the installation that made them", async () => {
  const backup = readdirSync(out).find((f) => f.endsWith(".quorvel-backup"));
  const other = makeHome();
  homes.push(other);
  const copy = join(other.home, backup);
  copyFileSync(join(out, backup), copy);
  await app.stop();
  await start(other);
  await openExport();
  await restoreFrom(copy);
  const message = "Restore failed: Backup was made by another Pigmora installation — backups open only on the installation that made them";
  assert.deepEqual(await nextToast(app, message, { timeout: 30000 }), [message]);
  await panelIdle();
  assert.equal(await count("[data-testid=export-empty]"), 1, "nothing restored");
});

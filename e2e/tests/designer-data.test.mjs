// What goes wrong for a designer, mended, in the real app: backups that
// outlive a data reset, the generator's seed typed key by key, the contrast
// suggestions, cancelled save dialogs, long names, gradient previews of an
// unfinished hex, and hex fields that take drafts. One home for the file; a
// second home makes the backup of "another installation".
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { By, Key } from "selenium-webdriver";
import {
  SCRIPT_DIALOG_TITLE,
  answerFileDialog,
  answerFileDialogSurely,
  answerScriptDialog,
  launch,
  makeHome,
  markToasts,
  newToasts,
  nextToast,
  openModule,
  recordScriptDialogs,
  removeHome,
  saveIntoFolder,
  scriptDialogTexts,
  sleep,
  storageItems,
  visibleWindows,
  waitFor,
  WORKSPACE_KEY as WORKSPACE,
  clickUntil,
} from "../harness.mjs";

const SAVE = "Save File";
const NOT_HERE = "Restore failed: Backup was made by another Pigmora installation — backups open only on the installation that made them";

const home = makeHome();
const backups = join(home.home, "Backups");
const exports = join(home.documents, "Pigmora");
const otherHome = makeHome();
const otherBackups = join(otherHome.home, "Backups");

let app = null;

before(async () => {
  mkdirSync(backups);
  mkdirSync(exports, { recursive: true });
  mkdirSync(otherBackups);
  await ensureApp();
});

// Another installation, with its own storage secret and salt, makes a backup
// while the main app is closed; answers the backup's path.
async function backupOfAnotherInstallation() {
  await app?.stop();
  app = await launch({ home: otherHome });
  try {
    await dashboard();
    await savePalette("Elsewhere");
    return await backUp(otherBackups);
  } finally {
    await app.stop();
    app = null;
  }
}

after(async () => {
  await app?.stop();
  removeHome(home);
  removeHome(otherHome);
});

// Each test makes sure there is a live app of the main home.
async function ensureApp() {
  if (app) {
    try {
      await app.driver.executeScript("return 1");
      return;
    } catch {
      await app.stop().catch(() => {});
    }
  }
  app = await launch({ home });
  await dashboard();
}

const dashboard = () => waitFor(() => count("[data-module=dashboard]"), { what: "the dashboard", timeout: 30000 });
const $ = (css) => app.driver.findElement(By.css(css));
const count = (css) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);
const js = (body, ...args) => app.driver.executeScript(body, ...args);
// Quiet for longer than a save's delay: no save or toast is on its way.
const settle = () => sleep(900);

async function savePalette(name) {
  await openModule(app, "generator", "[data-testid=generator-save]");
  await retype("[data-testid=generator-name]", name);
  await markToasts(app);
  await $("[data-testid=generator-save]").click();
  await nextToast(app, `Palette "${name.trim()}" saved`, { timeout: 20000 });
}

// Makes a backup through the real save dialog into `folder`; answers its path.
async function backUp(folder) {
  await openModule(app, "export", "[data-testid=import-backup-card]");
  await markToasts(app);
  await $("[data-testid=create-backup]").click();
  await saveIntoFolder(app, SAVE, folder, { timeout: 20000 });
  const toast = await waitFor(async () => (await newToasts(app)).find((t) => t.startsWith("Backup saved to ")), {
    what: "the backup's toast",
    timeout: 30000,
  });
  return toast.slice("Backup saved to ".length);
}

// Starts a restore and answers its open dialog; a busy chooser may miss the keys once.
async function restoreFrom(path) {
  await openModule(app, "export", "[data-testid=import-backup-card]");
  await markToasts(app);
  await $("[data-testid=restore-backup]").click();
  await answerFileDialogSurely(app, "Open File", path);
}

async function paletteNames() {
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  await sleep(400);
  return js(`return [...document.querySelectorAll("article[data-testid=palette-card]")].map((c) => c.dataset.paletteName);`);
}

// Replaces a field's text by typing `text` key by key, as a user does.
async function retype(css, text) {
  const field = await $(css);
  await js("arguments[0].focus(); arguments[0].select();", field);
  await field.sendKeys(Key.BACK_SPACE);
  if (text) await field.sendKeys(text);
  return field;
}

const value = (css) => js(`return document.querySelector(${JSON.stringify(css)}).value`);
const style = (css, property) =>
  js(`const e = document.querySelector(${JSON.stringify(css)}); return e ? getComputedStyle(e)[arguments[0]] : null;`, property);

// WCAG contrast, computed here independently of the app.
function luminance(hex) {
  const digits = hex.replace("#", "");
  const full = digits.length === 3 ? [...digits].map((c) => c + c).join("") : digits;
  const [r, g, b] = [0, 2, 4].map((i) => {
    const c = Number.parseInt(full.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function ratio(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test("a backup made before a data reset restores after it; the reset also removes set-aside copies", async () => {
  await ensureApp();
  await savePalette("Before Reset");
  const path = await backUp(backups);
  assert.equal(basename(path).endsWith(".quorvel-backup"), true);
  const saltBefore = JSON.parse((await storageItems(app))[WORKSPACE]).salt;
  // A copy of an unreadable workspace, as the start-up sets one aside.
  await js(`localStorage.setItem("${WORKSPACE}-unreadable-1700000000000", "{}")`);

  await openModule(app, "settings", "[data-testid=settings-screen]");
  // The first click on a screen just opened may be taken before its button
  // acts (as in the settings file): given again until the question shows.
  await clickUntil(app, "[data-testid=settings-reset]", "[data-testid=settings-reset-dialog]", "the reset dialog");
  const dialog = await app.driver.findElement(By.css("[data-testid=settings-reset-dialog]"));
  assert.match(await dialog.getText(), /Backups you have already saved stay restorable\./);
  await $("[data-testid=settings-reset-confirm]").click();
  // The page reloads into an empty studio.
  await waitFor(async () => (await paletteNames()).length === 0, { what: "the empty studio", timeout: 30000 });
  await savePalette("After Reset");
  await settle();
  const items = await storageItems(app);
  assert.deepEqual(Object.keys(items).filter((k) => k.startsWith(`${WORKSPACE}-`)), [], "no set-aside copy left");
  assert.notEqual(JSON.parse(items[WORKSPACE]).salt, saltBefore, "the reset drew a new salt");

  await recordScriptDialogs(app);
  await restoreFrom(path);
  await answerScriptDialog(app, true, { timeout: 30000 });
  assert.match((await scriptDialogTexts(app)).at(-1), /^Restore backup from .*\?\nThis will REPLACE all current data\.\n\nPalettes: 1\n/);
  await nextToast(app, "Backup restored successfully", { timeout: 30000 });
  assert.deepEqual(await paletteNames(), ["Before Reset"]);
});

test("a backup from another installation is refused with its own message and the workspace stays byte-identical", async () => {
  const foreignBackup = await backupOfAnotherInstallation();
  assert.ok(existsSync(foreignBackup), "the other home's backup");
  await ensureApp();
  const names = await paletteNames();
  // Every change of screen is saved too: settle on the export centre first.
  await openModule(app, "export", "[data-testid=import-backup-card]");
  await settle();
  const before = await storageItems(app);
  await restoreFrom(foreignBackup);
  assert.deepEqual(await nextToast(app, NOT_HERE, { timeout: 30000 }), [NOT_HERE]);
  assert.deepEqual(visibleWindows(app, SCRIPT_DIALOG_TITLE), [], "no restore question");
  await settle();
  assert.deepEqual(await storageItems(app), before);
  assert.deepEqual(await paletteNames(), names);
});

test("typing a seed key by key keeps the palette and its locks until the seed parses", async () => {
  await ensureApp();
  await openModule(app, "generator", "[data-testid=generator-seed]");
  const tiles = () =>
    js(`return [...document.querySelectorAll("[data-testid=generator-swatch]")].map((t) => ({ hex: t.dataset.hex, locked: t.dataset.locked === "true" }));`);
  await waitFor(async () => (await tiles()).length === 5, { what: "five tiles" });
  // Lock the second tile.
  await js(`document.querySelectorAll("[data-testid=generator-swatch]")[1].querySelector('[title="Lock color"]').click()`);
  await waitFor(async () => (await tiles())[1].locked, { what: "the lock" });
  const locked = (await tiles())[1];

  const field = await retype("[data-testid=generator-seed]", "");
  let palette = await tiles();
  let typed = "";
  for (const key of "#3b82f6") {
    typed += key;
    await field.sendKeys(key);
    await waitFor(async () => (await value("[data-testid=generator-seed]")) === typed, { what: `the seed ${typed}` });
    const parses = typed.length === 4 || typed.length === 7;
    const now = await tiles();
    assert.equal(now.length, 5, `${typed}: five tiles`);
    assert.deepEqual(now[1], locked, `${typed}: the locked tile stays`);
    const invalid = await js(`return document.querySelector("[data-testid=generator-seed]").getAttribute("aria-invalid")`);
    assert.equal(invalid, String(!parses), `${typed}: marked while it does not parse`);
    const swatch = await style("[data-testid=generator-seed-swatch]", "backgroundColor");
    if (parses) {
      assert.notDeepEqual(now, palette, `${typed}: a new palette`);
      assert.equal(swatch, typed === "#3b8" ? "rgb(51, 187, 136)" : "rgb(59, 130, 246)", typed);
    } else {
      assert.deepEqual(now, palette, `${typed}: the palette stays`);
      assert.equal(swatch, "rgba(0, 0, 0, 0)", `${typed}: no color while invalid`);
    }
    palette = now;
  }
});

test("Reach AA and Reach AAA apply a color that truly meets the target, or say plainly that none can", async () => {
  await ensureApp();
  await openModule(app, "accessibility", "[data-testid=accessibility-checker]");
  const pairs = [
    // mid-tone backgrounds with white text
    ["#ffffff", "#e67e22"],
    ["#ffffff", "#3498db"],
    ["#ffffff", "#2ecc71"],
    ["#ffffff", "#7c3aed"],
    // light backgrounds with dark text
    ["#777777", "#ffffff"],
    ["#888888", "#f5f5dc"],
    ["#3b82f6", "#eff6ff"],
    // neither black nor white reaches AAA here
    ["#ffffff", "#808080"],
    ["#000000", "#767676"],
  ];
  for (const [fg, bg] of pairs) {
    for (const [button, target] of [["a11y-reach-aa", 4.5], ["a11y-reach-aaa", 7]]) {
      const what = `${fg} on ${bg} for ${target}:1`;
      await retype("[data-testid=a11y-foreground-input]", fg);
      await retype("[data-testid=a11y-background-input]", bg);
      await waitFor(async () => (await value("[data-testid=a11y-foreground-input]")) === fg, { what: `the pair ${what}` });
      await markToasts(app);
      await $(`[data-testid=${button}]`).click();
      const reachable = Math.max(ratio("#ffffff", bg), ratio("#000000", bg)) >= target;
      const toast = await waitFor(async () => (await newToasts(app))[0], { what: `the answer for ${what}` });
      if (reachable) {
        const match = /^Suggested color: (#[0-9A-F]{6}) \(ratio: ([\d.]+):1\)$/.exec(toast);
        assert.ok(match, `${what}: ${toast}`);
        await $("[data-testid=a11y-apply]").click();
        await waitFor(async () => (await count("[data-testid=a11y-suggestion]")) === 0, { what: "the card to go" });
        const applied = await value("[data-testid=a11y-foreground-input]");
        assert.equal(applied.toUpperCase(), match[1], what);
        assert.ok(ratio(applied, bg) >= target, `${what}: ${applied} gives ${ratio(applied, bg).toFixed(2)}`);
      } else {
        assert.equal(toast, `No text color can reach ${target}:1 on this background`, what);
        assert.equal(await count("[data-testid=a11y-suggestion]"), 0, `${what}: nothing proposed`);
        assert.equal(await value("[data-testid=a11y-foreground-input]"), fg, `${what}: nothing changed`);
      }
    }
  }
});

test("a cancelled save dialog shows no success anywhere", async () => {
  await ensureApp();
  const cancel = async (what, start) => {
    await markToasts(app);
    await start();
    await answerFileDialog(app, SAVE, null, { timeout: 20000 });
    await settle();
    assert.deepEqual(await newToasts(app), [], `${what}: no toast`);
  };
  if ((await paletteNames()).length === 0) await savePalette("To Export");
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  await $("article[data-testid=palette-card] [data-testid=palette-open]").click();
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the edit dialog" });
  for (const format of ["json", "css", "png"]) {
    await cancel(`palette ${format}`, () => $(`[data-testid=palette-export-menu] [data-export-format=${format}]`).click());
  }
  await $("[data-testid=palette-editor-done]").click();
  await waitFor(async () => (await count("[data-testid=palette-editor]")) === 0, { what: "the editor to close" });
  await sleep(300);

  await openModule(app, "gradient", "[data-testid=gradient-studio]");
  if (!(await count("[data-testid=gradient-export]"))) await $("[data-testid=gradient-new]").click();
  await cancel("gradient CSS", () => $("[data-testid=gradient-export]").click());

  await openModule(app, "brand", "[data-testid=brand-builder]");
  if (!(await count("[data-testid=brand-export-css]"))) await $("[data-testid=brand-new]").click();
  await cancel("brand kit CSS", () => $("[data-testid=brand-export-css]").click());
  await cancel("brand guide", () => $("[data-testid=brand-export-guide]").click());

  await openModule(app, "export", "[data-testid=export-center]");
  await cancel("export centre", () => $("[data-testid=export-run]").click());
  await cancel("all palettes as CSS", () => $("[data-testid=export-all-css]").click());
  await cancel("all palettes as JSON", () => $("[data-testid=export-all-json]").click());

  await openModule(app, "bulk", "[data-testid=bulk-generator]");
  await $("[data-testid=bulk-generate]").click();
  await waitFor(() => count("[data-testid=bulk-swatch]"), { what: "bulk colors", timeout: 30000 });
  await cancel("bulk export", () => $("[data-testid=bulk-export]").click());
  assert.deepEqual(readdirSync(home.downloads), [], "no download either");
});

test("a palette with a 400-character name exports through the real dialog under a capped name", async () => {
  await ensureApp();
  const name = "Sunset Boulevard ".repeat(24).slice(0, 400);
  assert.equal(name.length, 400);
  await savePalette(name);
  const shown = name.trim();

  // The export centre's rule keeps the name's own characters.
  await openModule(app, "export", "[data-testid=export-center]");
  await $("[data-testid=export-source-palette]").click();
  await $("[data-testid=export-format-json]").click();
  await markToasts(app);
  await $("[data-testid=export-run]").click();
  await saveIntoFolder(app, SAVE, exports, { timeout: 20000 });
  const toast = await waitFor(async () => (await newToasts(app)).find((t) => t.startsWith("Saved to ")), { what: "the export's toast", timeout: 30000 });
  const path = toast.slice("Saved to ".length);
  const file = basename(path);
  assert.equal(file, `${"sunset-boulevard-".repeat(8).slice(0, 120)}.json`);
  assert.ok(Buffer.byteLength(file.replace(/\.json$/, "")) <= 120);
  assert.equal(JSON.parse(readFileSync(path, "utf8")).name, shown);

  // The palette manager's rule as well.
  await openModule(app, "palettes", "[data-testid=palette-manager]");
  await js(`[...document.querySelectorAll("article[data-testid=palette-card]")].find((c) => c.dataset.paletteName === arguments[0]).querySelector("[data-testid=palette-open]").click()`, shown);
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the edit dialog" });
  await markToasts(app);
  await $("[data-testid=palette-export-menu] [data-export-format=css]").click();
  await saveIntoFolder(app, SAVE, exports, { timeout: 20000 });
  const css = await waitFor(async () => (await newToasts(app)).find((t) => t.startsWith("Saved to ")), { what: "the CSS export's toast", timeout: 30000 });
  assert.equal(basename(css), `${"sunset-boulevard-".repeat(8).slice(0, 120)}.css`);
  assert.ok(existsSync(css.slice("Saved to ".length)));
  await $("[data-testid=palette-editor-done]").click();
  await waitFor(async () => (await count("[data-testid=palette-editor]")) === 0, { what: "the editor to close" });
  await sleep(300);
});

test("gradient previews paint no gradient while a stop's hex is incomplete", async () => {
  await ensureApp();
  await openModule(app, "gradient", "[data-testid=gradient-studio]");
  await $("[data-testid=gradient-new]").click();
  await waitFor(() => count("[data-testid=gradient-stop-hex]"), { what: "the stops" });
  const paints = async () => ({
    preview: await style("[data-testid=gradient-preview]", "backgroundImage"),
    bar: await style("[data-testid=gradient-stop-bar]", "backgroundImage"),
    thumbnail: await js(`const item = [...document.querySelectorAll("[data-testid=gradient-list-item]")][0]; return getComputedStyle(item.querySelector("span")).backgroundImage;`),
    marker: await style("[data-testid=gradient-stop-marker]", "backgroundColor"),
  });
  const before = await paints();
  assert.match(before.preview, /gradient/);
  await retype("[data-testid=gradient-stop-hex]", "#ab");
  await waitFor(async () => (await js(`return document.querySelector("[data-testid=gradient-css]").textContent`)).includes("#ab 0%"), {
    what: "the CSS line with #ab",
  });
  assert.deepEqual(await paints(), { preview: "none", bar: "none", thumbnail: "none", marker: "rgba(0, 0, 0, 0)" });

  (await $("[data-testid=gradient-stop-hex]")).sendKeys("c");
  await waitFor(async () => (await paints()).preview !== "none", { what: "the completed gradient" });
  const after = await paints();
  for (const part of ["preview", "bar", "thumbnail"]) assert.match(after[part], /rgb\(170, 187, 204\)/, part);
  assert.equal(after.marker, "rgb(170, 187, 204)");
});

test("hex fields take drafts: the accent color and the picker's hex, key by key", async () => {
  await ensureApp();
  const fields = [
    ["settings", "[data-testid=settings-screen]", "[data-testid=settings-accent-text]", "[data-testid=settings-accent-swatch]"],
    ["picker", "[data-testid=picker-hex-input]", "[data-testid=picker-hex-input]", "[data-testid=picker-current]"],
  ];
  for (const [module, ready, css, swatch] of fields) {
    await openModule(app, module, ready);
    const field = await retype(css, "");
    let typed = "";
    for (const key of "#f05a28") {
      typed += key;
      await field.sendKeys(key);
      await waitFor(async () => (await value(css)) === typed, { what: `${module}: ${typed} in the field` });
    }
    await waitFor(async () => (await style(swatch, "backgroundColor")) === "rgb(240, 90, 40)", { what: `${module}: the stored color` });
    // An unfinished edit goes back to the stored value once the field is left.
    await retype(css, "#12");
    assert.equal(await style(swatch, "backgroundColor"), "rgb(240, 90, 40)", `${module}: nothing stored for #12`);
    await js(`document.querySelector(${JSON.stringify(css)}).blur()`);
    await waitFor(async () => (await value(css)) === "#f05a28", { what: `${module}: the stored value back` });
  }
});

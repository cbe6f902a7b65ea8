// Settings in the real app: the theme buttons, the preferences stored with
// the workspace (read back from it), the auto-lock timeout kept across a
// restart, the storage figures, the fixed lists, and "Reset all data", which
// empties the workspace and keeps the audit log.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import {
  clickOn,
  clickUntil,
  AUDIT_KEY,
  WORKSPACE_KEY,
  chooseOption,
  countOf,
  appPerTest,
  openModule,
  pasteInto,
  runPaletteCommand,
  storageItems,
  storedWorkspace,
  waitFor,
  waitForEqual,
  waitForStored,
} from "../harness.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "settings", "[data-testid=settings-screen] [data-testid=settings-about]");
const settings = (check, what) => waitForStored(app, (w) => check(w.settings), what).then((w) => w.settings);
const rootClass = () => app.driver.executeScript("return document.documentElement.className");
const stats = () =>
  app.driver.executeScript(`const o = {}; for (const t of document.querySelectorAll("[data-testid=storage-stat]")) o[t.dataset.stat] = t.querySelector("[data-slot=stat-value]").textContent.trim(); return o;`);

test("the theme buttons, the accent text, the switches and the generation defaults are stored as set", async () => {
  await open();
  await runPaletteCommand(app, "action-new-palette");
  await open();
  const initial = (await waitForStored(app, () => true, "the workspace")).settings;

  const theme = await rootClass();
  const other = theme === "dark" ? "light" : "dark";
  await clickOn(app, `[data-testid=settings-theme-${theme}]`);
  await new Promise((r) => setTimeout(r, 600));
  assert.equal(await rootClass(), theme, "the current theme's button changes nothing");
  await clickOn(app, `[data-testid=settings-theme-${other}]`);
  await waitForStored(app, (w) => w.theme === other, `the ${other} theme`);
  assert.equal(await rootClass(), other);
  await clickOn(app, `[data-testid=settings-theme-${theme}]`);
  await waitForStored(app, (w) => w.theme === theme, `the ${theme} theme again`);

  // Accent text: only a color is stored, with "#" put in front.
  const accent = [
    ["ABC", "#ABC"],
    ["#6366f1", "#6366f1"],
    ["#6366f1a", "#6366f1"],
    ["blue", "#6366f1"],
    ["  #10b981  ", null],
  ];
  for (const [typed, expected] of accent) {
    await pasteInto(app, "[data-testid=settings-accent-text]", typed);
    await app.driver.executeScript("document.activeElement?.blur?.()");
    if (expected === null) {
      const stored = (await settings((s) => /#10b981/i.test(s.accentColor), "the trimmed accent")).accentColor;
      assert.equal(stored.trim(), "#10b981");
    } else {
      await settings((s) => s.accentColor === expected, `the accent ${expected} after "${typed}"`);
      await waitFor(async () => (await $("[data-testid=settings-accent-text]").then((e) => e.getAttribute("value"))) === expected, { what: `the field showing ${expected}` });
    }
  }

  for (const [css, field] of [["settings-show-hex", "showHexOnSwatch"], ["settings-reduce-motion", "reduceMotion"]]) {
    const before = (await storedWorkspace(app)).settings[field];
    await clickOn(app, `[data-testid=${css}]`);
    await settings((s) => s[field] === !before, `${field} switched`);
    await clickOn(app, `[data-testid=${css}]`);
    await settings((s) => s[field] === before, `${field} back`);
  }

  const thumb = await $("[data-testid=settings-palette-size] [role=slider]");
  for (const [key, size] of [[Key.HOME, 3], [Key.END, 20], [Key.ARROW_LEFT, 19]]) {
    await thumb.sendKeys(key);
    await settings((s) => s.defaultPaletteSize === size, `palette size ${size}`);
  }
  for (const [css, label, field, value] of [
    ["settings-default-harmony", "Random", "defaultHarmony", "custom"],
    ["settings-default-harmony", "Split Complementary", "defaultHarmony", "split-complementary"],
    ["settings-copy-format", "CMYK", "copyFormat", "cmyk"],
  ]) {
    await chooseOption(app, `[data-testid=${css}]`, label);
    await settings((s) => s[field] === value, `${field} ${value}`);
  }
  assert.deepEqual(Object.keys((await storedWorkspace(app)).settings).sort(), Object.keys(initial).sort(), "no field added or lost");
});

test("the auto-lock timeout reads Never at 0, survives a restart, and the session row follows the lock", async () => {
  await open();
  const thumb = await $("[data-testid=settings-autolock] [role=slider]");
  await thumb.sendKeys(Key.HOME);
  await waitFor(async () => (await $("[data-testid=settings-autolock-value]").then((e) => e.getText())) === "Never", { what: "Never" });
  for (let i = 0; i < 5; i++) await thumb.sendKeys(Key.ARROW_RIGHT);
  await waitFor(async () => (await $("[data-testid=settings-autolock-value]").then((e) => e.getText())) === "5 min", { what: "5 min" });
  assert.equal(await $("[data-testid=settings-session-status]").then((e) => e.getText()), "Unlocked — auto-lock monitoring active");

  app = await keeper.restart();
  await open();
  assert.equal(await $("[data-testid=settings-autolock-value]").then((e) => e.getText()), "5 min");

  await clickOn(app, "[data-testid=settings-lock-now]");
  await waitFor(() => countOf(app, "[data-slot=lock-screen]"), { what: "the lock screen" });
  await clickOn(app, "[data-slot=lock-screen] button");
  await open();
  // Back to manual only, for the tests after this one.
  await (await $("[data-testid=settings-autolock] [role=slider]")).sendKeys(Key.HOME);
  await waitFor(async () => (await $("[data-testid=settings-autolock-value]").then((e) => e.getText())) === "Never", { what: "Never again" });
});

test("the storage figures and the fixed lists; Reset all data empties the workspace and keeps the audit log", async () => {
  await open();
  await runPaletteCommand(app, "action-new-gradient");
  await open();
  const w = await waitForStored(app, (s) => s.gradients.length > 0, "a gradient");
  await new Promise((r) => setTimeout(r, 800));
  const items = await storageItems(app);
  const expected = {
    Palettes: String(w.palettes.length),
    Gradients: String(w.gradients.length),
    "Brand Kits": String(w.brandKits.length),
    Projects: String(w.projects.length),
    History: String(w.history.length),
    Favorites: String(w.history.filter((h) => h.favorite === true).length),
    Storage: `~ ${(items[WORKSPACE_KEY].length / 1024).toFixed(1)} KB`,
    Mode: "Offline",
  };
  await waitForEqual(stats, expected, "the storage figures");
  const shortcuts = await app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=settings-shortcut]")].map((li) => [...li.children].map((c) => c.textContent.trim()))`);
  assert.deepEqual(shortcuts, [
    ["Switch between modules", "⌘ 1-9, 0, S"],
    ["Open Command Palette", "⌘ K"],
    ["Shuffle palette in Color Generator", "Space"],
    ["Close dialogs / Command Palette", "Esc"],
  ]);
  const about = await $("[data-testid=settings-about]").then((e) => e.getText());
  for (const line of ["Pigmora v11.0.0 by Quorvel Tech LTD", "Enterprise Color Intelligence Platform", "Build: QUORVEL-PGM-11.0.0-20260703", "Publisher: Quorvel Tech LTD (quorveltech.com)", "Support: support@quorveltech.com"]) {
    assert.ok(about.includes(line), `About: ${line}`);
  }

  // Cancel keeps everything; "Reset everything" starts the studio empty.
  const audit = JSON.parse(items[AUDIT_KEY]);
  await clickUntil(app, "[data-testid=settings-reset]", "[data-testid=settings-reset-dialog]", "the reset question");
  await clickOn(app, "[data-testid=settings-reset-cancel]");
  await waitFor(async () => (await countOf(app, "[data-testid=settings-reset-dialog]")) === 0, { what: "the question to close" });
  assert.ok((await storageItems(app))[WORKSPACE_KEY], "kept after Cancel");
  await new Promise((r) => setTimeout(r, 300));
  await clickUntil(app, "[data-testid=settings-reset]", "[data-testid=settings-reset-dialog]", "the reset question");
  await clickOn(app, "[data-testid=settings-reset-confirm]");
  await waitFor(async () => (await app.driver.executeScript("return !!document.querySelector('[data-module=dashboard]')")) === true, { what: "the studio after the reload" });
  const counts = await app.driver.executeScript(`const o = {}; for (const c of document.querySelectorAll("[data-stat]")) o[c.dataset.stat] = c.querySelector("[data-slot=stat-value]")?.textContent; return o;`);
  assert.deepEqual(counts, { Palettes: "0", Gradients: "0", Projects: "0", Favorites: "0" });
  assert.equal(await rootClass(), "dark");
  const kept = JSON.parse((await storageItems(app))[AUDIT_KEY]);
  assert.deepEqual(kept.slice(0, audit.length).map((e) => e.hash), audit.map((e) => e.hash), "the audit log stays");
});

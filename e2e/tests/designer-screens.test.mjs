// What a designer sees across the screens, in the real app: the Appearance
// preferences acting on other screens and after a restart, relative times that
// move on, the project details kept in view, untitled palettes, save dialogs
// that open in a sensible folder, long names at the minimum window size, and
// the small truths of the security screens.
// One home for the whole file; each test makes sure it has a live app.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import {
  answerFileDialog,
  appPid,
  chooseOption,
  dialogShown,
  launch,
  makeHome,
  markToasts,
  nextToast,
  removeHome,
  saveIntoFolder,
  sleep,
  waitFor,
  windowScreenshot,
} from "../harness.mjs";

const home = makeHome();
let app = null;

after(async () => {
  await app?.stop();
  removeHome(home);
});

// A system dialog left open by a failed test blocks the window: start afresh then.
const fileDialogOpen = () => dialogShown(app, "Save File") || dialogShown(app, "Open File");

async function ensureApp() {
  if (app && appPid(home) !== null && !fileDialogOpen()) {
    // Page dialogs left open by a failed test close with Escape.
    for (let i = 0; i < 3 && (await count("[role=dialog], [role=alertdialog]")) > 0; i++) {
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await sleep(300);
    }
    return app;
  }
  await app?.stop().catch(() => {});
  app = await launch({ home });
  await waitFor(() => js("return !!document.querySelector('[data-module]')"), { what: "the studio", timeout: 30000 });
  return app;
}

async function restart() {
  await app?.stop();
  app = null;
  return ensureApp();
}

const js = (script, ...args) => app.driver.executeScript(script, ...args);
const q = (css) => JSON.stringify(css);
const count = (css) => js(`return document.querySelectorAll(${q(css)}).length`);

async function click(css, what = css) {
  const el = await waitFor(async () => (await app.driver.findElements(By.css(css)))[0], { what, timeout: 20000 });
  await el.click();
  return el;
}

async function openModule(key) {
  await js("document.activeElement?.blur?.()");
  await click(`button.studio-nav-item[data-module-key="${key}"]`, `the ${key} row`);
  await waitFor(async () => (await js("return document.querySelector('[data-module]')?.dataset.module")) === key, {
    what: `the ${key} screen`,
    timeout: 20000,
  });
}

// Sets a field's whole text at once, as a paste does (React sees one change).
async function setField(css, text) {
  await waitFor(() => count(css), { what: css, timeout: 20000 });
  await js(
    `const el = document.querySelector(arguments[0]);
     const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event("input", { bubbles: true }));`,
    css,
    text,
  );
}

async function resizeWindow(width, height) {
  const id = await app.windowId();
  execFileSync("xdotool", ["windowsize", id, String(width), String(height)], {
    env: { ...process.env, DISPLAY: app.display },
  });
  await waitFor(async () => (await js("return window.innerWidth")) === width, { what: `a ${width} px window`, timeout: 20000 });
}

async function createPaletteNamed(name) {
  await openModule("palettes");
  const newButton = await waitFor(
    async () => {
      for (const el of await app.driver.findElements(By.css("button")))
        if ((await el.getText()).trim() === "New Palette") return el;
      return null;
    },
    { what: "New Palette", timeout: 20000 },
  );
  await newButton.click();
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the palette editor", timeout: 20000 });
  await setField("[data-testid=palette-name-input]", name);
}

async function closeEditor() {
  await click("[data-testid=palette-editor-done]");
  await waitFor(async () => (await count("[data-testid=palette-editor]")) === 0, { what: "the editor to close" });
}

async function createProject(name) {
  await openModule("projects");
  await click("[data-testid=projects-new]");
  await waitFor(() => count("[data-testid=new-project-dialog]"), { what: "the new project dialog" });
  await setField("[data-testid=new-project-name]", name);
  await click("[data-testid=new-project-create]");
  await waitFor(async () => (await count("[data-testid=new-project-dialog]")) === 0, { what: "the dialog to close" });
}

// --- Preferences ------------------------------------------------------------

const ACCENT = "#e11d48";
const ACCENT_RGB = "rgb(225, 29, 72)";
const PICKED = "#2563eb";
const PICKED_RGB = "rgb(37, 99, 235)";

// Each preference's effect, read on a screen other than Settings.
const effects = {
  async accent() {
    await openModule("palettes");
    const read = () =>
      js(`return {
        highlight: getComputedStyle(document.documentElement).getPropertyValue("--highlight").trim(),
        activeRow: getComputedStyle(document.querySelector(".studio-nav-item[data-active=true]")).color,
      }`);
    // The row's colour glides to its active look (unless motion is reduced): read it once it rests.
    let last = await read();
    await waitFor(
      async () => {
        await sleep(400);
        const now = await read();
        const still = JSON.stringify(now) === JSON.stringify(last);
        last = now;
        return still;
      },
      { what: "the active row's colour to settle", timeout: 20000 },
    );
    return last;
  },
  async showHex() {
    await openModule("palettes");
    await click("[data-testid=palette-open]");
    await waitFor(() => count("[data-testid=palette-swatch]"), { what: "the swatches" });
    const shown = await js(`return {
      swatches: document.querySelectorAll("[data-testid=palette-swatch]").length,
      hex: document.querySelectorAll("[data-testid=palette-swatch] [data-slot=swatch-hex]").length,
    }`);
    await closeEditor();
    return shown.hex === shown.swatches && shown.hex > 0 ? "shown" : shown.hex === 0 ? "hidden" : "mixed";
  },
  async reduceMotion() {
    await openModule("history");
    // A screen that just mounted: its fade and the first row's entrance.
    return js(`const fade = document.querySelector("[data-module=history] .studio-fade");
      const row = document.querySelector("[data-testid=history-row]");
      return {
        attribute: document.documentElement.getAttribute("data-reduce-motion"),
        fadeAnimation: getComputedStyle(fade).animationName,
        rowTransition: getComputedStyle(row.querySelector("button")).transitionDuration,
        rowOpacity: getComputedStyle(row).opacity,
      }`);
  },
  async copyFormat() {
    await openModule("history");
    const rows = await app.driver.findElements(By.css("[data-testid=history-row][data-kind=color]"));
    assert.ok(rows.length > 0, "a color entry in the history");
    // The copy button names what it copies in its title.
    return js(`return document.querySelector("[data-testid=history-row][data-kind=color] [data-testid=history-action] button").title`);
  },
};

const defaults = {
  // The stored default accent, not the theme's violet: the setting shows what the studio uses.
  accent: { highlight: "#6366f1", activeRow: "rgb(99, 102, 241)" },
  showHex: "shown",
  copyFormat: `Copy ${PICKED}`,
};

const changed = {
  accent: { highlight: ACCENT, activeRow: ACCENT_RGB },
  showHex: "hidden",
  reduceMotion: { attribute: "true", fadeAnimation: "none", rowTransition: "0s", rowOpacity: "1" },
  copyFormat: `Copy ${PICKED_RGB}`,
};

test("the four Appearance preferences act on other screens and after a restart", { timeout: 300000 }, async () => {
  await ensureApp();
  // Something to look at: a palette and a color in the history.
  await createPaletteNamed("Swatches");
  await closeEditor();
  await openModule("picker");
  // A screen that has only just opened on a busy machine can miss the typed
  // color: it is typed again until the picker shows it as its current color.
  const pickerHex = () => js("return document.querySelector('[data-testid=picker-hex-input]')?.value");
  let typedAt = 0;
  await waitFor(
    async () => {
      const current = await js("const el = document.querySelector('[data-testid=picker-current]'); return el && getComputedStyle(el).backgroundColor");
      if (current === PICKED_RGB) return true;
      if (Date.now() - typedAt > 3000) {
        typedAt = Date.now();
        await setField("[data-testid=picker-hex-input]", PICKED);
      }
      return false;
    },
    { what: "the picker to take the typed color", interval: 200 },
  );
  await click("[data-testid=picker-save]");
  await waitFor(async () => (await pickerHex()) === PICKED, { what: "the picked color" });

  // Before: the accent setting's default already drives the highlights.
  assert.deepEqual(await effects.accent(), defaults.accent);
  assert.equal(await effects.showHex(), defaults.showHex);
  assert.equal(await effects.copyFormat(), defaults.copyFormat);
  assert.equal((await effects.reduceMotion()).attribute, null);

  await openModule("settings");
  await setField("[data-testid=settings-accent-text]", ACCENT);
  await click("[data-testid=settings-show-hex]");
  await click("[data-testid=settings-reduce-motion]");
  await chooseOption(app, "[data-testid=settings-copy-format]", "RGB");

  const seen = async () => ({
    accent: await effects.accent(),
    showHex: await effects.showHex(),
    reduceMotion: await effects.reduceMotion(),
    copyFormat: await effects.copyFormat(),
  });
  assert.deepEqual(await seen(), changed, "right after the change");
  // The workspace is saved shortly after the last change.
  await sleep(1500);
  await restart();
  assert.deepEqual(await seen(), changed, "after a restart");

  // And back: each switch restores the earlier look.
  await openModule("settings");
  await click("[data-testid=settings-show-hex]");
  await click("[data-testid=settings-reduce-motion]");
  await chooseOption(app, "[data-testid=settings-copy-format]", "HEX");
  assert.equal(await effects.showHex(), "shown");
  assert.equal(await effects.copyFormat(), defaults.copyFormat);
  assert.equal((await effects.reduceMotion()).attribute, null);
});

// --- Relative times -----------------------------------------------------------

test("relative times move on while a screen stays open", { timeout: 180000 }, async () => {
  await ensureApp();
  await createProject("Clockwork");
  const screens = [
    ["history", "[data-testid=history-row] [data-testid=history-subtitle]"],
    ["projects", "[data-testid=project-row] [data-testid=project-row-meta]"],
    ["security", "[data-testid=audit-entry] span:nth-child(2)"],
  ];
  for (const [module, css] of screens) {
    await openModule(module);
    const text = () => js(`return document.querySelector(${q(css)})?.textContent ?? ""`);
    await waitFor(async () => (await text()) !== "", { what: `a time on ${module}` });
    const before = await text();
    // Minutes: "less than a minute ago" is 0; the clock may already be ahead from the screen before.
    const minutes = (t) => (/less than a minute/.test(t) ? 0 : Number(/(\d+) minutes? ago/.exec(t)?.[1] ?? NaN));
    const was = minutes(before);
    assert.ok(Number.isFinite(was), `${module} shows minutes: "${before}"`);
    // Ten minutes pass for the page's clock, with the screen left as it is.
    await js("window.__pigmoraAdvanceClock(10 * 60 * 1000)");
    let after = "";
    await waitFor(async () => [was + 10, was + 11].includes(minutes((after = await text()))), {
      what: `the time on ${module} to move on (was "${before}")`,
      timeout: 10000,
    }).catch(() => assert.fail(`${module}: "${before}" became "${after}"`));
  }
});

// --- Projects -------------------------------------------------------------------

test("the details of a project picked low in a long list stay in view", { timeout: 300000 }, async () => {
  await ensureApp();
  await resizeWindow(1024, 700);
  for (let i = 1; i <= 14; i++) await createProject(`Campaign ${String(i).padStart(2, "0")}`);
  await openModule("projects");
  // The oldest project is the lowest row.
  const rows = await app.driver.findElements(By.css("[data-testid=project-row]"));
  const last = rows[rows.length - 1];
  await js("arguments[0].scrollIntoView({ block: 'end' })", last);
  await last.click();
  await waitFor(() => count("[data-testid=project-details]"), { what: "the details" });
  await sleep(300);
  const view = await js(`const scroller = document.querySelector("[data-testid=projects-screen]");
    const box = scroller.getBoundingClientRect();
    const details = document.querySelector("[data-testid=project-details]").getBoundingClientRect();
    return { scrolled: scroller.scrollTop, top: details.top - box.top, bottom: box.bottom - details.top, height: box.height };`);
  assert.ok(view.scrolled > 0, "the list was scrolled");
  assert.ok(view.top >= 0 && view.top < view.height / 2, `the details start in the upper half of the view: ${JSON.stringify(view)}`);
  await windowScreenshot(app, "designer-projects-details-in-view");
});

// --- Untitled palettes ----------------------------------------------------------

test("a palette with an empty name shows Untitled, which opens its editor, in an aligned row", { timeout: 120000 }, async () => {
  await ensureApp();
  await createPaletteNamed("Named");
  await closeEditor();
  await createPaletteNamed("");
  await closeEditor();
  const card = "[data-testid=palette-card][data-palette-name='']";
  const title = await js(`const b = document.querySelector(${q(`${card} [data-testid=palette-open]`)});
    return { text: b.textContent, width: b.getBoundingClientRect().width }`);
  assert.equal(title.text, "Untitled");
  assert.ok(title.width > 20, "a title wide enough to click");
  const strips = await js(`return [...document.querySelectorAll("[data-testid=palette-card]")].slice(0, 2)
    .map((c) => c.querySelector("[data-testid=palette-strip]").getBoundingClientRect().top - c.getBoundingClientRect().top)`);
  assert.equal(strips[0], strips[1], "the strips of the untitled and the named card start at the same height");
  await click(`${card} [data-testid=palette-open]`);
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the editor of the untitled palette" });
  assert.equal(await js("return document.querySelector('[data-testid=palette-name-input]').value"), "");
  await closeEditor();
});

// --- Save dialog folders -------------------------------------------------------

async function exportJson(name) {
  await openModule("palettes");
  await click(`[data-testid=palette-card][data-palette-name="${name}"] [data-testid=palette-open]`);
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the editor" });
  await markToasts(app);
  await click("[data-export-format=json]");
}

test("save dialogs open in ~/Documents/Pigmora, then in the folder last used", { timeout: 180000 }, async () => {
  await ensureApp();
  const studio = join(home.documents, "Pigmora");
  mkdirSync(studio, { recursive: true });
  await createPaletteNamed("Folder One");
  await closeEditor();

  // A bare name typed in the dialog lands in the folder it opened in.
  await exportJson("Folder One");
  await answerFileDialog(app, "Save File", "folder-one.json");
  await nextToast(app, `Saved to ${join(studio, "folder-one.json")}`, { timeout: 20000 });
  await closeEditor();

  const elsewhere = join(home.home, "elsewhere");
  mkdirSync(elsewhere);
  await exportJson("Folder One");
  await saveIntoFolder(app, "Save File", elsewhere);
  await nextToast(app, `Saved to ${join(elsewhere, "folder-one.json")}`, { timeout: 20000 });
  await closeEditor();

  await exportJson("Folder One");
  await answerFileDialog(app, "Save File", "again.json");
  await nextToast(app, `Saved to ${join(elsewhere, "again.json")}`, { timeout: 20000 });
  await closeEditor();
  assert.ok(existsSync(join(elsewhere, "again.json")));
});

test("without ~/Documents/Pigmora the first dialog of a run opens in the home folder", { timeout: 180000 }, async () => {
  rmSync(join(home.documents, "Pigmora"), { recursive: true, force: true });
  await restart();
  await exportJson("Folder One");
  await answerFileDialog(app, "Save File", "at-home.json");
  await nextToast(app, `Saved to ${join(home.home, "at-home.json")}`, { timeout: 20000 });
  await closeEditor();
  assert.ok(existsSync(join(home.home, "at-home.json")));
});

// --- Long names at the minimum window size -------------------------------------

const LONG_WORD = "Supercalifragilisticexpialidocious".repeat(8);
const LONG_WORDS = Array.from({ length: 30 }, (_, i) => `Campaign${i}`).join(" ");

test("long names wrap or are cut with a tooltip at 1,024 x 700", { timeout: 300000 }, async () => {
  await ensureApp();
  await resizeWindow(1024, 700);

  // Brand kit: an unbroken name wraps inside the preview; nothing scrolls sideways.
  await openModule("brand");
  await click("[data-testid=brand-new]");
  await waitFor(() => count("[data-testid=brand-editor]"), { what: "the brand kit editor" });
  await setField("[data-testid=brand-name]", LONG_WORD);
  await waitFor(async () => (await js("return document.querySelector('[data-testid=brand-preview-heading]').textContent")) === LONG_WORD, {
    what: "the preview heading",
  });
  const brand = await js(`const editor = document.querySelector("[data-testid=brand-editor]");
    const preview = document.querySelector("[data-testid=brand-preview]");
    return { editorScroll: editor.scrollWidth - editor.clientWidth, preview: preview.getBoundingClientRect().width,
             editor: editor.getBoundingClientRect().width, page: document.documentElement.scrollWidth - window.innerWidth,
             listTitle: document.querySelector("[data-testid=brand-list-item][data-active=true] span[title]")?.title }`);
  assert.equal(brand.editorScroll, 0, "the editor does not scroll sideways");
  assert.equal(brand.page, 0, "the page does not scroll sideways");
  assert.ok(brand.preview < brand.editor, `the preview (${brand.preview} px) fits the editor (${brand.editor} px)`);
  assert.equal(brand.listTitle, LONG_WORD, "the list shows the whole name as a tooltip");
  await windowScreenshot(app, "designer-long-brand-name");

  // Project: the toast keeps to a few lines; the list row is cut with the name as tooltip.
  await openModule("projects");
  await markToasts(app);
  await click("[data-testid=projects-new]");
  await setField("[data-testid=new-project-name]", LONG_WORDS);
  await click("[data-testid=new-project-create]");
  await nextToast(app, `Project "${LONG_WORDS}" created`);
  const toast = await js(`const t = [...document.querySelectorAll("[data-sonner-toast]")].pop();
    const title = t.querySelector("[data-title]");
    return { height: t.getBoundingClientRect().height, lines: title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight) }`);
  assert.ok(toast.lines <= 3.05, `the toast text keeps to three lines: ${JSON.stringify(toast)}`);
  const row = await js(`const r = [...document.querySelectorAll("[data-testid=project-row-name]")].find((n) => n.textContent === arguments[0]);
    return { title: r.title, cut: r.scrollWidth > r.clientWidth }`, LONG_WORDS);
  assert.deepEqual(row, { title: LONG_WORDS, cut: true });
  await windowScreenshot(app, "designer-long-project-toast");

  // Palette card: cut, with the whole name as tooltip.
  await createPaletteNamed(LONG_WORD);
  await closeEditor();
  const card = await js(`const b = document.querySelector('[data-testid=palette-card] [data-testid=palette-open]');
    const card = b.closest("[data-testid=palette-card]");
    return { title: b.title, inside: b.getBoundingClientRect().right <= card.getBoundingClientRect().right }`);
  assert.deepEqual(card, { title: LONG_WORD, inside: true });
  await windowScreenshot(app, "designer-long-palette-name");

  // Sidebar: with counts on three rows every label is read in full.
  await openModule("gradient");
  await click("[data-testid=gradient-new]");
  await waitFor(async () => (await count("[data-slot=nav-count]")) >= 3, { what: "three counts in the sidebar" });
  const labels = await js(`return [...document.querySelectorAll(".studio-nav-item")].map((b) => {
      const label = b.querySelector("span.truncate");
      return { key: b.dataset.moduleKey, cut: label.scrollWidth > label.clientWidth, count: b.querySelector("[data-slot=nav-count]")?.textContent ?? null };
    })`);
  assert.ok(labels.filter((l) => l.count !== null).length >= 3, `rows with counts: ${JSON.stringify(labels)}`);
  assert.deepEqual(labels.filter((l) => l.cut), [], "no sidebar label is cut");
  await windowScreenshot(app, "designer-sidebar-1024");
});

// --- Security screens -------------------------------------------------------

test("auto-lock set to Never is not called monitoring", { timeout: 120000 }, async () => {
  await ensureApp();
  await openModule("settings");
  const slider = await click("[data-testid=settings-autolock] [role=slider]");
  const status = () => js("return document.querySelector('[data-testid=settings-session-status]').textContent");
  await slider.sendKeys(Key.END);
  await waitFor(async () => (await js("return document.querySelector('[data-testid=settings-autolock-value]').textContent")) === "60 min", {
    what: "60 min",
  });
  assert.equal(await status(), "Unlocked — auto-lock monitoring active");
  await slider.sendKeys(Key.HOME);
  await waitFor(async () => (await js("return document.querySelector('[data-testid=settings-autolock-value]').textContent")) === "Never", {
    what: "Never",
  });
  assert.equal(await status(), "Unlocked — auto-lock off (manual lock only)");
  await openModule("security");
  const autoLock = await js("return document.querySelector('[data-testid=security-autolock]').textContent");
  assert.match(autoLock, /StatusDisabled/);
  assert.match(autoLock, /Never \(manual only\)/);
});

test("a broken audit chain names the first entry that fails", { timeout: 180000 }, async () => {
  await ensureApp();
  await openModule("security");
  // A third entry to edit, whatever the earlier tests left: a lock and an
  // unlock add two.
  const entries = () => js(`return JSON.parse(localStorage.getItem("quorvel-audit-log-v1") ?? "[]").length`);
  while ((await entries()) < 3) {
    const before = await entries();
    await click("[data-testid=security-encryption-lock]");
    await waitFor(() => count("[data-slot=lock-screen]"), { what: "the lock screen" });
    await click("[data-slot=lock-screen] button");
    await waitFor(() => count("[data-testid=security-screen] [data-testid=security-audit]"), { what: "the security center after unlocking" });
    await waitFor(async () => (await entries()) >= before + 2, { what: "the lock and unlock entries" });
  }
  await waitFor(async () => (await js("return document.querySelector('[data-testid=security-chain]')?.textContent")) === "CHAIN OK", {
    what: "CHAIN OK",
  });
  // Someone edits the third entry by hand.
  const target = await js(`const log = JSON.parse(localStorage.getItem("quorvel-audit-log-v1"));
    const entry = log[2]; entry.detail = "edited"; localStorage.setItem("quorvel-audit-log-v1", JSON.stringify(log));
    return entry.seq;`);
  await click("[data-testid=security-refresh]");
  await waitFor(async () => (await js("return document.querySelector('[data-testid=security-chain]')?.textContent")) === "CHAIN BROKEN", {
    what: "CHAIN BROKEN",
  });
  assert.equal(
    await js("return document.querySelector('[data-testid=security-chain-broken-at]').textContent"),
    `First failing entry: #${target}`,
  );
  assert.deepEqual(await js("return [...document.querySelectorAll('[data-testid=audit-entry][data-failing]')].map((e) => Number(e.dataset.seq))"), [target]);
  await windowScreenshot(app, "designer-chain-broken");
});

test("an unreadable image in the picker says so and changes nothing", { timeout: 120000 }, async () => {
  await ensureApp();
  const broken = join(home.home, "broken.png");
  writeFileSync(broken, "this is no image");
  await openModule("picker");
  const before = await js("return document.querySelector('[data-testid=picker-hex-input]').value");
  await markToasts(app);
  const input = await app.driver.findElement(By.css("[data-testid=picker-upload-input]"));
  await input.sendKeys(broken);
  await nextToast(app, "This file could not be read as an image", { timeout: 20000 });
  assert.equal(await js("return document.querySelector('[data-testid=picker-hex-input]').value"), before);
  assert.equal(await count("[data-testid=picker-extracted]"), 0);
});

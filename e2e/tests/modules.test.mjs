// Every module of the studio opens in the real app without reaching the crash
// screen, by its sidebar row and by its keyboard shortcut.
import { test, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { keepApp, openModule, pressCtrl, sleep, waitFor, windowScreenshot } from "../harness.mjs";

const keeper = keepApp();
let app;

beforeEach(async () => {
  app = await keeper.ensure();
});
after(async () => {
  await keeper.stop();
});

const modules = [
  ["dashboard", "1"],
  ["generator", "2"],
  ["palettes", "3"],
  ["gradient", "4"],
  ["brand", "5"],
  ["picker", "6"],
  ["accessibility", "7"],
  ["projects", "8"],
  ["history", "9"],
  ["export", "0"],
  ["bulk", "b"],
  ["security", "s"],
  ["settings", ","],
];

async function state() {
  return app.driver.executeScript(`return {
    module: document.querySelector("[data-module]")?.dataset.module ?? null,
    crashed: !!document.querySelector("[data-slot=crash-screen]"),
    placeholder: /not available in this build/.test(document.querySelector("[data-module]")?.textContent ?? ""),
  }`);
}

test("each module opens from its sidebar row with a real screen", { timeout: 300000 }, async () => {
  for (const [key] of modules) {
    await app.driver.findElement(By.css(`button.studio-nav-item[data-module-key="${key}"]`)).click();
    const s = await waitFor(async () => {
      const now = await state();
      return now.module === key || now.crashed ? now : null;
    }, { what: `module ${key}` });
    assert.deepEqual(s, { module: key, crashed: false, placeholder: false }, key);
    await sleep(400);
    await windowScreenshot(app, `module-${key}`);
  }
});

test("each module opens from its keyboard shortcut", { timeout: 300000 }, async () => {
  // Bulk is Ctrl+Shift+B; the other letters are plain Ctrl.
  for (const [key, shortcut] of [...modules].reverse()) {
    await app.driver.executeScript("document.activeElement?.blur?.()");
    await pressCtrl(app, shortcut, { shift: key === "bulk" });
    const s = await waitFor(async () => {
      const now = await state();
      return now.module === key || now.crashed ? now : null;
    }, { what: `shortcut of ${key}` });
    assert.equal(s.crashed, false, key);
    assert.equal(s.module, key);
  }
});

// Each screen's own scrolling: every scroll area stays inside the main area,
// once the screen has come to rest (a size the engine settles later would
// push the bottom of the page out of reach), and scrolls to its very end.
const SCROLL_AREAS = `
  const main = document.querySelector("main").getBoundingClientRect();
  const root = document.querySelector("[data-module]");
  const box = root.getBoundingClientRect();
  const areas = [root, ...root.querySelectorAll("*")].filter((e) => /auto|scroll/.test(getComputedStyle(e).overflowY) && e.clientHeight > 0);
  return {
    rootFills: Math.abs(box.top - main.top) < 1 && Math.abs(box.bottom - main.bottom) < 1 && Math.abs(box.width - main.width) < 1,
    areas: areas.map((e) => {
      e.scrollTop = e.scrollHeight;
      const r = e.getBoundingClientRect();
      return { slot: e.dataset.slot ?? e.className.slice(0, 40), inside: r.top >= main.top - 1 && r.bottom <= main.bottom + 1, atEnd: e.scrollTop + e.clientHeight >= e.scrollHeight - 1 };
    }),
  };`;

test("each module's scroll areas stay inside the main area and reach their end", { timeout: 300000 }, async () => {
  for (const [key] of modules) {
    await openModule(app, key, `[data-module=${key}]`);
    await waitFor(() => app.driver.executeScript(`return document.getAnimations().every((a) => a.playState !== "running")`), {
      what: `the ${key} screen at rest`,
      timeout: 30000,
    });
    await sleep(1500);
    const { rootFills, areas } = await app.driver.executeScript(SCROLL_AREAS);
    assert.ok(rootFills, `the ${key} screen fills the main area`);
    assert.ok(areas.length > 0, `the ${key} screen scrolls inside itself`);
    for (const a of areas) {
      assert.ok(a.inside, `${key}: the scroll area ${a.slot} lies inside the main area`);
      assert.ok(a.atEnd, `${key}: the scroll area ${a.slot} scrolls to its end`);
    }
  }
});

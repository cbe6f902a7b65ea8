// A working designer's scale in the real app: 10,000 bulk swatches, a
// workspace of 2,000 palettes, and local storage filled to its limit. The
// palettes come from the bulk generator's "Save as palette(s)" (20 colors
// each), as a designer would make them. One home for the file; each test
// makes sure it has a live app, and the later ones build on the palettes of
// the earlier ones.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { closeWindow, launch, makeHome, markToasts, nextToast, pressCtrl, removeHome, sleep, waitFor } from "../harness.mjs";

const home = makeHome();
let app = null;
const NOTICE =
  "Your latest changes could not be saved: the workspace no longer fits in local storage. They stay open in this " +
  "window and each new change tries again. Export a backup in the Export Center, then remove palettes you no longer need.";

after(async () => {
  await app?.stop();
  removeHome(home);
});

async function alive() {
  if (app) {
    try {
      await app.driver.executeScript("return 1");
      return app;
    } catch {
      await app.stop().catch(() => {});
    }
  }
  app = await launch({ home });
  await waitFor(() => count("[data-module=dashboard]"), { what: "the dashboard", timeout: 30000 });
  return app;
}

async function restart() {
  await app?.stop();
  app = null;
  return alive();
}

const script = (body, ...args) => app.driver.executeScript(body, ...args);
const count = (css) => script(`return document.querySelectorAll(${JSON.stringify(css)}).length`);
const element = (css) =>
  waitFor(() => script(`return document.querySelector(${JSON.stringify(css)})`), { timeout: 30000, what: css });

async function open(key, module) {
  // Module shortcuts do not act inside a text field.
  await script("document.activeElement?.blur?.()");
  await pressCtrl(app, key);
  await waitFor(() => script(`return document.querySelectorAll("[data-module]").length === 1 && !!document.querySelector("[data-module=${module}]")`), {
    timeout: 30000,
    what: `the ${module} screen`,
  });
}

async function click(css) {
  await app.driver.actions().move({ origin: await element(css) }).click().perform();
}

const summary = () => script(`return document.querySelector("[data-testid=bulk-summary]")?.textContent ?? ""`);

async function generate(label, text) {
  await click(`[data-testid=bulk-count-${label}]`);
  await click("[data-testid=bulk-generate]");
  await waitFor(async () => (await summary()).startsWith(text), { timeout: 60000, what: `"${text}" under the grid` });
}

async function palettesOnDashboard() {
  await open("1", "dashboard");
  return Number(await script(`return document.querySelector("[data-stat=Palettes] [data-slot=stat-value]").textContent`));
}

// Adds 500 palettes of 20 colors from one 10,000-color generation.
async function addFiveHundred() {
  // From another screen, so the bulk screen starts without colors.
  await open("1", "dashboard");
  await open("b", "bulk");
  await generate("10K", "10,000 colors");
  await click("[data-testid=bulk-save-palettes]");
}

// The saves the page made so far: palettes, stored characters and whether
// local storage took them.
const saves = () =>
  script(`return performance.getEntriesByName("workspace:save", "measure").map((m) => m.detail)`);

test("with 10,000 swatches the last one can be scrolled to, hovered and copied, in a grid that fits the window", async () => {
  await alive();
  await open("b", "bulk");
  await generate("10K", "10,000 colors");
  // Only the rows in view and a margin are in the page.
  const inPage = await count("[data-testid=bulk-swatch]");
  assert.ok(inPage > 0 && inPage < 1500, `${inPage} swatches in the page`);

  await script(`const g = document.querySelector("[data-testid=bulk-grid]"); g.scrollTop = g.scrollHeight;`);
  const last = await element("[data-testid=bulk-swatch][data-index='9999']");
  assert.match(await last.getAttribute("title"), /^10000: #[0-9A-F]{6}$/);
  await app.driver.actions().move({ origin: last }).perform();
  await waitFor(() => script(`return document.querySelector("[data-index='9999']").matches(":hover")`), {
    timeout: 10000,
    what: "the last swatch under the pointer",
  });
  // Its label shows on hover, in the ink its tone asks for.
  const label = await script(`const s = getComputedStyle(document.querySelector("[data-index='9999']"), "::after");
    return { content: s.content, color: s.color, tone: document.querySelector("[data-index='9999']").dataset.tone };`);
  assert.notEqual(label.content, "none", "the hovered swatch has no label");
  assert.equal(label.color, label.tone === "light" ? "rgb(0, 0, 0)" : "rgb(255, 255, 255)", `a ${label.tone} swatch's label`);
  const hex = (await last.getAttribute("data-hex")).toUpperCase();
  await markToasts(app);
  await app.driver.actions().click().perform();
  await nextToast(app, `Copied ${hex}`, { timeout: 15000 });

  // The page around the grid does not scroll: one scroll bar, the grid's.
  for (const [width, height] of [[1440, 900], [1024, 700]]) {
    await app.driver.manage().window().setRect({ width, height });
    await waitFor(() => script("return innerWidth").then((w) => Math.abs(w - width) < 40), {
      timeout: 10000,
      what: `a ${width} px wide window`,
    });
    await sleep(500);
    const page = await script(`const p = document.querySelector("[data-testid=bulk-generator]");
      const r = document.querySelector("[data-testid=bulk-results]").getBoundingClientRect();
      return { overflow: p.scrollHeight - p.clientHeight, bottom: r.bottom, view: innerHeight };`);
    assert.ok(page.overflow <= 1, `${width} x ${height}: the page scrolls by ${page.overflow} px`);
    assert.ok(page.bottom <= page.view, `${width} x ${height}: the grid's footer ends at ${page.bottom} of ${page.view}`);
  }
});

test("a new generation of as many colors repaints the swatches drawn in place, the rows beyond the view included", async () => {
  await alive();
  // From another screen, so the bulk screen starts without colors.
  await open("1", "dashboard");
  await open("b", "bulk");
  await generate("10K", "10,000 colors");
  const sized = () => summary().then((line) => line.includes("KB as JSON"));
  // The rows beyond the view come with the size, a frame after the grid.
  await waitFor(sized, { timeout: 30000, what: "the size under the grid" });
  // Each new set of colors, even the same ones again, drops the size until
  // it is counted again.
  const before = await script(`const all = document.querySelectorAll("[data-testid=bulk-swatch]");
    all.forEach((swatch) => (swatch.__drawn = true));
    const line = document.querySelector("[data-testid=bulk-summary]");
    window.__sizeDropped = false;
    window.__summaryWatch = new MutationObserver(() => {
      if (!line.textContent.includes("KB as JSON")) window.__sizeDropped = true;
    });
    window.__summaryWatch.observe(line, { childList: true, characterData: true, subtree: true });
    return { count: all.length };`);
  await click("[data-testid=bulk-generate]");
  await waitFor(async () => (await script("return window.__sizeDropped")) && (await sized()), {
    timeout: 30000,
    what: "the next generation and its size",
  });
  const after = await script(`window.__summaryWatch.disconnect();
    const all = [...document.querySelectorAll("[data-testid=bulk-swatch]")];
    return { count: all.length, drawnBefore: all.filter((swatch) => swatch.__drawn === true).length };`);
  assert.ok(before.count > 0, "no swatches after the first generation");
  assert.deepEqual(after, { count: before.count, drawnBefore: before.count });
});

// A rule whose ::before or ::after part stands for every element has the
// engine work out both pseudo-elements' styles for each element it styles:
// twice the style work of any change, at any scale. Media rules count (a
// window size or a preference can bring them in); a condition this engine
// does not support never applies.
const RULES_NAMING_EVERY_PSEUDO_ELEMENT = `
  const found = [];
  const walk = (rules) => {
    for (const rule of rules) {
      if (rule instanceof CSSSupportsRule && !CSS.supports(rule.conditionText)) continue;
      if (rule.cssRules) walk(rule.cssRules);
      const every = (rule.selectorText?.split(",") ?? []).some((part) => {
        const m = /^(.*?)::?(before|after)$/.exec(part.trim());
        return m !== null && /(^|[\\s>+~])\\*?$/.test(m[1]);
      });
      if (every) found.push(rule.selectorText);
    }
  };
  for (const sheet of document.styleSheets) walk(sheet.cssRules);
  return found;`;

test("no style rule names the ::before or ::after of every element, reduced motion's included", async () => {
  await alive();
  assert.deepEqual(await script(RULES_NAMING_EVERY_PSEUDO_ELEMENT), []);
});

test("with 2,000 palettes a search finds the right cards and an edit lands in the stored workspace", async () => {
  await alive();
  const start = await palettesOnDashboard();
  for (let i = 0; i < 4; i++) await addFiveHundred();
  assert.equal(await palettesOnDashboard(), start + 2000);

  await open("3", "palettes");
  // Each batch names its palettes "Bulk spectrum <i>/500": four of each name.
  await click("[data-testid=palette-search]");
  await app.driver.actions().sendKeys("spectrum 321/500").perform();
  await waitFor(
    async () =>
      JSON.stringify(await script(`return [...document.querySelectorAll("[data-testid=palette-card]")].map((c) => c.dataset.paletteName)`)) ===
      JSON.stringify(Array(4).fill("Bulk spectrum 321/500")),
    { timeout: 15000, what: "the four cards named Bulk spectrum 321/500" },
  );
  await click("[data-testid=palette-card] [data-testid=palette-open]");
  // The saves of the 2,000 palettes have the same count; the edit's come after these.
  const savedBefore = (await saves()).length;
  await click("[data-testid=palette-name-input]");
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).sendKeys("Found at scale").perform();
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(() => count("[data-testid=palette-editor]").then((n) => n === 0), { timeout: 10000, what: "the editor to close" });
  // Saved once the typing has stopped: a save after the edit, and none still coming.
  await waitFor(async () => (await saves()).slice(savedBefore).some((s) => s.written && s.palettes === start + 2000), {
    timeout: 30000,
    what: "a save of the edited workspace",
  });
  let seen = -1;
  await waitFor(
    async () => {
      const now = (await saves()).length;
      const settled = now === seen;
      seen = now;
      return settled;
    },
    { timeout: 60000, interval: 2000, what: "no further save of the edit" },
  );

  await restart();
  assert.equal(await palettesOnDashboard(), start + 2000);
  await open("3", "palettes");
  await click("[data-testid=palette-search]");
  await app.driver.actions().sendKeys("Found at scale").perform();
  await waitFor(() => count("[data-testid=palette-card]").then((n) => n === 1), {
    timeout: 15000,
    what: "the edited palette after a restart",
  });
});

// The close writes the pending save of the whole workspace and waits until
// the engine has committed it, however long that takes on a busy machine.
test("closing the window right after an edit to one of 2,000 palettes keeps the edit", async () => {
  await alive();
  const palettes = await palettesOnDashboard();
  assert.ok(palettes >= 2000, `the 2,000 palettes of the test before (${palettes})`);
  for (const [search, name] of [
    ["spectrum 123/500", "Closed at scale"],
    ["spectrum 124/500", "Closed again"],
  ]) {
    // From another screen, so the manager starts with an empty search.
    await open("1", "dashboard");
    await open("3", "palettes");
    await click("[data-testid=palette-search]");
    await app.driver.actions().sendKeys(search).perform();
    await waitFor(() => count("[data-testid=palette-card]").then((n) => n === 4), { timeout: 15000, what: `the four cards named Bulk ${search}` });
    await click("[data-testid=palette-card] [data-testid=palette-open]");
    await click("[data-testid=palette-name-input]");
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("a").keyUp(Key.CONTROL).sendKeys(name.slice(0, -1)).perform();
    // The last key goes in right before the window is closed, as the user closes it.
    await closeWindow(app, { before: () => app.driver.actions().sendKeys(name.slice(-1)).perform(), timeout: 60000 });
    await restart();
    assert.equal(await palettesOnDashboard(), palettes);
    await open("3", "palettes");
    await click("[data-testid=palette-search]");
    await app.driver.actions().sendKeys(name).perform();
    await waitFor(() => count("[data-testid=palette-card]").then((n) => n === 1), { timeout: 15000, what: `the palette renamed "${name}" just before the close` });
  }
});

test("filling local storage to its limit loses nothing stored and says what to do", async () => {
  await alive();
  let stored = await palettesOnDashboard();
  await markToasts(app);
  // Batches of 500 until local storage refuses one.
  let refused = false;
  for (let i = 0; i < 8 && !refused; i++) {
    await addFiveHundred();
    const expected = stored + 500;
    const outcome = await waitFor(
      async () => (await saves()).reverse().find((s) => s.palettes === expected) ?? null,
      { timeout: 60000, what: `the save of ${expected} palettes` },
    );
    if (outcome.written) stored = expected;
    else refused = true;
  }
  assert.ok(refused, "local storage took every batch");
  // What happened, that nothing is lost yet, and what to do about it.
  await nextToast(app, NOTICE, { timeout: 15000 });
  // The refused change is still open in the window.
  assert.equal(await palettesOnDashboard(), stored + 500);

  await restart();
  // What local storage held before the refused save is all there.
  assert.equal(await palettesOnDashboard(), stored);
});

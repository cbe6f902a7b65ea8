// The studio shell in the real app: start-up, dashboard, module shortcut,
// command palette, theme, lock screen and crash screen. The tests run in
// order on one app, each starting where the previous one ended (a fresh app
// when the previous test lost it); screenshots go to build/e2e-artifacts for
// a look by eye.
import { test, beforeEach, after } from "node:test";
import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import {
  dashboardShown,
  keepApp,
  pressCtrl,
  selectClosed,
  sleep,
  storageItems,
  styleSheetChanges,
  waitFor,
  watchStyleSheets,
  windowScreenshot,
} from "../harness.mjs";

// The first test looks at the page before the studio opens: no wait for it
// then; an app started again for a later test is ready with its dashboard.
let launches = 0;
const keeper = keepApp({ ready: (session) => (launches++ === 0 ? undefined : dashboardShown(session)) });
let app;

beforeEach(async () => {
  app = await keeper.ensure();
});
after(async () => {
  await keeper.stop();
});

const js = (script, ...args) => app.driver.executeScript(script, ...args);
const count = (s) => js(`return document.querySelectorAll(${JSON.stringify(s)}).length`);
const text = (s) => js(`return document.querySelector(${JSON.stringify(s)})?.textContent ?? null`);
const rootClass = () => js("return document.documentElement.className");
const shown = (s, what = s) => waitFor(() => count(s), { what });
const gone = (s, what = s) => waitFor(async () => (await count(s)) === 0, { what: `${what} to go` });
const paletteOpen = "[data-command-palette][data-state=open]";

async function activeNav() {
  return js(`return [...document.querySelectorAll("button.studio-nav-item[aria-current=page]")].map((b) => b.dataset.moduleKey)`);
}

async function auditLog() {
  return JSON.parse((await storageItems(app))["quorvel-audit-log-v1"] ?? "[]");
}

// Lets entrance animations and popup motion settle before a screenshot.
async function settledShot(name) {
  await sleep(700);
  return windowScreenshot(app, name);
}

async function openPalette() {
  await gone("[data-command-palette]", "the closing palette");
  await pressCtrl(app, "k");
  await shown(paletteOpen, "the open command palette");
}

async function runCommand(id) {
  await openPalette();
  await app.driver.findElement(By.css(`${paletteOpen} [data-command-id=${id}]`)).click();
}

// Token values of both themes for the parts whose computed style is checked.
const TOKENS = {
  dark: {
    background: "#0c0d11", foreground: "#f0f2f5", card: "#121417", cardForeground: "#f0f2f5",
    primary: "#a980ff", primaryForeground: "#fcfcfc", border: "#ffffff14",
    sidebar: "#08090c", sidebarForeground: "#f0f2f5", sidebarBorder: "#ffffff0f",
  },
  light: {
    background: "#fbfcfd", foreground: "#101115", card: "#ffffff", cardForeground: "#101115",
    primary: "#742ad9", primaryForeground: "#fcfcfc", border: "#1011151f",
    sidebar: "#f4f5f7", sidebarForeground: "#101115", sidebarBorder: "#1011151a",
  },
};

function hexRgba(hex) {
  const n = (i) => Number.parseInt(hex.slice(i, i + 2), 16);
  return [n(1), n(3), n(5), hex.length > 7 ? n(7) / 255 : 1];
}

function cssRgba(value) {
  const m = value.match(/^rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)$/);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])] : null;
}

// The engine writes alpha with two decimals: a difference below one step of 1/255 is the same colour.
function sameColour(css, hex) {
  const got = cssRgba(css);
  const want = hexRgba(hex);
  return got !== null && got.slice(0, 3).every((c, i) => c === want[i]) && Math.abs(got[3] - want[3]) < 0.004;
}

async function styleMismatches(theme) {
  const t = TOKENS[theme];
  const checks = [
    ["body", "background-color", t.background],
    ["body", "color", t.foreground],
    ["[data-stat=Palettes]", "background-color", t.card],
    ["[data-stat=Palettes]", "color", t.cardForeground],
    ["[data-stat=Palettes]", "border-top-color", t.border],
    ["[data-module=dashboard] [data-slot=button][data-variant=default]", "background-color", t.primary],
    ["[data-module=dashboard] [data-slot=button][data-variant=default]", "color", t.primaryForeground],
    ["aside:has(nav[aria-label=Modules])", "background-color", t.sidebar],
    ["aside:has(nav[aria-label=Modules])", "color", t.sidebarForeground],
    ["aside:has(nav[aria-label=Modules])", "border-right-color", t.sidebarBorder],
  ];
  const values = await js(
    `return arguments[0].map(([sel, prop]) => { const el = document.querySelector(sel); return el ? getComputedStyle(el).getPropertyValue(prop) : "missing"; })`,
    checks,
  );
  return checks
    .map(([sel, prop, hex], i) => (sameColour(values[i], hex) ? null : `${sel} ${prop}: ${values[i]}, want ${hex}`))
    .filter(Boolean);
}

async function assertThemeStyles(theme) {
  let last = [];
  // Buttons blend their colours for 150 ms after a switch.
  await waitFor(async () => (last = await styleMismatches(theme)).length === 0, { timeout: 10000, what: `${theme} styles` })
    .catch(() => undefined);
  assert.deepEqual(last, [], `${theme} theme`);
}

test("starts on the splash, then shows the dashboard of a fresh workspace", { timeout: 300000 }, async () => {
  // The splash is in the served page, so it is there before the studio opens.
  const first = await js(`return { splash: !!document.querySelector("[data-slot=splash-screen]"), studio: !!document.querySelector("[data-module]") }`);
  if (first.studio) {
    // On a slow machine the session may start after the studio opened: the
    // page's own timings must then show the splash painted before it.
    const [paint, studio] = await js(`return [
      performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? null,
      performance.getEntriesByName("pigmora:studio")[0]?.startTime ?? null]`);
    assert.ok(paint !== null && studio !== null && paint < studio, `splash painted at ${paint}, studio at ${studio}`);
  } else {
    assert.deepEqual(first, { splash: true, studio: false }, "the first look");
  }
  await shown("[data-module=dashboard]", "the dashboard");
  assert.equal(await count("[data-slot=splash-screen]"), 0);

  const stats = await js(`return [...document.querySelectorAll("[data-stat]")].map((c) => [c.dataset.stat, c.querySelector("[data-slot=stat-value]").textContent])`);
  assert.deepEqual(stats, [["Palettes", "0"], ["Gradients", "0"], ["Projects", "0"], ["Favorites", "0"]]);
  assert.equal(await count("[data-slot=quick-action]"), 6);
  assert.equal(await count("[data-slot=dashboard-empty]"), 1);
  assert.equal(await count("[data-slot=recent-palettes]"), 0);
  assert.deepEqual(await activeNav(), ["dashboard"]);
  assert.equal(await text("[data-slot=title-bar-module]"), "Dashboard");
  assert.equal(await rootClass(), "dark");
  // The sidebar's "⌘" hints come from the symbol faces the page's head adds from their bytes:
  // both taken by the engine, so no glyph is searched for among the system's fonts.
  const faces = await js(`return [...document.fonts].filter((f) => f.unicodeRange.includes("2318"))
    .map((f) => [f.family.replace(/"/g, ""), f.status]).sort((a, b) => a[0].localeCompare(b[0]))`);
  assert.deepEqual(faces, [["Geist", "loaded"], ["Geist Mono", "loaded"]]);
  await settledShot("studio-dashboard-dark");
});

test("Ctrl+3 opens the palette manager and marks its sidebar row", { timeout: 300000 }, async () => {
  await pressCtrl(app, "3");
  await shown("[data-module=palettes]", "the palette manager");
  assert.deepEqual(await activeNav(), ["palettes"]);
  assert.equal(await text("[data-slot=title-bar-module]"), "Palettes");
});

test("Ctrl+K opens the command palette and closes it again", { timeout: 300000 }, async () => {
  const module = await activeNav();
  await openPalette();
  assert.equal(await js("return document.activeElement?.dataset.slot"), "command-input");
  assert.equal(await count(`${paletteOpen} [data-slot=command-item]`), 18);
  await settledShot("studio-command-palette");
  await pressCtrl(app, "k");
  await gone("[data-command-palette]", "the palette");

  // Shift turns the key into "K", which is not the shortcut.
  await pressCtrl(app, "k", { shift: true });
  await sleep(300);
  assert.equal(await count("[data-command-palette]"), 0);
  await openPalette();
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await gone("[data-command-palette]", "the palette");
  assert.deepEqual(await activeNav(), module, "the module stays");
});

test("opening and closing the command palette and a select list leave the page's style sheets alone", { timeout: 300000 }, async (t) => {
  await shown("[data-module]", "the studio");
  await pressCtrl(app, "2");
  await shown("[data-testid=generator-rule]", "the generator's rule select");
  const openAndClose = async () => {
    await openPalette();
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone("[data-command-palette]", "the palette");
    await app.driver.findElement(By.css("[data-testid=generator-rule]")).click();
    await shown("[role=listbox]", "the open select list");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await selectClosed(app);
  };
  // The first opening may bring styles that then stay.
  await openAndClose();
  await watchStyleSheets(app);
  for (let i = 0; i < 5; i++) await openAndClose();
  const changes = await styleSheetChanges(app);
  t.diagnostic(`${changes} style sheet changes in 5 openings of each`);
  assert.equal(changes, 0);
  await pressCtrl(app, "1");
  await shown("[data-module=dashboard]", "the dashboard");
});

test('"Toggle Theme" puts "light" on the root element and closes the palette', { timeout: 300000 }, async () => {
  await openPalette();
  await app.driver.actions().sendKeys("toggle theme").perform();
  await waitFor(async () => (await count(`${paletteOpen} [data-slot=command-item]`)) === 1, { what: "the filtered list" });
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await gone("[data-command-palette]", "the palette");
  assert.equal(await rootClass(), "light");
  assert.equal(await count("button[aria-label='Toggle theme'] [data-icon=moon]"), 1);
});

test("body, card, primary button and sidebar take the theme's token values", { timeout: 300000 }, async () => {
  await pressCtrl(app, "1");
  await shown("[data-module=dashboard]", "the dashboard");
  // Nothing under the pointer: hover looks would change the colours.
  await app.driver.actions().move({ x: 700, y: 10 }).perform();
  await assertThemeStyles("light");
  await settledShot("studio-dashboard-light");

  await app.driver.findElement(By.css("button[aria-label='Toggle theme']")).click();
  await waitFor(async () => (await rootClass()) === "dark", { what: "the dark theme" });
  await assertThemeStyles("dark");
});

test('"Lock Studio" locks with two "storage.lock" entries; "Unlock Studio" returns to the same module', { timeout: 300000 }, async () => {
  await pressCtrl(app, "9");
  await shown("[data-module=history]", "the history module");
  const before = (await auditLog()).length;
  await runCommand("action-lock");
  await shown("[data-slot=lock-screen]", "the lock screen");
  const added = await waitFor(async () => {
    const log = await auditLog();
    return log.length >= before + 2 ? log.slice(before) : null;
  }, { what: "the lock entries" });
  assert.deepEqual(added.map(({ type, detail }) => ({ type, detail })), [
    { type: "storage.lock", detail: undefined },
    { type: "storage.lock", detail: "via command palette" },
  ]);
  assert.equal(await text("[data-slot=lock-screen] h1"), "Studio locked");
  assert.equal(await text("[data-slot=lock-screen] button"), " Unlock Studio");

  // Neither the palette nor the module shortcuts exist behind the lock.
  await pressCtrl(app, "k");
  await pressCtrl(app, "1");
  await sleep(300);
  assert.equal(await count("[data-command-palette]"), 0);
  assert.equal(await count("[data-slot=lock-screen]"), 1);
  await settledShot("studio-lock-screen");

  await app.driver.findElement(By.css("[data-slot=lock-screen] button")).click();
  await shown("[data-module=history]", "the history module after unlocking");
  assert.deepEqual(await activeNav(), ["history"]);
  assert.equal(await count("[data-command-palette]"), 0);
  const log = await auditLog();
  assert.equal(log.at(-1).type, "storage.unlock");
  assert.equal(log.length, before + 3);
});

test("a screen that throws shows the crash screen and records the crash", { timeout: 300000 }, async () => {
  const before = (await auditLog()).length;
  await js("window.__pigmoraTestThrow = true");
  await pressCtrl(app, "2");
  await shown("[data-slot=crash-screen]", "the crash screen");
  assert.equal(await text("[data-slot=crash-screen] h1"), "Something went wrong");
  const id = await text("[data-slot=crash-error-id]");
  assert.match(id, /^err_[0-9a-z]+_[0-9a-z]{1,6}$/);
  assert.equal(await text("[data-slot=crash-error-message]"), "Test crash requested");
  const entry = await waitFor(async () => (await auditLog()).slice(before).find((e) => e.type === "app.exit"), {
    what: "the crash entry",
  });
  assert.equal(entry.detail, `CRASH: Test crash requested [${id}]`);
  await settledShot("studio-crash-screen");

  await js("window.__pigmoraTestThrow = false");
  await app.driver.findElement(By.css("[data-slot=crash-screen] [data-action=go-home]")).click();
  await shown("[data-module=dashboard]", "the dashboard after the crash");
  assert.deepEqual(await activeNav(), ["dashboard"]);
});

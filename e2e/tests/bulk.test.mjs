// The bulk generator in the real app: a generation and its history entry, the
// five exports through the real save dialog read by their readers (JSON, a
// CSV reader, a CSS parser, Node's loader for the Tailwind config, SCSS
// lines), palettes of 20, copying, and the gradient stop limits.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import {
  clickOn,
  chooseOption,
  countOf,
  appPerTest,
  folderIn,
  markToasts,
  nextToast,
  openModule,
  saveIntoFolder,
  textsOf,
  waitFor,
  storedWorkspace,
  waitForStored,
} from "../harness.mjs";
import { cssRules, loadCommonJs } from "../readers.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const exports = folderIn(keeper.home, "Exports");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "bulk", "[data-testid=bulk-generator] [data-testid=bulk-generate]");
const text = async (css) => (await $(css)).getText();

// Generates and waits for "<n> colors generated".
async function generate(n) {
  await clickOn(app, "[data-testid=bulk-generate]");
  await waitFor(async () => (await countOf(app, "[data-testid=bulk-generated-count]")) && (await text("[data-testid=bulk-generated-count]")) === `${n.toLocaleString("en-US")} colors generated`, {
    what: `${n} generated colors`,
  });
}

// Exports in `format` under the proposed name into the exports folder.
async function exportAs(label, name) {
  await chooseOption(app, "[data-testid=bulk-export-format]", label);
  await markToasts(app);
  await clickOn(app, "[data-testid=bulk-export]");
  await saveIntoFolder(app, "Save File", exports);
  const path = join(exports, name);
  await nextToast(app, `Saved to ${path}`);
  return readFileSync(path, "utf8");
}

const csvRows = (path) =>
  JSON.parse(execFileSync("python3", ["-c", "import csv, json, sys; print(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))", path]).toString());

test("the default generation gives 360 colors and one history entry; each export format holds them all", async () => {
  await open();
  assert.equal(await text("[data-testid=bulk-empty] button"), "Generate 360 colors");
  assert.equal(await $("[data-testid=bulk-export]").isEnabled(), false);
  const before = (await storedWorkspace(app))?.history.length ?? 0;
  await generate(360);
  assert.equal(await text("[data-testid=bulk-export]"), "Export 360 colors");
  // The size follows the grid by a frame.
  const summary = await waitFor(async () => {
    const t = await text("[data-testid=bulk-summary]");
    return t.includes("KB") ? t : null;
  }, { what: "the size under the grid" });
  assert.match(summary, /^360 colors · ~\d+ KB as JSON$/);

  const json = JSON.parse(await exportAs("JSON", "bulk-colors-360.json"));
  assert.deepEqual(Object.keys(json), ["count", "colors", "generatedAt"]);
  assert.equal(json.count, 360);
  assert.ok(!Number.isNaN(Date.parse(json.generatedAt)));
  const hexes = json.colors.map((c) => c.hex);
  json.colors.forEach((c, i) => {
    assert.deepEqual(Object.keys(c), ["index", "name", "hex", "rgb", "hsl"]);
    assert.deepEqual([c.index, c.name], [i + 1, `Color ${i + 1}`]);
    assert.match(c.hex, /^#[0-9A-F]{6}$/);
    const [r, g, b] = [1, 3, 5].map((k) => Number.parseInt(c.hex.slice(k, k + 2), 16));
    assert.equal(c.rgb, `rgb(${r}, ${g}, ${b})`);
    // The spectrum walks the hues once round at one saturation and lightness.
    const [h, s, l] = c.hsl.match(/^hsl\((\d+), (\d+)%, (\d+)%\)$/).slice(1).map(Number);
    assert.ok(Math.abs(h - i) <= 1 && Math.abs(s - 65) <= 1 && Math.abs(l - 35) <= 1, `color ${i + 1}: ${c.hsl}`);
  });
  const history = await waitForStored(app, (w) => w.history.length === before + 1, "one history entry for the generation");
  assert.deepEqual(
    { kind: history.history[0].kind, value: history.history[0].value.toUpperCase(), meta: history.history[0].meta },
    { kind: "color", value: hexes[0], meta: { source: "bulk", strategy: "spectrum" } },
  );

  const lower = hexes.map((h) => h.toLowerCase());
  const readers = [
    ["CSV", "bulk-colors-360.csv", (body, path) => {
      const rows = csvRows(path);
      assert.deepEqual(rows[0], ["index", "name", "hex", "rgb", "hsl"]);
      assert.ok(rows.every((r) => r.length === 5), "five fields on every line");
      assert.ok(!body.endsWith("\n"));
      assert.deepEqual(rows.slice(1), json.colors.map((c) => [String(c.index), c.name, c.hex, c.rgb, c.hsl]));
      return rows.slice(1).map((r) => r[2].toLowerCase());
    }],
    ["CSS Vars", "bulk-colors-360.css", (body) => {
      const [rule, ...more] = cssRules(body);
      assert.equal(more.length, 0);
      assert.equal(rule.selector, ":root");
      assert.deepEqual(rule.props.map(([p]) => p), lower.map((_, i) => `--color-${i + 1}`));
      return rule.props.map(([, v]) => v);
    }],
    ["Tailwind", "bulk-colors-360.js", (_body, path) => {
      const config = loadCommonJs(path);
      const colors = config.theme.extend.colors.bulk;
      assert.deepEqual(Object.keys(colors), lower.map((_, i) => `bulk-${i + 1}`));
      return Object.values(colors);
    }],
    ["SCSS", "bulk-colors-360.scss", (body) => {
      const lines = body.split("\n");
      lines.forEach((line, i) => assert.match(line, new RegExp(`^\\$color-${i + 1}: #[0-9a-f]{6};$`)));
      return lines.map((line) => line.slice(line.indexOf("#"), -1));
    }],
  ];
  for (const [label, name, read] of readers) {
    const body = await exportAs(label, name);
    assert.deepEqual(read(body, join(exports, name)), lower, label);
  }
});

test("colors saved as palettes of 20: the last part first, without names", async () => {
  await open();
  // 50 colors: the slider's first step, then four steps up (keys, as a user would).
  const thumb = await $("[data-testid=bulk-count] [role=slider]");
  await thumb.sendKeys(Key.HOME);
  for (let i = 0; i < 4; i++) await thumb.sendKeys(Key.ARROW_RIGHT);
  await waitFor(async () => (await text("[data-testid=bulk-count-value]")) === "50", { what: "the count 50" });
  await generate(50);
  const before = await waitForStored(app, () => true, "the workspace");

  await markToasts(app);
  await clickOn(app, "[data-testid=bulk-save-palettes]");
  await nextToast(app, "Saved 3 palettes (50 colors total)");
  const s = await waitForStored(app, (w) => w.palettes.length === before.palettes.length + 3, "three new palettes");
  const added = s.palettes.slice(0, 3);
  assert.deepEqual(added.map((p) => [p.name, p.type, p.colors.length]), [
    ["Bulk spectrum 3/3", "custom", 10],
    ["Bulk spectrum 2/3", "custom", 20],
    ["Bulk spectrum 1/3", "custom", 20],
  ]);
  assert.ok(added.every((p) => p.colors.every((c) => !c.name)), "colors carry no names");
  const all = [...added[2].colors, ...added[1].colors, ...added[0].colors].map((c) => c.hex.toLowerCase());
  assert.equal(new Set(all).size, 50, "fifty different colors, each once");

  await markToasts(app);
  await clickOn(app, "[data-testid=bulk-copy-all]");
  await nextToast(app, "Copied 50 hex codes to clipboard");
  const swatch = await $("[data-testid=bulk-swatch]");
  const hex = (await swatch.getAttribute("data-hex")).toUpperCase();
  assert.equal(await swatch.getAttribute("title"), `1: ${hex}`);
  assert.equal(hex.toLowerCase(), all[0]);
  await markToasts(app);
  await swatch.click();
  await nextToast(app, `Copied ${hex}`);
});

test("the gradient strategy keeps between 2 and 6 stops; every strategy is offered", async () => {
  await open();
  await clickOn(app, "[data-testid=bulk-strategy]");
  await waitFor(() => countOf(app, "[role=listbox] [role=option]"), { what: "the strategy list" });
  assert.deepEqual(await textsOf(app, "[role=listbox] [role=option]"), [
    "HSL Spectrum (evenly distributed)",
    "Random",
    "Gradient Interpolation",
    "Harmony Variations",
    "Named Colors (307 curated)",
  ]);
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => (await countOf(app, "[role=listbox]")) === 0, { what: "the list to close" });
  await chooseOption(app, "[data-testid=bulk-strategy]", "Gradient Interpolation");
  await waitFor(() => countOf(app, "[data-testid=bulk-stops]"), { what: "the gradient stops" });
  const stops = () => countOf(app, "[data-testid=bulk-stops] [data-testid=bulk-stop]");
  assert.equal(await stops(), 2);
  assert.equal(await countOf(app, "[data-testid=bulk-stop-remove]"), 0, "no removal at 2 stops");
  for (let n = 3; n <= 6; n++) {
    await clickOn(app, "[data-testid=bulk-add-stop]");
    await waitFor(async () => (await stops()) === n, { what: `${n} stops` });
  }
  assert.equal(await countOf(app, "[data-testid=bulk-add-stop]"), 0, "no seventh stop");
  assert.equal(await countOf(app, "[data-testid=bulk-stop-remove]"), 6);
  for (let n = 5; n >= 2; n--) {
    await clickOn(app, "[data-testid=bulk-stop-remove]");
    await waitFor(async () => (await stops()) === n, { what: `${n} stops` });
  }
  assert.equal(await countOf(app, "[data-testid=bulk-stop-remove]"), 0);

  // The gradient's colors start at the first stop.
  await clickOn(app, "[data-testid=bulk-count-100]");
  const [first] = await app.driver.executeScript(
    `return [...document.querySelectorAll("[data-testid=bulk-stops] [data-testid=bulk-stop]")].map((s) => s.dataset.hex ?? null)`,
  );
  await generate(100);
  const start = await app.driver.executeScript(`return document.querySelector("[data-testid=bulk-swatch]").dataset.hex`);
  assert.equal(start.toLowerCase(), first.toLowerCase());
});

// The export centre in the real app: sources and their formats, the preview
// against the written file, a gradient-only workspace, a brand kit's files,
// the palette cards, and the two bulk exports, all through the real save
// dialog and read by their readers (JSON, a CSS parser, librsvg, a PNG decoder).
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import {
  clickOn,
  chooseOption,
  countOf,
  appPerTest,
  folderIn,
  markToasts,
  nextToast,
  openModule,
  runPaletteCommand,
  saveIntoFolder,
  seedWorkspace,
  waitFor,
  storedWorkspace,
  waitForStored,
} from "../harness.mjs";
import { cssRules, decodePng, renderSvg } from "../readers.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const exports = folderIn(keeper.home, "Exports");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "export", "[data-testid=export-center] :is([data-testid=export-card], [data-testid=export-empty])");
const preview = () => app.driver.executeScript(`return document.querySelector("[data-testid=export-preview]").textContent`);
const formats = () => app.driver.executeScript(`return [...document.querySelectorAll("[data-testid^=export-format-]")].map((b) => b.dataset.testid.slice(14))`);
const isEnabled = (css) => $(css).then((e) => e.isEnabled());

// Runs the export button into the exports folder under the proposed name.
async function runExport(name) {
  await markToasts(app);
  await clickOn(app, "[data-testid=export-run]");
  await saveIntoFolder(app, "Save File", exports);
  const path = join(exports, name);
  await nextToast(app, `Saved to ${path}`);
  return readFileSync(path);
}

// Records to rename in a seeded workspace: made in the app first.
async function seed(change) {
  app = await seedWorkspace(keeper, change);
  await open();
}

test("a gradient-only workspace starts on the empty palette source; a gradient writes JSON and previews its CSS", async () => {
  let w = await storedWorkspace(app);
  if (!w?.gradients.length) {
    await runPaletteCommand(app, "action-new-gradient");
    w = await waitForStored(app, (s) => s.gradients.length > 0, "a gradient");
  }
  await seed((s) => ({ ...s, palettes: [], brandKits: [], history: [], gradients: [{ ...s.gradients[0], name: "Dawn  Over Water" }] }));

  assert.equal(await isEnabled("[data-testid=export-source-palette]"), false);
  assert.equal(await isEnabled("[data-testid=export-run]"), false);
  assert.equal(await preview(), "// Select an item to preview export");
  await clickOn(app, "[data-testid=export-source-gradient]");
  await waitFor(async () => (await isEnabled("[data-testid=export-run]")), { what: "the export button" });
  assert.deepEqual(await formats(), ["json"]);

  const gradient = (await waitForStored(app, () => true, "the workspace")).gradients[0];
  const json = JSON.parse(await runExport("dawn-over-water.json"));
  assert.deepEqual(Object.keys(json), [...Object.keys(gradient), "css"]);
  const { css, ...record } = json;
  assert.deepEqual(record, gradient);
  assert.match(css, /^linear-gradient\(/);
  assert.equal(await preview(), `:root {\n  --gradient: ${css};\n}`);
  assert.deepEqual(cssRules(await preview()).map((r) => r.props), [[["--gradient", css]]]);
});

test("palettes and a brand kit: each format's file is what the preview shows; the cards are pictures of the palette", async () => {
  const w = await storedWorkspace(app);
  if (!w?.palettes.length) await runPaletteCommand(app, "action-new-palette");
  if (!w?.brandKits.length) await runPaletteCommand(app, "action-new-brandkit");
  const made = await waitForStored(app, (s) => s.palettes.length > 0 && s.brandKits.length > 0, "a palette and a kit");
  const base = made.palettes[0];
  const colors = ["#0e7490", "#22d3ee", "#f59e0b"].map((hex, i) => ({ ...base.colors[0], id: `tok_sea_${i}`, hex, name: `Sea ${i + 1}`, locked: false }));
  await seed((s) => ({
    ...s,
    palettes: [
      { ...base, id: "pal_sea", name: "Sea", colors },
      { ...base, id: "pal_sky", name: "Sky Blue", colors: colors.map((c, i) => ({ ...c, id: `tok_sky_${i}`, hex: ["#38bdf8", "#0284c7"][i] ?? "#e0f2fe" })).slice(0, 2) },
    ],
    brandKits: [{ ...s.brandKits[0], name: "Acme  Brand Kit" }],
  }));
  assert.deepEqual(await formats(), ["json", "css", "tailwind", "figma", "svg", "png"]);

  // The text formats of the first palette: the file is the preview.
  const texts = [
    ["css", "sea.css"],
    ["tailwind", "tailwind-sea.js"],
    ["figma", "figma-sea.json"],
    ["svg", "sea.svg"],
  ];
  for (const [format, name] of texts) {
    await clickOn(app, `[data-testid=export-format-${format}]`);
    await waitFor(async () => (await $("[data-testid=export-preview-format]").then((e) => e.getText())) === format, { what: `the ${format} preview` });
    const shown = await preview();
    assert.equal((await runExport(name)).toString("utf8"), shown, format);
  }
  const svg = renderSvg(join(exports, "sea.svg"));
  assert.ok(svg.width > 0 && svg.height > 0);
  assert.deepEqual(cssRules(readFileSync(join(exports, "sea.css"), "utf8"))[0].props.map(([, v]) => v), colors.map((c) => c.hex));

  await clickOn(app, "[data-testid=export-format-png]");
  await waitFor(async () => (await preview()) === "// Select an item to preview export", { what: "the PNG placeholder" });
  const png = decodePng(await runExport("sea.png"));
  assert.deepEqual([png.width, png.height], [1600, 400]);

  // The second palette through the item list; the format stays.
  await clickOn(app, "[data-testid=export-format-json]");
  await chooseOption(app, "[data-testid=export-item]", "Sky Blue");
  const sky = JSON.parse(await runExport("sky-blue.json"));
  assert.equal(sky.name, "Sky Blue");
  assert.deepEqual(sky.colors.map((c) => c.hex), ["#38bdf8", "#0284c7"]);

  // A brand kit: its own three formats; runs of blanks in its name become one "-".
  await clickOn(app, "[data-testid=export-source-brandkit]");
  await waitFor(async () => JSON.stringify(await formats()) === JSON.stringify(["json", "css", "markdown"]), { what: "the brand kit's formats" });
  const kit = (await waitForStored(app, () => true, "the workspace")).brandKits[0];
  await clickOn(app, "[data-testid=export-format-json]");
  assert.deepEqual(JSON.parse(await runExport("acme-brand-kit.json")), kit);
  await clickOn(app, "[data-testid=export-format-markdown]");
  await waitFor(async () => (await preview()).startsWith("# Acme  Brand Kit — Brand Kit"), { what: "the guide's preview" });
  assert.equal((await runExport("acme-brand-kit.md")).toString("utf8"), await preview());
  await clickOn(app, "[data-testid=export-format-css]");
  const props = Object.fromEntries(cssRules((await runExport("acme-brand-kit.css")).toString("utf8"))[0].props);
  assert.equal(props["--brand-primary"], kit.primary);
});

test("all palettes as one CSS file, in list order, and as one JSON file each", async () => {
  const w = await storedWorkspace(app);
  if (!w?.palettes.length) await runPaletteCommand(app, "action-new-palette");
  const base = (await waitForStored(app, (s) => s.palettes.length > 0, "a palette")).palettes[0];
  await seed((s) => ({
    ...s,
    palettes: [
      { ...base, id: "pal_sea", name: "Sea", colors: base.colors.slice(0, 2) },
      { ...base, id: "pal_sky", name: "Sky Blue", colors: base.colors.slice(0, 3) },
    ],
  }));
  const hexes = (n) => base.colors.slice(0, n).map((c) => c.hex);

  await markToasts(app);
  await clickOn(app, "[data-testid=export-all-css]");
  await saveIntoFolder(app, "Save File", exports);
  const path = join(exports, "all-palettes.css");
  await nextToast(app, `Saved to ${path}`);
  const text = readFileSync(path, "utf8");
  const rules = cssRules(text);
  assert.deepEqual(rules.map((r) => r.selector), [":root", ":root"]);
  assert.deepEqual(rules[0].props, hexes(2).map((h, i) => [`--sea-${i + 1}`, h]));
  assert.deepEqual(rules[1].props, hexes(3).map((h, i) => [`--sky-blue-${i + 1}`, h]));
  assert.equal(text.split("\n\n").length, 2, "blocks apart by one empty line");

  // One dialog per palette, one after the other.
  const folder = join(exports, "each");
  mkdirSync(folder);
  await markToasts(app);
  await clickOn(app, "[data-testid=export-all-json]");
  for (const name of ["sea.json", "sky-blue.json"]) {
    await saveIntoFolder(app, "Save File", folder);
    await waitFor(() => existsSync(join(folder, name)), { what: `${name} written` });
  }
  await nextToast(app, "Exported 2 palettes as JSON");
  assert.deepEqual(readdirSync(folder).sort(), ["sea.json", "sky-blue.json"]);
  assert.deepEqual(JSON.parse(readFileSync(join(folder, "sky-blue.json"), "utf8")).colors.map((c) => c.hex), hexes(3));
  assert.equal(await countOf(app, "[data-testid=import-backup-card]"), 1);
});

// The palette manager in the real app: the first palette, edits stored as
// they are made, filters, favourites, shuffle, duplicate, delete after the
// question, and exports through the real save dialog read by their readers.
// Each test gets a live app; results are read back from the stored workspace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import {
  chooseOption,
  clickOn,
  closePopover,
  countOf,
  exportThroughDialog,
  hoverClick,
  appPerTest,
  folderIn,
  markToasts,
  nextToast,
  openModule,
  pickNativeColor,
  saveIntoFolder,
  seedWorkspace,
  textsOf,
  typeInto,
  waitFor,
  waitForEqual,
  waitForStored,
} from "../harness.mjs";
import { cssRules } from "../readers.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const exports = folderIn(keeper.home, "Exports");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "palettes", "[data-testid=palette-manager] :is([data-testid=palette-grid], [data-testid=palette-empty])");
const stored = (check, what) => waitForStored(app, check, what);
const byName = (s, name) => s.palettes.find((p) => p.name === name);
const card = (name) => $(`article[data-testid=palette-card][data-palette-name="${name}"]`);
const shownNames = () => app.driver.executeScript(`return [...document.querySelectorAll("article[data-testid=palette-card]")].map((c) => c.dataset.paletteName)`);

async function openEditor(name) {
  await open();
  await typeInto(app, "[data-testid=palette-search]", name);
  await (await card(name)).findElement(By.css("[data-testid=palette-open]")).click();
  await waitFor(() => countOf(app, "[data-testid=palette-editor]"), { what: `the edit dialog of ${name}` });
}

async function closeEditor() {
  await clickOn(app, "[data-testid=palette-editor-done]");
  await waitFor(async () => (await countOf(app, "[data-testid=palette-editor]")) === 0, { what: "the edit dialog to close" });
}

const editorSwatches = () => app.driver.findElements(By.css("[data-testid=palette-editor] [data-testid=palette-swatch]"));

test("an empty workspace leads to the first palette, and each edit in its dialog is stored at once", async () => {
  await open();
  assert.deepEqual(await textsOf(app, "[data-testid=palette-empty] p"), ["No palettes found", "Create your first palette to get started."]);
  await markToasts(app);
  await clickOn(app, "[data-testid=palette-empty-new]");
  await nextToast(app, "New palette created");
  await waitFor(() => countOf(app, "[data-testid=palette-editor]"), { what: "the edit dialog of the new palette" });
  assert.equal(await $("[data-testid=palette-name-input]").getAttribute("value"), "Palette 1");
  let s = await stored((w) => w.palettes.length === 1, "the new palette");
  const created = s.palettes[0];
  assert.deepEqual([created.name, created.type, created.colors.length, created.projectId], ["Palette 1", "analogous", 5, null]);
  assert.ok(s.history.some((h) => h.kind === "palette" && h.value === created.id), "a palette history entry");

  await typeInto(app, "[data-testid=palette-name-input]", "Q3 / Brand!");
  await chooseOption(app, "[data-testid=palette-type-select]", "Triadic");
  await hoverClick(app, (await editorSwatches())[1], 'button[title="Lock color"]');
  // A new color from the swatch's own chooser is lower-cased and locked.
  await hoverClick(app, (await editorSwatches())[2], 'button[title="Adjust color"]');
  await waitFor(() => countOf(app, 'input[type=color][aria-label="Color"]'), { what: "the color chooser" });
  await pickNativeColor(app, 'input[type=color][aria-label="Color"]', "#12ab34");
  s = await stored((w) => w.palettes[0].name === "Q3 / Brand!" && w.palettes[0].type === "triadic" && w.palettes[0].colors[2].hex === "#12ab34", "the edits");
  const edited = s.palettes[0];
  assert.deepEqual(edited.colors.map((c) => c.locked), [false, true, true, false, false]);
  assert.deepEqual([0, 1, 3, 4].map((i) => edited.colors[i].hex), [0, 1, 3, 4].map((i) => created.colors[i].hex), "the type alone changes no color");
  assert.ok(!edited.colors[2].name, "a replaced color loses its name");
  await closePopover(app);
  await closeEditor();

  // The proposed file name comes from the name as it is now.
  await openEditor("Q3 / Brand!");
  await markToasts(app);
  await clickOn(app, "[data-testid=palette-export-menu] [data-export-format=json]");
  await saveIntoFolder(app, "Save File", exports);
  const path = join(exports, "q3-brand.json");
  await nextToast(app, `Saved to ${path}`);
  const file = JSON.parse(readFileSync(path, "utf8"));
  assert.equal(file.name, "Q3 / Brand!");
  assert.deepEqual(file.colors.map((c) => c.hex), edited.colors.map((c) => c.hex));
  await closeEditor();

  // "Shuffle" keeps the locked colors where they are.
  await (await card("Q3 / Brand!")).findElement(By.css("[data-testid=palette-shuffle]")).click();
  s = await stored((w) => w.palettes[0].colors.some((c, i) => c.hex !== edited.colors[i].hex), "the shuffled palette");
  const shuffled = s.palettes[0].colors;
  assert.equal(shuffled.length, 5);
  assert.deepEqual([shuffled[1].hex, shuffled[2].hex], [edited.colors[1].hex, "#12ab34"]);
});

// Four palettes made from the stored one: names, types and favourites to filter by.
const FIXTURE = [
  ["Sunset", "triadic", true],
  ["SUNRISE", "triadic", false],
  ["Sundown", "analogous", true],
  ["Ocean", "triadic", true],
];

test("search, type and favourites filter the list; duplicate, and delete only after the question", async () => {
  await open();
  if ((await countOf(app, "article[data-testid=palette-card]")) === 0) await clickOn(app, "[data-testid=palette-new]");
  const template = (await stored((w) => w.palettes.length > 0, "a palette to copy")).palettes[0];
  app = await seedWorkspace(keeper, (w) => ({
    ...w,
    palettes: FIXTURE.map(([name, type, favorite], i) => ({
      ...template,
      id: `pal_fixture${i}`,
      name,
      type,
      favorite,
      colors: template.colors.map((c, j) => ({ ...c, id: `tok_fixture${i}_${j}`, locked: false })),
    })),
  }));
  await open();

  const cases = [
    ["sun", "All types", false, ["Sunset", "SUNRISE", "Sundown"]],
    ["SUN", "Triadic", false, ["Sunset", "SUNRISE"]],
    ["sun", "Triadic", true, ["Sunset"]],
    ["", "Triadic", true, ["Sunset", "Ocean"]],
    ["", "All types", true, ["Sunset", "Sundown", "Ocean"]],
    ["zzz", "All types", false, []],
    ["", "All types", false, ["Sunset", "SUNRISE", "Sundown", "Ocean"]],
  ];
  for (const [search, type, favorites, expected] of cases) {
    await typeInto(app, "[data-testid=palette-search]", search);
    await chooseOption(app, "[data-testid=palette-type-filter]", type);
    if ((await $("[data-testid=palette-favorites-filter]").getAttribute("aria-pressed")) !== String(favorites)) {
      await clickOn(app, "[data-testid=palette-favorites-filter]");
    }
    const what = `"${search}", ${type}, favourites ${favorites}`;
    await waitForEqual(shownNames, expected, what);
    if (expected.length === 0) assert.deepEqual(await textsOf(app, "[data-testid=palette-empty] p"), ["No palettes found", "Try adjusting your filters."]);
  }

  await (await card("Ocean")).findElement(By.css("[data-testid=palette-favorite]")).click();
  await stored((w) => byName(w, "Ocean").favorite === false, "Ocean no longer a favourite");

  await (await card("Sundown")).findElement(By.css("[data-testid=palette-duplicate]")).click();
  const s = await stored((w) => w.palettes[0].name === "Sundown (copy)", "the copy first in the list");
  const [copy] = s.palettes;
  const source = byName(s, "Sundown");
  assert.notEqual(copy.id, source.id);
  assert.deepEqual(copy.colors.map((c) => c.hex), source.colors.map((c) => c.hex));
  assert.ok(copy.colors.every((c, i) => c.id !== source.colors[i].id), "new color ids");

  // "Cancel" keeps the palette; "Delete" removes it.
  for (const [button, kept] of [["palette-delete-cancel", true], ["palette-delete-confirm", false]]) {
    await waitFor(async () => ((await (await card("Sundown (copy)")).findElement(By.css("[data-testid=palette-delete]")).click()), true), { what: "the delete button" });
    await waitFor(() => countOf(app, "[data-testid=palette-delete-dialog]"), { what: "the delete question" });
    assert.deepEqual((await textsOf(app, "[data-testid=palette-delete-dialog] :is(h2, p)")).slice(0, 2), [
      "Delete palette?",
      "This action cannot be undone. The palette will be permanently removed from your local storage.",
    ]);
    await markToasts(app);
    await clickOn(app, `[data-testid=${button}]`);
    await waitFor(async () => (await countOf(app, "[data-testid=palette-delete-dialog]")) === 0, { what: "the question to close" });
    if (kept) {
      assert.ok(byName(await stored(() => true, "the workspace"), "Sundown (copy)"), "kept after Cancel");
    } else {
      await nextToast(app, "Palette deleted");
      await stored((w) => !byName(w, "Sundown (copy)") && w.palettes.length === 4, "the copy deleted");
    }
  }
});

test("a palette emptied of its colors stays empty on Shuffle and exports no color", async () => {
  await open();
  if ((await countOf(app, "article[data-testid=palette-card]")) === 0) await clickOn(app, "[data-testid=palette-new]");
  const name = (await stored((w) => w.palettes.length > 0, "a palette")).palettes[0].name;
  await openEditor(name);
  for (let left = (await editorSwatches()).length; left > 0; left--) {
    await hoverClick(app, (await editorSwatches())[0], 'button[title="Remove color"]');
    await waitFor(async () => (await editorSwatches()).length === left - 1, { what: `${left - 1} colors left` });
  }
  await stored((w) => byName(w, name).colors.length === 0, "the empty palette");
  assert.equal(await countOf(app, "[data-testid=palette-editor] button[class*=border-dashed]"), 1, "the add tile stays");
  await closeEditor();
  const emptyCard = await card(name);
  assert.equal(await (await emptyCard.findElement(By.css("[data-testid=palette-count]"))).getText(), "0 colors");
  await emptyCard.findElement(By.css("[data-testid=palette-shuffle]")).click();
  await new Promise((r) => setTimeout(r, 800));
  assert.equal(byName(await stored(() => true, "the workspace"), name).colors.length, 0);
  assert.equal(await countOf(app, `article[data-palette-name="${name}"] [data-testid=palette-strip] [data-hex]`), 0);

  await openEditor(name);
  const path = join(exports, "empty.css");
  const css = await exportThroughDialog(app, "[data-testid=palette-export-menu] [data-export-format=css]", path);
  const rules = cssRules(css.toString("utf8"));
  assert.deepEqual(rules.map((r) => [r.selector, r.props]), [[":root", []]]);
  await closeEditor();
});

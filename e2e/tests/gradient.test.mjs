// The gradient studio in the real app: a new gradient and its stops, type and
// angle, presets, the CSS shown and painted, the CSS export through the real
// save dialog read by a CSS parser, duplicate, delete and the empty state.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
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
  saveIntoFolder,
  textsOf,
  typeInto,
  waitFor,
  waitForStored,
} from "../harness.mjs";
import { cssRules } from "../readers.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const exports = folderIn(keeper.home, "Exports");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "gradient", "[data-testid=gradient-studio] :is([data-testid=gradient-editor], [data-testid=gradient-empty])");
const edited = async () => {
  const id = await app.driver.executeScript(`return document.querySelector("[data-testid=gradient-list-item][data-active=true]")?.dataset.gradientId ?? null`);
  return { id, name: await $("[data-testid=gradient-name]").getAttribute("value") };
};
const cssShown = async () => (await $("[data-testid=gradient-css]")).getText();
const stored = (check, what) => waitForStored(app, check, what);
const byId = (w, id) => w.gradients.find((g) => g.id === id);

// What the CSS line must read for a stored gradient: stops by position, equal ones as stored.
function expectedCss(g) {
  const stops = g.stops.map((s, i) => [s, i]).sort((a, b) => a[0].position - b[0].position || a[1] - b[1]).map(([s]) => `${s.hex} ${s.position}%`).join(", ");
  if (g.type === "radial") return `radial-gradient(circle, ${stops})`;
  if (g.type === "conic") return `conic-gradient(from ${g.angle}deg, ${stops})`;
  return `linear-gradient(${g.angle}deg, ${stops})`;
}

test("a new gradient: stops, type and angle, presets, and the CSS shown, painted and exported", async () => {
  await open();
  if (await countOf(app, "[data-testid=gradient-empty]")) {
    assert.deepEqual((await textsOf(app, "[data-testid=gradient-empty] p")).slice(0, 2), ["No gradients yet", "Create your first gradient to get started."]);
    await clickOn(app, "[data-testid=gradient-empty] button");
  } else {
    await clickOn(app, "[data-testid=gradient-new]");
  }
  await waitFor(() => countOf(app, "[data-testid=gradient-editor]"), { what: "the editor" });
  const { id } = await edited();
  let g = byId(await stored((w) => byId(w, id), "the new gradient"), id);
  assert.deepEqual([g.name, g.type, g.angle, g.stops.map((s) => s.position)], ["New Gradient", "linear", 135, [0, 100]]);

  // Each new stop goes between the two middle positions.
  for (const positions of [[0, 100, 50], [0, 100, 50, 25], [0, 100, 50, 25, 38]]) {
    await clickOn(app, "[data-testid=gradient-add-stop]");
    g = byId(await stored((w) => byId(w, id).stops.length === positions.length, `${positions.length} stops`), id);
    assert.deepEqual(g.stops.map((s) => s.position), positions);
  }
  assert.deepEqual(await app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=gradient-stop-row]")].map((r) => r.dataset.stopId)`), g.stops.map((s) => s.id), "rows in stored order");
  await waitFor(async () => (await cssShown()) === `background: ${expectedCss(g)};`, { what: "the CSS line of five stops" });

  // A full hex typed into a stop's field is stored.
  const hexField = (await app.driver.findElements(By.css("[data-testid=gradient-stop-hex]")))[0];
  await hexField.click();
  await app.driver.executeScript("arguments[0].select()", hexField);
  await hexField.sendKeys("#00ff00");
  g = byId(await stored((w) => byId(w, id).stops[0].hex === "#00ff00", "the typed stop color"), id);

  await typeInto(app, "[data-testid=gradient-name]", "My Cool Gradient");
  await chooseOption(app, "[data-testid=gradient-type]", "Radial");
  g = byId(await stored((w) => byId(w, id).type === "radial" && byId(w, id).name === "My Cool Gradient", "radial"), id);
  assert.equal(await $("[data-testid=gradient-angle]").getAttribute("data-disabled"), "");
  await waitFor(async () => (await cssShown()) === `background: ${expectedCss(g)};`, { what: "the radial CSS" });
  await chooseOption(app, "[data-testid=gradient-type]", "Linear");
  await stored((w) => byId(w, id).type === "linear" && byId(w, id).angle === 135, "linear again, with its angle");
  assert.equal(await $("[data-testid=gradient-angle-value]").getText(), "135°");

  const presets = [
    ["Royal", "conic", 0, "conic-gradient(from 0deg, #7c3aed 0%, #ec4899 33%, #f59e0b 67%, #7c3aed 100%)"],
    ["Cherry", "radial", 0, "radial-gradient(circle, #eb3349 0%, #f45c43 100%)"],
    ["Aurora", "linear", 45, "linear-gradient(45deg, #00c6ff 0%, #0072ff 50%, #7a60ff 100%)"],
  ];
  for (const [name, type, angle, css] of presets) {
    await clickOn(app, `[data-testid=gradient-preset][data-preset-name="${name}"]`);
    g = byId(await stored((w) => byId(w, id).type === type && expectedCss(byId(w, id)) === css, `the preset ${name}`), id);
    assert.deepEqual([g.name, g.angle], ["My Cool Gradient", angle], name);
    assert.ok(g.stops.every((s) => /^stop_[0-9a-z]{7}$/.test(s.id)), `${name}: new stop ids`);
    await waitFor(async () => (await cssShown()) === `background: ${css};`, { what: `the CSS of ${name}` });
    // The engine paints the same gradient.
    const painted = await app.driver.executeScript(`return getComputedStyle(document.querySelector("[data-testid=gradient-preview]")).backgroundImage`);
    assert.match(painted, new RegExp(`^${type}-gradient\\(`), name);
  }

  await markToasts(app);
  await clickOn(app, "[data-testid=gradient-export]");
  await saveIntoFolder(app, "Save File", exports);
  const path = join(exports, "my-cool-gradient.css");
  await nextToast(app, `Saved to ${path}`);
  const text = readFileSync(path, "utf8");
  assert.equal(text.split("\n").length, 3);
  assert.deepEqual(cssRules(text).map((r) => [r.selector, r.props]), [[":root", [["--gradient", expectedCss(g)]]]]);
});

test("duplicate keeps the selection; delete shows the newest; the last delete shows the empty state", async () => {
  await open();
  for (let n = await countOf(app, "[data-testid=gradient-list-item]"); n < 2; n++) {
    await (await app.driver.findElements(By.css("[data-testid=gradient-new], [data-testid=gradient-empty] button")))[0].click();
    await waitFor(async () => (await countOf(app, "[data-testid=gradient-list-item]")) === n + 1, { what: `${n + 1} gradients` });
  }
  // Edit the second of the list, then duplicate it.
  await (await app.driver.findElements(By.css("[data-testid=gradient-list-item]")))[1].click();
  const source = await waitFor(async () => {
    const e = await edited();
    const ids = await app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=gradient-list-item]")].map((b) => b.dataset.gradientId)`);
    return e.id === ids[1] ? e : null;
  }, { what: "the second gradient in the editor" });
  await clickOn(app, "[data-testid=gradient-duplicate]");
  const s = await stored((w) => w.gradients[0].name === `${source.name} (copy)`, "the copy first");
  assert.equal((await edited()).id, source.id, "the source stays selected");

  // Leaving and coming back selects the newest again.
  await openModule(app, "dashboard", "[data-module=dashboard]");
  await open();
  await waitFor(async () => (await edited()).id === s.gradients[0].id, { what: "the newest gradient selected" });

  await (await app.driver.findElements(By.css("[data-testid=gradient-list-item]")))[1].click();
  await waitFor(async () => (await edited()).id === s.gradients[1].id, { what: "the second selected" });
  await clickOn(app, "[data-testid=gradient-delete]");
  await waitFor(async () => (await edited()).id === s.gradients[0].id, { what: "the newest shown after the delete" });
  for (let left = s.gradients.length - 1; left > 0; left--) {
    await clickOn(app, "[data-testid=gradient-delete]");
    await waitFor(async () => (await countOf(app, "[data-testid=gradient-list-item]")) === left - 1 || (left === 1 && (await countOf(app, "[data-testid=gradient-empty]"))), {
      what: `${left - 1} gradients left`,
    });
  }
  await waitFor(() => countOf(app, "[data-testid=gradient-empty]"), { what: "the empty state" });
  await stored((w) => w.gradients.length === 0, "no gradient stored");
});

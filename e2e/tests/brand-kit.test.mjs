// The brand kit builder in the real app: a new kit's defaults and its
// contrast badge, role colors, gradient presets, fonts, regeneration, the CSS
// and Markdown exports through the real save dialog read by a CSS parser and
// a Markdown parser, and delete down to the empty state.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { marked } from "marked";
import { By } from "selenium-webdriver";
import {
  clickOn,
  chooseOption,
  closePopover,
  countOf,
  appPerTest,
  folderIn,
  markToasts,
  nextToast,
  openModule,
  pickNativeColor,
  saveIntoFolder,
  typeInto,
  waitFor,
  waitForStored,
} from "../harness.mjs";
import { cssRules } from "../readers.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const exports = folderIn(keeper.home, "Exports");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "brand", "[data-testid=brand-builder] :is([data-testid=brand-editor], [data-testid=brand-empty])");
const activeId = () => app.driver.executeScript(`return document.querySelector("[data-testid=brand-list-item][data-active=true]")?.dataset.kitId ?? null`);
const kitOf = (w, name) => w.brandKits.find((k) => k.name === name);
const badge = async () => ({ text: await (await $("[data-testid=brand-contrast-badge]")).getText(), aa: await (await $("[data-testid=brand-contrast-badge]")).getAttribute("data-aa") });

async function newKit() {
  const before = await countOf(app, "[data-testid=brand-list-item]");
  await (await app.driver.findElements(By.css("[data-testid=brand-new], [data-testid=brand-empty] button")))[0].click();
  await waitFor(async () => (await countOf(app, "[data-testid=brand-list-item]")) === before + 1, { what: "the new kit in the list" });
}

// Sets a role's color through its tile's popover, as the system chooser does.
async function setRole(role, hex) {
  await clickOn(app, `[data-testid=brand-role-tile][data-role=${role}]`);
  await waitFor(() => countOf(app, "[data-testid=brand-role-color]"), { what: `the ${role} chooser` });
  await pickNativeColor(app, "[data-testid=brand-role-color]", hex);
  await closePopover(app);
}

test("a kit from its defaults to its exports: roles, gradient presets, fonts, badge, regeneration", async () => {
  await open();
  await newKit();
  const name = `Spring Launch Kit`;
  await typeInto(app, "[data-testid=brand-name]", name);
  let kit = kitOf(await waitForStored(app, (w) => kitOf(w, name), "the renamed kit"), name);
  assert.deepEqual(
    { background: kit.background, surface: kit.surface, text: kit.text, typography: kit.typography, projectId: kit.projectId },
    { background: "#0a0a0a", surface: "#161616", text: "#fafafa", typography: { heading: "Inter", body: "Inter", mono: "JetBrains Mono" }, projectId: null },
  );
  assert.equal(kit.gradient, `linear-gradient(135deg, ${kit.primary}, ${kit.accent})`);
  assert.deepEqual(await badge(), { text: "19.0:1 AA", aa: "true" });

  // A role color leaves the gradient as it was written, until a preset writes it again.
  const cases = [
    ["primary", "#112233"],
    ["secondary", "#445566"],
    ["accent", "#778899"],
  ];
  for (const [role, hex] of cases) {
    await setRole(role, hex);
    kit = kitOf(await waitForStored(app, (w) => kitOf(w, name)[role] === hex, `the ${role} color`), name);
  }
  assert.notEqual(kit.gradient, "linear-gradient(135deg, #112233, #778899)");
  const presets = [
    ["P → S → A", "linear-gradient(135deg, #112233, #445566, #778899)"],
    ["S → A", "linear-gradient(135deg, #445566, #778899)"],
    ["P → A", "linear-gradient(135deg, #112233, #778899)"],
  ];
  for (const [label, gradient] of presets) {
    await clickOn(app, `[data-testid=brand-gradient-preset][data-preset-label="${label}"]`);
    await waitForStored(app, (w) => kitOf(w, name).gradient === gradient, `the preset ${label}`);
    assert.equal(await (await $("[data-testid=brand-gradient-text]")).getText(), gradient);
  }

  // The badge grades the unrounded ratio: 4.4989 prints 4.5 and fails.
  await setRole("text", "#0078d7");
  await setRole("background", "#ffffff");
  await waitFor(async () => (await badge()).text === "4.5:1 Fail", { what: "the failing badge" });
  assert.equal((await badge()).aa, "false");

  await chooseOption(app, "[data-testid=brand-font-heading]", "Playfair Display");
  kit = kitOf(await waitForStored(app, (w) => kitOf(w, name).typography.heading === "Playfair Display", "the heading font"), name);
  assert.deepEqual(kit.typography, { heading: "Playfair Display", body: "Inter", mono: "JetBrains Mono" });

  const before = kit;
  await clickOn(app, "[data-testid=brand-regenerate]");
  kit = kitOf(await waitForStored(app, (w) => kitOf(w, name).primary !== before.primary, "the regenerated colors"), name);
  assert.equal(kit.gradient, `linear-gradient(135deg, ${kit.primary}, ${kit.accent})`);
  for (const key of ["background", "surface", "text", "typography", "name", "id", "createdAt"]) assert.deepEqual(kit[key], before[key], key);

  // The exports, under names from the kit's name.
  await markToasts(app);
  await clickOn(app, "[data-testid=brand-export-css]");
  await saveIntoFolder(app, "Save File", exports);
  await nextToast(app, `Saved to ${join(exports, "spring-launch-kit.css")}`);
  const [rule, ...more] = cssRules(readFileSync(join(exports, "spring-launch-kit.css"), "utf8"));
  assert.equal(more.length, 0);
  const props = Object.fromEntries(rule.props);
  assert.deepEqual(
    ["primary", "secondary", "accent", "background", "surface", "text"].map((r) => props[`--brand-${r}`]),
    ["primary", "secondary", "accent", "background", "surface", "text"].map((r) => kit[r]),
  );
  assert.equal(props["--brand-gradient"], kit.gradient);
  assert.equal(props["--font-heading"], '"Playfair Display", system-ui, sans-serif');

  await markToasts(app);
  await clickOn(app, "[data-testid=brand-export-guide]");
  await saveIntoFolder(app, "Save File", exports);
  await nextToast(app, `Saved to ${join(exports, "spring-launch-kit.md")}`);
  const tokens = marked.lexer(readFileSync(join(exports, "spring-launch-kit.md"), "utf8"));
  assert.equal(tokens.find((t) => t.type === "heading" && t.depth === 1).text, `${name} — Brand Kit`);
  const table = tokens.find((t) => t.type === "table");
  assert.deepEqual(table.rows.map((r) => [r[0].text, r[1].text]), [
    ["Primary", kit.primary],
    ["Secondary", kit.secondary],
    ["Accent", kit.accent],
    ["Background", kit.background],
    ["Surface", kit.surface],
    ["Text", kit.text],
  ]);
  assert.equal(tokens.find((t) => t.type === "code").text, `background: ${kit.gradient};`);
});

test("delete shows the newest kit left, the last delete the empty state; a visit starts on the newest", async () => {
  await open();
  while ((await countOf(app, "[data-testid=brand-list-item]")) < 3) await newKit();
  const ids = () => app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=brand-list-item]")].map((b) => b.dataset.kitId)`);
  const select = async (index) => {
    const id = (await ids())[index];
    await (await app.driver.findElements(By.css("[data-testid=brand-list-item]")))[index].click();
    await waitFor(async () => (await activeId()) === id, { what: `kit ${index + 1} in the editor` });
  };
  await select(2);
  await openModule(app, "dashboard", "[data-module=dashboard]");
  await open();
  const all = await ids();
  await waitFor(async () => (await activeId()) === all[0], { what: "the newest kit after coming back" });

  await select(1);
  await clickOn(app, "[data-testid=brand-delete]");
  await waitFor(async () => (await ids()).length === all.length - 1, { what: "one kit fewer" });
  await waitFor(async () => (await activeId()) === all[0], { what: "the newest kit shown after the delete" });
  for (let left = all.length - 1; left > 0; left--) {
    await clickOn(app, "[data-testid=brand-delete]");
    await waitFor(async () => (await countOf(app, "[data-testid=brand-list-item]")) === left - 1, { what: `${left - 1} kits left` });
  }
  await waitFor(() => countOf(app, "[data-testid=brand-empty]"), { what: "the empty state" });
  await waitForStored(app, (w) => w.brandKits.length === 0, "no kit stored");
});

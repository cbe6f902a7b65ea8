// The history in the real app, on a stored workspace made of the app's own
// records: search over values, the kind and favourites filters, each kind's
// row, starring, "View", deleting one entry and clearing all. Results are
// read back from the stored workspace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import {
  clickOn,
  countOf,
  appPerTest,
  markToasts,
  nextToast,
  openModule,
  runPaletteCommand,
  seedWorkspace,
  textsOf,
  typeInto,
  waitFor,
  waitForEqual,
  storedWorkspace,
  waitForStored,
} from "../harness.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "history", "[data-testid=history-screen] :is([data-testid=history-row], [data-testid=history-empty])");
const shownIds = () => app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=history-row]")].map((r) => r.dataset.entryId)`);
const row = (id) => `[data-testid=history-row][data-entry-id="${id}"]`;

// A workspace whose history holds each kind of entry; `palette` is a stored palette.
async function seedHistory() {
  let w = await storedWorkspace(app);
  if (!w?.palettes.length) {
    await runPaletteCommand(app, "action-new-palette");
    w = await waitForStored(app, (s) => s.palettes.length > 0, "a palette");
  }
  const palette = w.palettes[0];
  const now = Date.now();
  const at = (i) => now - i * 60000;
  const history = [
    { id: "his_c1", kind: "color", value: "#ffaa00", createdAt: at(1), meta: { source: "eyedropper" } },
    { id: "his_c2", kind: "color", value: "#00FF00", createdAt: at(2), meta: { source: "bulk", strategy: "spectrum" } },
    { id: "his_c3", kind: "color", value: "#123456", createdAt: at(3) },
    { id: "his_p1", kind: "palette", value: palette.id, createdAt: at(4), meta: { name: palette.name } },
    { id: "his_p2", kind: "palette", value: "pal_gone", createdAt: at(5), meta: { name: "Gone palette" } },
    { id: "his_g1", kind: "gradient", value: "linear-gradient(90deg, #ff0000 0%, #0000ff 100%)", createdAt: at(6) },
  ];
  app = await seedWorkspace(keeper, (s) => ({ ...s, history }));
  return { palette, history };
}

async function filter({ search = "", kind = "all", favorites = false }) {
  await typeInto(app, "[data-testid=history-search]", search);
  await clickOn(app, `[data-testid=history-kind-${kind}]`);
  if ((await $("[data-testid=history-favorites]").getAttribute("aria-pressed")) !== String(favorites)) await clickOn(app, "[data-testid=history-favorites]");
}

test("search looks at values only; kind and favourites filter; each kind has its own row", async () => {
  const { palette } = await seedHistory();
  await open();
  const cases = [
    [{}, ["his_c1", "his_c2", "his_c3", "his_p1", "his_p2", "his_g1"]],
    [{ search: "ff" }, ["his_c1", "his_c2", "his_g1"]],
    [{ search: "FF", kind: "color" }, ["his_c1", "his_c2"]],
    [{ search: palette.id.slice(0, 8) }, ["his_p1"]],
    [{ search: "Gone palette" }, []],
    [{ kind: "palette" }, ["his_p1", "his_p2"]],
    [{ kind: "gradient" }, ["his_g1"]],
    [{ favorites: true }, []],
  ];
  for (const [f, expected] of cases) {
    await filter(f);
    await waitForEqual(shownIds, expected, JSON.stringify(f));
    if (expected.length === 0) {
      assert.deepEqual((await textsOf(app, "[data-testid=history-empty] p")).slice(0, 2), ["No history yet", "Generate colors and palettes to populate your history."]);
    }
  }
  await filter({});
  await waitFor(async () => (await shownIds()).length === 6, { what: "all six rows" });

  const rowText = (id, slot) => app.driver.executeScript(`return document.querySelector(arguments[0])?.querySelector("[data-testid=" + arguments[1] + "]")?.textContent.trim() ?? null`, row(id), slot);
  assert.equal(await rowText("his_c1", "history-title"), "#FFAA00");
  assert.match(await rowText("his_c1", "history-subtitle"), / · eyedropper$/);
  assert.match(await rowText("his_c2", "history-subtitle"), / · bulk$/);
  assert.ok(!(await rowText("his_c3", "history-subtitle")).includes("·"), "no source, no dot");
  assert.equal(await rowText("his_p1", "history-title"), palette.name);
  assert.equal(await countOf(app, `${row("his_p1")} [data-testid=history-strip] > *`), Math.min(5, palette.colors.length));
  assert.equal(await rowText("his_p2", "history-title"), "Gone palette");
  assert.equal(await countOf(app, `${row("his_p2")} [data-testid=history-strip] > *`), 0, "the deleted palette's strip is empty");
  assert.equal(await rowText("his_g1", "history-title"), "Gradient");
  assert.equal(await rowText("his_g1", "history-subtitle"), "linear-gradient(90deg, #ff0000 0%, #0000ff 100%)");
  const painted = await app.driver.executeScript(`return getComputedStyle(document.querySelector(arguments[0] + " [data-testid=history-gradient]")).backgroundImage`, row("his_g1"));
  assert.match(painted, /^linear-gradient\(/);

  // "View" of a palette whose palette is gone still leads to the palette manager.
  await app.driver.actions().move({ origin: await $(row("his_p2")) }).perform();
  await clickOn(app, `${row("his_p2")} [data-testid=history-view]`);
  await waitFor(() => countOf(app, "[data-module=palettes] [data-testid=palette-manager]"), { what: "the palette manager" });

  // A new visit starts with no filter.
  await open();
  assert.equal(await $("[data-testid=history-kind-all]").getAttribute("aria-pressed"), "true");
  assert.equal(await $("[data-testid=history-search]").getAttribute("value"), "");
});

test("a star stays in place and counts for the favourites filter; delete removes one; Clear all removes every entry", async () => {
  await seedHistory();
  await open();
  await clickOn(app, `${row("his_c2")} [data-testid=history-favorite]`);
  let s = await waitForStored(app, (w) => w.history.find((h) => h.id === "his_c2")?.favorite === true, "the star");
  assert.deepEqual(s.history.map((h) => h.id), ["his_c1", "his_c2", "his_c3", "his_p1", "his_p2", "his_g1"], "starring moves nothing");
  await filter({ favorites: true });
  await waitFor(async () => JSON.stringify(await shownIds()) === JSON.stringify(["his_c2"]), { what: "the one favourite" });
  await filter({});

  await app.driver.actions().move({ origin: await $(row("his_c3")) }).perform();
  await clickOn(app, `${row("his_c3")} [data-testid=history-delete]`);
  s = await waitForStored(app, (w) => !w.history.some((h) => h.id === "his_c3"), "the entry deleted");
  assert.equal(s.history.length, 5);

  // With a filter hiding most rows, Clear all still clears everything.
  await filter({ kind: "gradient" });
  await markToasts(app);
  await clickOn(app, "[data-testid=history-clear]");
  await nextToast(app, "History cleared");
  await waitForStored(app, (w) => w.history.length === 0, "an empty history");
  await waitFor(() => countOf(app, "[data-testid=history-empty]"), { what: "the empty card" });
  assert.equal(await $("[data-testid=history-clear]").isEnabled(), false, "nothing left to clear");
});

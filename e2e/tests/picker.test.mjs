// The color picker in the real app: manual entry and "Save" into the
// history, recent colors used and deleted, and an image chosen through the
// file input: its extracted palette, hover and a click on it. Results
// are read back from the stored workspace's history.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { PNG } from "pngjs";
import { By } from "selenium-webdriver";
import {
  clickOn,
  countOf,
  appPerTest,
  folderIn,
  markToasts,
  newToasts,
  nextToast,
  openModule,
  pasteInto,
  sleep,
  textsOf,
  waitFor,
  storedWorkspace,
  waitForStored,
} from "../harness.mjs";

// Under WebDriver the engine opens no chooser for a file input: the driver
// hands the file to the input, as the chooser would.
async function chooseImage(path) {
  await (await $("[data-testid=picker-dropzone-input]")).sendKeys(path);
}

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));
const pictures = folderIn(keeper.home, "Pictures");

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "picker", "[data-testid=color-picker] [data-testid=picker-hex-input]");
const history = async () => (await storedWorkspace(app))?.history ?? [];
const current = () => $("[data-testid=picker-hex-input]").then((e) => e.getAttribute("value"));
const entry = (h) => ({ kind: h.kind, value: h.value, meta: h.meta });

// A paste into the hex field: the whole text in one input event.
const pasteHex = (text) => pasteInto(app, "[data-testid=picker-hex-input]", text);

// Saves `hex` as the picker's current color: one more history entry.
async function saveColor(hex) {
  const before = (await history()).length;
  await pasteHex(hex);
  await clickOn(app, "[data-testid=picker-save]");
  return waitForStored(app, (w) => w.history.length === before + 1, `${hex} saved`);
}

// Makes sure something is stored, so that history reads have a workspace.
async function ensureStored() {
  if ((await storedWorkspace(app)) === null) await saveColor("#101010");
}

test("typed colors set the current color; Save adds to the history each time; recent colors are used and deleted", async () => {
  await open();
  await ensureStored();
  await saveColor("#abcdef");
  const start = (await history()).length;

  // Pasted values: three, six and eight digits are taken, others are not.
  const cases = [
    ["#336699", "#336699"],
    ["abc", "#abc"],
    ["#11223344", "#11223344"],
    ["#12345", "#11223344"],
    ["#33669", "#11223344"],
    ["#3366zz", "#11223344"],
    ["#336699", "#336699"],
  ];
  for (const [typed, expected] of cases) {
    await pasteHex(typed);
    // Blur: a draft that is not a color goes back to the stored value.
    await app.driver.executeScript("document.activeElement?.blur?.()");
    await waitFor(async () => (await current()) === expected, { what: `${expected} after "${typed}"` }).catch(async () =>
      assert.equal(await current(), expected, `"${typed}"`),
    );
  }
  assert.equal(await app.driver.executeScript(`return getComputedStyle(document.querySelector("[data-testid=picker-current]")).backgroundColor`), "rgb(51, 102, 153)");
  assert.match(await (await $("[data-testid=picker-preview]")).getText(), /See how #336699 behaves as a background with text on top\./);
  await sleep(600);
  assert.equal((await history()).length, start, "typing writes no history");

  for (const n of [1, 2]) {
    await markToasts(app);
    await clickOn(app, "[data-testid=picker-save]");
    await nextToast(app, "Saved to history");
    const h = await waitForStored(app, (w) => w.history.length === start + n, `saved ${n} times`);
    assert.deepEqual(entry(h.history[0]), { kind: "color", value: "#336699", meta: { source: "manual" } });
  }
  const recent = async () => app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=picker-recent-swatch]")].map((s) => s.title)`);
  assert.deepEqual((await recent()).slice(0, 2), ["#336699 — click to use, right-click to delete", "#336699 — click to use, right-click to delete"]);

  // A click on an older recent color uses it; a right-click deletes one at once.
  await pasteHex("#445566");
  await (await app.driver.findElements(By.css("[data-testid=picker-recent-swatch]")))[2].click();
  await waitFor(async () => (await current()) === "#abcdef", { what: "the recent color in use" });
  await markToasts(app);
  await app.driver.actions().contextClick(await $("[data-testid=picker-recent-swatch]")).perform();
  const after = await waitForStored(app, (w) => w.history.length === start + 1, "one entry deleted");
  assert.deepEqual(entry(after.history[0]), { kind: "color", value: "#336699", meta: { source: "manual" } });
  await sleep(400);
  assert.deepEqual(await newToasts(app), [], "no notice for a delete");
});

// 100 x 50: half red, three tenths blue, then white and black, which are skipped.
function testImage(path) {
  const png = new PNG({ width: 100, height: 50 });
  for (let y = 0; y < 50; y++) {
    for (let x = 0; x < 100; x++) {
      const rgb = x < 50 ? [200, 30, 30] : x < 80 ? [30, 30, 200] : x < 90 ? [255, 255, 255] : [0, 0, 0];
      png.data.set([...rgb, 255], (y * 100 + x) * 4);
    }
  }
  writeFileSync(path, PNG.sync.write(png));
}

test("an image chosen for the upload area: its palette, most frequent first; hover and a click pick from it", async () => {
  await open();
  await ensureStored();
  const start = (await history()).length;
  const path = join(pictures, "test-card.png");
  testImage(path);

  await markToasts(app);
  await chooseImage(path);
  await nextToast(app, "Extracted 2 colors");
  await waitFor(() => countOf(app, "[data-testid=picker-extracted-swatch]"), { what: "the extracted palette" });
  assert.deepEqual(await app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=picker-extracted-swatch]")].map((s) => s.title)`), ["#c81e1e", "#1e1ec8"]);
  assert.ok((await textsOf(app, "[data-testid=picker-extracted] *")).includes("Extracted palette (2 colors)"));
  assert.equal(await current(), "#c81e1e");
  let h = await waitForStored(app, (w) => w.history.length === start + 1, "one entry for the extraction");
  assert.deepEqual(entry(h.history[0]), { kind: "color", value: "#c81e1e", meta: { source: "image" } });

  // The pointer over the blue part (65 % across): the band shows it as hover.
  const image = await $("[data-testid=picker-image]");
  const { width } = await image.getRect();
  await app.driver.actions().move({ origin: image, x: Math.round(width * 0.15), y: 0 }).perform();
  await waitFor(async () => (await countOf(app, "[data-testid=picker-hover]")) && (await (await $("[data-testid=picker-hover]")).getText()) === "hover: #1E1EC8", { what: "the hover badge" });
  assert.equal(await current(), "#c81e1e", "hover alone keeps the current color");
  await markToasts(app);
  await app.driver.actions().click().perform();
  await nextToast(app, "Picked #1E1EC8");
  assert.equal(await current(), "#1e1ec8");
  h = await waitForStored(app, (w) => w.history.length === start + 2, "the click's entry");
  assert.deepEqual(entry(h.history[0]), { kind: "color", value: "#1e1ec8", meta: { source: "image-click" } });
  await app.driver.actions().move({ origin: await $("[data-testid=picker-save]") }).perform();
  await waitFor(async () => (await countOf(app, "[data-testid=picker-hover]")) === 0, { what: "the hover badge to go" });

  // An extracted swatch sets the color and records it, without a notice.
  await (await app.driver.findElements(By.css("[data-testid=picker-extracted-swatch]")))[0].click();
  h = await waitForStored(app, (w) => w.history.length === start + 3, "the swatch's entry");
  assert.deepEqual(entry(h.history[0]), { kind: "color", value: "#c81e1e", meta: { source: "image" } });
  assert.equal(await current(), "#c81e1e");
});

test("an image of only white and black extracts nothing and changes nothing", async () => {
  // A new visit: no image yet, and the upload area is back.
  await openModule(app, "dashboard", "[data-module=dashboard]");
  await open();
  await ensureStored();
  const start = await history();
  const before = await current();
  // 100 px wide, so the sampled copy is the image itself: white above black.
  const png = new PNG({ width: 100, height: 40 });
  for (let i = 0; i < 4000; i++) png.data.set(i < 2000 ? [255, 255, 255, 255] : [0, 0, 0, 255], i * 4);
  const path = join(pictures, "mono.png");
  writeFileSync(path, PNG.sync.write(png));
  await markToasts(app);
  await chooseImage(path);
  await nextToast(app, "Extracted 0 colors");
  assert.equal(await countOf(app, "[data-testid=picker-extracted]"), 0);
  assert.equal(await current(), before);
  await sleep(600);
  assert.deepEqual((await history()).map((e) => e.id), start.map((e) => e.id));
});

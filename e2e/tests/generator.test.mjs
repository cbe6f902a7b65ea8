// The generator and the palette exports in the real app: shuffle and locks,
// saving into the store, and exports through the real save dialog, including
// the fallback to a download when the write of the picked path fails.
// One app for the whole file (a fresh one when a test lost it); the tests run
// in order and build on the palette the first one saves.
import { test, before, beforeEach, after, mock } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { PNG } from "pngjs";
import { createServer } from "vite";
import {
  ROOT,
  answerFileDialog,
  keepApp,
  markToasts,
  newToasts,
  nextToast,
  pressCtrl,
  sleep,
  styleSheetChanges,
  waitFor,
  watchStyleSheets,
} from "../harness.mjs";

const keeper = keepApp();
const home = keeper.home;
const pigmora = join(home.documents, "Pigmora");
// The dialog's title when the page gives none.
const SAVE_DIALOG = "Save File";
const NAME = "Dusk Export";
const SLUG = "dusk-export";

let app;
let vite;
let formats;

before(async () => {
  mkdirSync(pigmora, { recursive: true });
  // The real formatter, compiled from its source, to compute expected files.
  const web = join(ROOT, "web");
  vite = await createServer({
    configFile: false,
    root: web,
    logLevel: "error",
    appType: "custom",
    resolve: { alias: { "@": web } },
    server: { middlewareMode: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  formats = await vite.ssrLoadModule("/palettes/exportFormats.ts");
});

beforeEach(async () => {
  app = await keeper.ensure();
});

after(async () => {
  await keeper.close();
  await vite?.close();
  unlockFolder(join(pigmora, "locked"));
  await keeper.stop();
});

const $ = (css) => app.driver.findElement(By.css(css));
const count = (css) => app.driver.executeScript(`return document.querySelectorAll(${JSON.stringify(css)}).length`);

async function tiles() {
  return app.driver.executeScript(`return [...document.querySelectorAll("[data-testid=generator-swatch]")]
    .map((t) => ({ id: t.dataset.tokenId, hex: t.dataset.hex, locked: t.dataset.locked === "true",
      name: t.querySelector(".truncate").textContent }));`);
}

// Waits until the tiles differ from `before` (a regeneration has been drawn).
async function tilesAfter(before) {
  return waitFor(
    async () => {
      const now = await tiles();
      return now.length === before.length && now.some((t, i) => t.id !== before[i].id) ? now : null;
    },
    { what: "new tiles" },
  );
}

// The palette as the open edit dialog shows it, in the shape the formatter reads.
const escapeRe = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
// The toast of a save that could not write `chosen` and went to `landed` instead.
const fellBack = (chosen, landed) =>
  new RegExp(`^Could not write ${escapeRe(chosen)} \\(.+\\) — saved to ${escapeRe(landed)} instead$`);

async function paletteShown() {
  return app.driver.executeScript(`
    const editor = document.querySelector("[data-testid=palette-editor]");
    const label = editor.querySelector("[data-testid=palette-type-select]").textContent.trim();
    return {
      name: editor.querySelector("[data-testid=palette-name-input]").value,
      type: label.toLowerCase().replace(/ /g, "-"),
      colors: [...editor.querySelectorAll("[data-testid=palette-swatch]")].map((s) => ({
        id: s.dataset.tokenId,
        hex: s.dataset.hex,
        name: s.querySelector(".truncate").textContent,
      })),
    };`);
}

// The formatter's text for `palette` at the export moment the file records.
function formatterJson(palette, exportedAt) {
  mock.timers.enable({ apis: ["Date"], now: Date.parse(exportedAt) });
  try {
    return formats.paletteToJson(palette);
  } finally {
    mock.timers.reset();
  }
}

async function openEditor(name) {
  await pressCtrl(app, "3");
  const open = await waitFor(
    async () => (await app.driver.findElements(By.css(`article[data-testid=palette-card][data-palette-name="${name}"] [data-testid=palette-open]`)))[0],
    { what: `the card of ${name}` },
  );
  await open.click();
  await waitFor(() => count("[data-testid=palette-editor]"), { what: "the edit dialog" });
}

// Clicks an export button and answers the save dialog that it opens.
async function exportThroughDialog(format, path) {
  await markToasts(app);
  await $(`[data-testid=palette-export-menu] [data-export-format=${format}]`).click();
  await answerFileDialog(app, SAVE_DIALOG, path);
}

// The chooser's overwrite question is an untitled dialog over it; Replace is
// its default button.
async function confirmReplace() {
  const env = { ...process.env, DISPLAY: app.display };
  const xdotool = (...args) => execFileSync("xdotool", args, { env }).toString().trim();
  const id = await waitFor(
    () =>
      xdotool("search", "--onlyvisible", "--class", "^pigmora$")
        .split("\n")
        .find((w) => xdotool("getwindowname", w) === ""),
    { what: "the overwrite question" },
  );
  await sleep(300);
  xdotool("windowfocus", "--sync", id, "key", "Return");
}

const downloads = () => readdirSync(home.downloads).sort();

// A folder in which nothing can be created, root included: permissions do
// not stop root, the immutable attribute does.
function lockFolder(dir) {
  mkdirSync(dir, { recursive: true, mode: 0o555 });
  try {
    if (process.getuid?.() === 0) execFileSync("chattr", ["+i", dir], { stdio: "ignore" });
  } catch {
    // the file system may not know the attribute; the probe below decides
  }
  try {
    writeFileSync(join(dir, "probe"), "");
  } catch {
    return true;
  }
  rmSync(join(dir, "probe"));
  return false;
}

function unlockFolder(dir) {
  if (!existsSync(dir)) return;
  try {
    if (process.getuid?.() === 0) execFileSync("chattr", ["-i", dir], { stdio: "ignore" });
  } catch {
    // never locked
  }
}

// Keeps what the page logs as errors, for the checks of the fallback.
async function recordConsoleErrors() {
  await app.driver.executeScript(`window.__e2eErrors = [];
    const log = console.error.bind(console);
    console.error = (...args) => { window.__e2eErrors.push(args.map(String)); log(...args); };`);
}

test("the generator shuffles on Space, keeps a locked color, and saves the tiles shown", async () => {
  await pressCtrl(app, "2");
  await waitFor(() => count("[data-testid=generator-swatch]"), { what: "the generator tiles" });
  const focused = await app.driver.executeScript(
    "return document.activeElement && document.activeElement.dataset.testid",
  );
  assert.equal(focused, "color-generator", "the screen takes the keyboard when it opens");

  const first = await tiles();
  assert.equal(first.length, 5);
  assert.ok(first.every((t) => /^#[0-9a-f]{6}$/.test(t.hex) && !t.locked), JSON.stringify(first));

  await app.driver.actions().sendKeys(Key.SPACE).perform();
  const second = await tilesAfter(first);
  assert.ok(second.every((t, i) => t.id !== first[i].id), "every tile is new after Space");

  // Lock the second color with the swatch's own button, shown on hover.
  const tile = (await app.driver.findElements(By.css("[data-testid=generator-swatch]")))[1];
  await app.driver.actions().move({ origin: tile }).perform();
  await tile.findElement(By.css('button[title="Lock color"]')).click();
  await waitFor(async () => (await tiles())[1].locked, { what: "the lock" });
  assert.equal(await app.driver.executeScript("return document.activeElement.title"), "Unlock color");
  assert.equal(await count('[data-testid=generator-swatch] button[title="Unlock color"]'), 1);
  const locked = { ...second[1], locked: true };

  // The lock button still has the focus: Space shuffles and does not press it.
  await app.driver.actions().sendKeys(Key.SPACE).perform();
  const third = await tilesAfter(second);
  assert.deepEqual(third[1], locked, "the locked tile keeps its place, id and color");
  assert.ok([0, 2, 3, 4].every((i) => third[i].id !== second[i].id && !third[i].locked));

  await $("[data-testid=generator-shuffle]").click();
  const fourth = await tilesAfter(third);
  assert.deepEqual(fourth[1], locked);

  // A space typed into the name field is text, not a shuffle.
  const name = $("[data-testid=generator-name]");
  await name.sendKeys(NAME);
  assert.equal(await name.getAttribute("value"), NAME);
  assert.deepEqual(await tiles(), fourth);

  await markToasts(app);
  await $("[data-testid=generator-save]").click();
  await nextToast(app, `Palette "${NAME}" saved`);
  assert.equal(await name.getAttribute("value"), "");
  assert.deepEqual(await tiles(), fourth, "saving leaves the tiles as they are");

  await openEditor(NAME);
  const saved = await paletteShown();
  assert.equal(saved.name, NAME);
  assert.equal(saved.type, "analogous");
  assert.deepEqual(
    saved.colors,
    fourth.map(({ id, hex, name }) => ({ id, hex, name })),
    "the saved palette holds the tiles that were shown, ids and names included",
  );
  const lockButtons = await app.driver.executeScript(`return [...document.querySelectorAll(
    "[data-testid=palette-editor] [data-testid=palette-swatch]")].map((s) => s.querySelector("button").title);`);
  assert.deepEqual(lockButtons, ["Lock color", "Unlock color", "Lock color", "Lock color", "Lock color"]);
});

test("Space keeps shuffling after the tile that held the focus goes away", async () => {
  await $("[data-testid=palette-editor-done]").click();
  await waitFor(async () => (await count("[data-testid=palette-editor]")) === 0, { what: "the edit dialog to close" });
  await pressCtrl(app, "2");
  await waitFor(() => count("[data-testid=generator-swatch]"), { what: "the generator tiles" });

  const tileButton = async (index, title) => {
    const tile = (await app.driver.findElements(By.css("[data-testid=generator-swatch]")))[index];
    await app.driver.actions().move({ origin: tile }).perform();
    return tile.findElement(By.css(`button[title="${title}"]`));
  };
  // Clicks `button` (and waits for the tiles to change), then presses Space
  // twice: both presses must shuffle back to five new colors.
  async function clickThenSpace(button, what) {
    const before = await tiles();
    await button.click();
    let now = await waitFor(async () => {
      const t = await tiles();
      return JSON.stringify(t) !== JSON.stringify(before) ? t : null;
    }, { what: `the effect of ${what}` });
    // A user's next key comes after the leaving tiles have gone.
    await sleep(400);
    for (const press of [1, 2]) {
      await app.driver.actions().sendKeys(Key.SPACE).perform();
      now = await waitFor(async () => {
        const t = await tiles();
        return t.length === 5 && t.every((x, i) => x.locked || x.id !== now[i]?.id) ? t : null;
      }, { what: `shuffle ${press} after ${what}` });
    }
  }

  await (await tileButton(1, "Lock color")).click();
  await waitFor(async () => (await tiles())[1].locked, { what: "the lock" });
  // Each of these takes the focused button, or its tile, away.
  await clickThenSpace(await tileButton(0, "Regenerate this color"), "regenerating a color");
  await clickThenSpace(await tileButton(2, "Remove color"), "removing a color");
  await clickThenSpace(await tileButton(1, "Unlock color"), "unlocking a color");
  // The add tile is the first dashed one. Quick clicks may give it a new
  // node, and a tile on its way out may still lie over it.
  const addTile = () => $("[data-testid=color-generator] button[class*=border-dashed]");
  for (let n = 5; n < 19; n++) {
    // The add tile slides to its new place after each add; a click aimed at
    // where it was a moment ago can miss it.
    await sleep(250);
    await waitFor(async () => ((await (await addTile()).click()), true), { what: "the add tile" });
    await waitFor(async () => (await tiles()).length === n + 1, { what: `${n + 1} colors` });
  }
  // The twentieth color takes the add tile away, a while after the last one.
  await sleep(400);
  await clickThenSpace(await addTile(), "adding the twentieth color");
});

test("the JSON export goes through the save dialog into Documents/Pigmora, byte for byte", async () => {
  if (!(await count("[data-testid=palette-editor]"))) await openEditor(NAME);
  const palette = await paletteShown();
  const target = join(pigmora, `${SLUG}.json`);
  const started = Date.now();
  await exportThroughDialog("json", target);
  await nextToast(app, `Saved to ${target}`);

  const text = readFileSync(target, "utf8");
  const file = JSON.parse(text);
  const at = Date.parse(file.exportedAt);
  assert.ok(at >= started - 1000 && at <= Date.now(), `export moment ${file.exportedAt}`);
  assert.deepEqual(
    { name: file.name, type: file.type, colors: file.colors.map((c) => ({ name: c.name, hex: c.hex })) },
    { name: palette.name, type: palette.type, colors: palette.colors.map((c) => ({ name: c.name, hex: c.hex })) },
  );
  assert.deepEqual(readFileSync(target), Buffer.from(formatterJson(palette, file.exportedAt), "utf8"));
  assert.deepEqual(downloads(), [], "a written file is no download");

  // Exporting again onto the same file asks first; Replace rewrites it.
  await exportThroughDialog("json", target);
  await confirmReplace();
  await nextToast(app, `Saved to ${target}`);
  const again = JSON.parse(readFileSync(target, "utf8"));
  assert.deepEqual(readFileSync(target), Buffer.from(formatterJson(palette, again.exportedAt), "utf8"));
  assert.deepEqual(readdirSync(pigmora).sort(), [`${SLUG}.json`], "no temporary file is left behind");
});

test("the other text exports land byte for byte as the formatter writes them", async () => {
  const palette = await paletteShown();
  const cases = [
    ["css", `${SLUG}.css`, formats.paletteToCssVariables],
    ["tailwind", `tailwind-${SLUG}.js`, formats.paletteToTailwindConfig],
    ["figma", `figma-${SLUG}.json`, formats.paletteToFigmaTokens],
    ["svg", `${SLUG}.svg`, formats.paletteToSvgCard],
  ];
  for (const [format, name, build] of cases) {
    const target = join(pigmora, name);
    await exportThroughDialog(format, target);
    await nextToast(app, `Saved to ${target}`);
    assert.deepEqual(readFileSync(target), Buffer.from(build(palette), "utf8"), format);
  }
});

test("a cancelled dialog writes nothing and starts no download", async () => {
  const files = readdirSync(pigmora).sort();
  await markToasts(app);
  await $("[data-testid=palette-export-menu] [data-export-format=css]").click();
  await answerFileDialog(app, SAVE_DIALOG, null);
  // Nothing was written, so nothing is reported as done.
  await sleep(900);
  assert.deepEqual(await newToasts(app), []);
  assert.deepEqual(downloads(), []);
  assert.deepEqual(readdirSync(pigmora).sort(), files);
});

test("a failed write of the picked path ends in a download to Downloads, never overwriting", async (t) => {
  const locked = join(pigmora, "locked");
  if (!lockFolder(locked)) return t.skip("no folder can be made unwritable here");
  const palette = await paletteShown();
  const target = join(locked, `${SLUG}.json`);

  await recordConsoleErrors();
  await exportThroughDialog("json", target);
  // The toast names the path the download landed at, and that the chosen one failed.
  await nextToast(app, fellBack(target, join(home.downloads, `${SLUG}.json`)));
  const [logged, ...more] = await app.driver.executeScript("return window.__e2eErrors");
  assert.equal(logged?.[0], "[Quorvel Save] Native save failed, falling back to browser:");
  assert.ok(logged[1].includes(target), `the host's reason: ${logged[1]}`);
  assert.deepEqual(more, []);
  const first = join(home.downloads, `${SLUG}.json`);
  await waitFor(() => existsSync(first) && readFileSync(first).length > 0, { what: "the download" });
  const firstBytes = readFileSync(first);
  const firstFile = JSON.parse(firstBytes);
  assert.deepEqual(firstBytes, Buffer.from(formatterJson(palette, firstFile.exportedAt), "utf8"));
  assert.equal(existsSync(target), false);

  await exportThroughDialog("json", target);
  await nextToast(app, fellBack(target, join(home.downloads, `${SLUG} (1).json`)));
  const second = join(home.downloads, `${SLUG} (1).json`);
  await waitFor(() => existsSync(second) && readFileSync(second).length > 0, { what: "the second download" });
  const secondFile = JSON.parse(readFileSync(second, "utf8"));
  assert.deepEqual(readFileSync(second), Buffer.from(formatterJson(palette, secondFile.exportedAt), "utf8"));
  assert.deepEqual(readFileSync(first), firstBytes, "the first download is left alone");
  // Only finished files: WebKit's partial downloads are gone.
  await waitFor(() => downloads().length === 2, { what: "the partial files to go" }).catch(() => {});
  assert.deepEqual(downloads(), [`${SLUG} (1).json`, `${SLUG}.json`]);
  assert.deepEqual(readdirSync(locked), []);
});

test("the PNG card goes through the dialog as a 1600 x 400 image of the palette", async () => {
  const palette = await paletteShown();
  const target = join(pigmora, `${SLUG}.png`);
  await exportThroughDialog("png", target);
  await nextToast(app, `Saved to ${target}`);

  const png = PNG.sync.read(readFileSync(target));
  assert.equal(png.width, 1600);
  assert.equal(png.height, 400);
  const pixel = (x, y) => {
    const i = (Math.round(y) * png.width + Math.round(x)) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2], png.data[i + 3]];
  };
  const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(255);
  // Each cell's middle, below its name and above its hex (card units times 2).
  const n = palette.colors.length;
  const w = (800 - 16 * (n + 1)) / n;
  palette.colors.forEach((color, i) => {
    const x = 16 + i * (w + 16) + w / 2;
    assert.deepEqual(pixel(x * 2, 110 * 2), rgb(color.hex), `cell ${i + 1}`);
  });
  // The card's dark background between the cells.
  assert.deepEqual(pixel(8 * 2, 100 * 2), rgb("#0a0a0a"));

  // The bytes take the download path as well when the write fails.
  const locked = join(pigmora, "locked");
  if (!lockFolder(locked)) return;
  await recordConsoleErrors();
  await exportThroughDialog("png", join(locked, `${SLUG}.png`));
  await nextToast(app, fellBack(join(locked, `${SLUG}.png`), join(home.downloads, `${SLUG}.png`)));
  const [logged] = await app.driver.executeScript("return window.__e2eErrors");
  assert.equal(logged?.[0], "[Quorvel Save] Native binary save failed:");
  const downloaded = join(home.downloads, `${SLUG}.png`);
  await waitFor(() => existsSync(downloaded) && readFileSync(downloaded).length > 0, { what: "the PNG download" });
  const copy = PNG.sync.read(readFileSync(downloaded));
  assert.deepEqual([copy.width, copy.height], [1600, 400]);
  assert.ok(copy.data.equals(png.data), "the downloaded card shows the same pixels");
});

// The generator's tiles, with the edit dialog an earlier test may have left closed.
async function showGenerator() {
  if (await count("[data-testid=palette-editor]")) await $("[data-testid=palette-editor-done]").click();
  await waitFor(async () => (await count("[data-testid=palette-editor]")) === 0, { what: "the edit dialog to close" });
  await pressCtrl(app, "2");
  await waitFor(() => count("[data-testid=generator-swatch]"), { what: "the generator tiles" });
  await sleep(500);
}

// Every element under the tiles, marked once; later, how many are not marked.
const MARK_TILE_ELEMENTS = `for (const e of document.querySelectorAll("[data-testid=generator-tiles] *")) e.__seen = true;`;
const NEW_TILE_ELEMENTS = `return [...document.querySelectorAll("[data-testid=generator-tiles] *")].filter((e) => !e.__seen).length;`;
const SETTLED = `return [...document.querySelectorAll("[data-testid=generator-swatch]")].every((tile) => {
  const face = getComputedStyle(tile.parentElement);
  return face.opacity === "1" && face.transform === "none";
})`;

test("a burst of shuffles piles nothing up and makes no new tiles", async (t) => {
  await showGenerator();
  // Both faces of every place exist after one shuffle.
  await app.driver.actions().sendKeys(Key.SPACE).perform();
  await waitFor(() => app.driver.executeScript(SETTLED), { what: "the first shuffle to settle" });
  const elements = await count("[data-testid=generator-tiles] *");
  await app.driver.executeScript(MARK_TILE_ELEMENTS);
  // Faster than a tile's exit lasts, as a held Space key would be.
  for (let i = 0; i < 40; i++) await app.driver.actions().sendKeys(Key.SPACE).perform();
  t.diagnostic(`${await count("[data-testid=generator-tiles] *")} elements under the tiles right after 40 quick shuffles, ${elements} before`);
  await waitFor(() => app.driver.executeScript(SETTLED), { what: "the shuffles to settle" });
  assert.equal(await count("[data-testid=generator-tiles] *"), elements, "as many elements under the tiles as before");
  assert.equal(await app.driver.executeScript(NEW_TILE_ELEMENTS), 0, "every element under the tiles was there before");
});

// Armed before a shuffle: each shown tile's face, the first frame it is seen
// leaving, with its box in place before, and whether it is drawn over the
// face that takes its place.
const WATCH_LEAVING = `
  const until = performance.now() + 60000;
  const boxOf = (e) => ({ left: e.offsetLeft, top: e.offsetTop, width: e.offsetWidth, height: e.offsetHeight });
  const faces = [...document.querySelectorAll("[data-testid=generator-swatch]")]
    .filter((tile) => tile.dataset.locked !== "true")
    .map((tile) => ({ hex: tile.dataset.hex, tile, face: tile.parentElement, before: boxOf(tile.parentElement) }));
  const seen = (window.__leaving = {});
  const frame = () => {
    for (const { hex, tile, face, before } of faces) {
      if (seen[hex] || tile.getAttribute("aria-hidden") !== "true") continue;
      const entering = [...face.parentElement.children].find((f) => f !== face);
      seen[hex] = {
        box: boxOf(face),
        before,
        over: Number(getComputedStyle(face).zIndex) > Number(getComputedStyle(entering).zIndex),
        enteringShown: entering.querySelector("[data-testid=generator-swatch]") !== null,
      };
    }
    if (faces.some((f) => !seen[f.hex]) && performance.now() < until) requestAnimationFrame(frame);
  };
  frame();
  return faces.map((f) => f.hex);
`;

test("shuffles fade the old colors out where they stood, over the new ones, and change no style sheet", async (t) => {
  await showGenerator();
  await watchStyleSheets(app);
  const shown = await app.driver.executeScript(WATCH_LEAVING);
  assert.ok(shown.length > 0, "some tiles are unlocked");
  await app.driver.actions().sendKeys(Key.SPACE).perform();
  const leaving = await waitFor(
    async () => {
      const seen = await app.driver.executeScript("return window.__leaving");
      return shown.every((hex) => seen[hex]) ? seen : null;
    },
    { what: "every shuffled tile seen leaving" },
  );
  for (const hex of shown) {
    const { box, before, over, enteringShown } = leaving[hex];
    assert.deepEqual(box, before, `tile ${hex} leaves from where it stood`);
    assert.ok(over, `tile ${hex} is drawn over the color that takes its place`);
    assert.ok(enteringShown, `the color after ${hex} is shown in its place`);
  }

  await app.driver.executeScript(MARK_TILE_ELEMENTS);
  for (let i = 0; i < 30; i++) await app.driver.actions().sendKeys(Key.SPACE).perform();
  await waitFor(() => app.driver.executeScript(SETTLED), { what: "the shuffles to settle" });
  assert.equal(await app.driver.executeScript(NEW_TILE_ELEMENTS), 0, "30 shuffles add no element to the tiles");
  const changes = await styleSheetChanges(app);
  t.diagnostic(`${changes} style sheet changes in 31 shuffles`);
  assert.equal(changes, 0, "shuffles change no style sheet");
});

// The accessibility checker in the real app: the grade of a table of pairs
// against a ratio computed here from the WCAG formula, the five criteria,
// swap and random, a suggestion applied, and a fresh start on each visit.
// The screen keeps its state to itself: the stored workspace does not change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { appPerTest, clickOn, countOf, openModule, pasteInto, storedWorkspace, waitFor, waitForEqual } from "../harness.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "accessibility", "[data-testid=accessibility-checker] [data-testid=a11y-ratio]");
const pair = async () => [
  await $("[data-testid=a11y-foreground-input]").then((e) => e.getAttribute("value")),
  await $("[data-testid=a11y-background-input]").then((e) => e.getAttribute("value")),
];
const grade = () =>
  app.driver.executeScript(`return {
    ratio: document.querySelector("[data-testid=a11y-ratio]").textContent.trim(),
    label: document.querySelector("[data-testid=a11y-label]").textContent.trim(),
    rows: [...document.querySelectorAll("[data-testid=criterion-row]")].map((r) => r.dataset.pass === "true"),
  }`);

// The WCAG 2.1 contrast ratio, from the formula.
function wcagRatio(a, b) {
  const lum = (hex) => {
    const full = hex.length === 4 ? `#${[...hex.slice(1)].map((c) => c + c).join("")}` : hex;
    const [r, g, bl] = [1, 3, 5].map((i) => Number.parseInt(full.slice(i, i + 2), 16) / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

async function setPair(fg, bg) {
  await pasteInto(app, "[data-testid=a11y-foreground-input]", fg);
  await pasteInto(app, "[data-testid=a11y-background-input]", bg);
  await app.driver.executeScript("document.activeElement?.blur?.()");
  await waitFor(async () => JSON.stringify(await pair()) === JSON.stringify([fg, bg]), { what: `the pair ${fg} on ${bg}` });
}

test("pairs are graded on the unrounded ratio and shown with two decimals", async () => {
  await open();
  const records = async () => {
    const w = await storedWorkspace(app);
    return w && { palettes: w.palettes, gradients: w.gradients, history: w.history, settings: w.settings };
  };
  const before = (await records()) ?? (await records());
  assert.deepEqual(await pair(), ["#ffffff", "#7c3aed"]);
  // [foreground, background, label]; rows: AA, AA large, AAA, AAA large, UI components.
  const cases = [
    ["#ffffff", "#7c3aed", "AA"],
    ["#888888", "#ffffff", "AA Large"],
    ["#0078d7", "#ffffff", "AA Large"],
    ["#000000", "#ffffff", "AAA"],
    ["#fff", "#000", "AAA"],
    ["#595959", "#ffffff", "AAA"],
    ["#767676", "#ffffff", "AA"],
    ["#777777", "#777777", "Fail"],
  ];
  for (const [fg, bg, label] of cases) {
    await setPair(fg, bg);
    const ratio = wcagRatio(fg, bg);
    const expected = { ratio: ratio.toFixed(2), label, rows: [ratio >= 4.5, ratio >= 3, ratio >= 7, ratio >= 4.5, ratio >= 3] };
    await waitForEqual(grade, expected, `the grade of ${fg} on ${bg}`);
  }
  // The preview paints the pair.
  const styles = await app.driver.executeScript(`const p = document.querySelector("[data-testid=a11y-preview]"); const s = getComputedStyle(p); return [s.backgroundColor, s.color]`);
  assert.deepEqual(styles, ["rgb(119, 119, 119)", "rgb(119, 119, 119)"]);
  // Checking writes no record: no history, no palette, no setting.
  const now = await records();
  if (before !== null) assert.deepEqual(now, before, "nothing stored");
  else assert.ok(now === null || (now.history.length === 0 && now.palettes.length === 0), "nothing stored");
});

test("swap twice restores the pair; an applied suggestion meets its target; random and a new visit clear it", async () => {
  await open();
  await setPair("#888888", "#ffffff");
  await clickOn(app, "[data-testid=a11y-swap]");
  await waitFor(async () => JSON.stringify(await pair()) === JSON.stringify(["#ffffff", "#888888"]), { what: "the swapped pair" });
  await clickOn(app, "[data-testid=a11y-swap]");
  await waitFor(async () => JSON.stringify(await pair()) === JSON.stringify(["#888888", "#ffffff"]), { what: "the pair back" });

  // Gray on white can reach AA: whatever the walk, the color it leads to meets it.
  async function reachAA() {
    await setPair("#888888", "#ffffff");
    await clickOn(app, "[data-testid=a11y-reach-aa]");
    await waitFor(async () => (await countOf(app, "[data-testid=a11y-suggestion]")) || (await pair())[0] !== "#888888", {
      what: "a suggestion, or the foreground changed",
    });
    return (await countOf(app, "[data-testid=a11y-suggestion]")) > 0;
  }
  if (await reachAA()) {
    const suggested = (await (await $("[data-testid=a11y-suggestion-hex]")).getText()).toLowerCase();
    await clickOn(app, "[data-testid=a11y-apply]");
    await waitFor(async () => (await countOf(app, "[data-testid=a11y-suggestion]")) === 0, { what: "the card to go after Apply" });
    assert.equal((await pair())[0].toLowerCase(), suggested);
  }
  const [reached] = await pair();
  assert.ok(wcagRatio(reached, "#ffffff") >= 4.5, `${reached} on white`);
  assert.equal((await grade()).rows[0], true, "AA for normal text");

  // Random and Swap take a suggestion away.
  for (const button of ["a11y-random", "a11y-swap"]) {
    if (!(await reachAA())) break;
    await clickOn(app, `[data-testid=${button}]`);
    await waitFor(async () => (await countOf(app, "[data-testid=a11y-suggestion]")) === 0, { what: `the card to go after ${button}` });
  }
  await clickOn(app, "[data-testid=a11y-random]");
  const random = await pair();
  assert.ok(random.every((h) => /^#[0-9a-f]{6}$/.test(h)), JSON.stringify(random));

  await openModule(app, "dashboard", "[data-module=dashboard]");
  await open();
  assert.deepEqual(await pair(), ["#ffffff", "#7c3aed"]);
  assert.equal(await countOf(app, "[data-testid=a11y-suggestion]"), 0);
});

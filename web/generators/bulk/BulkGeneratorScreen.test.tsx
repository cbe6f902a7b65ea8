// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { hslToRgb, rgbToHex } from "@/color";
import { setClock, setRandomSource } from "@/color/random";
import { useStudio } from "@/store";
import { notify } from "@/shell/ui";
import { installDomStubs } from "@/shell/ui/test-stubs";
import { colorCopyText } from "@/shell/widgets";
import * as saver from "@/palettes/fileSaver";
import { bulkExportFormats } from "./bulkExports";
import * as strategies from "./bulkStrategies";
import { reuseSlots } from "./BulkSwatchGrid";
import { BulkGeneratorScreen } from "./BulkGeneratorScreen";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveTextExport: vi.fn(),
}));
vi.mock("./bulkStrategies", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./bulkStrategies")>();
  return { ...actual, generateBulkColorsInSlices: vi.fn(actual.generateBulkColorsInSlices) };
});

// Counts the swatches drawn: each one asks once whether its color is light.
const lightChecks = vi.hoisted(() => ({ count: 0 }));
vi.mock("@/color", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/color")>();
  return {
    ...actual,
    isLightHex: (hex: string) => {
      lightChecks.count++;
      return actual.isLightHex(hex);
    },
  };
});

installDomStubs();

const { generateBulkColors } = await vi.importActual<typeof import("./bulkStrategies")>("./bulkStrategies");
const saveTextExport = vi.mocked(saver.saveTextExport);
const generateSpy = vi.mocked(strategies.generateBulkColorsInSlices);
const studioStart = useStudio.getInitialState();
const studio = () => useStudio.getState();
const hsl = (h: number, s: number, l: number) => rgbToHex(hslToRgb({ h, s, l }));

let writeText: ReturnType<typeof vi.fn<(text: string) => Promise<void>>>;

/**
 * jsdom lays nothing out: this gives the swatch grid a size, so the grid
 * knows its columns and which rows are in view.
 */
function gridLayout(width: number, height: number) {
  const isGrid = (element: Element) => (element as HTMLElement).dataset?.testid === "bulk-grid";
  vi.spyOn(Element.prototype, "clientWidth", "get").mockImplementation(function (this: Element) {
    return isGrid(this) ? width : 0;
  });
  vi.spyOn(Element.prototype, "clientHeight", "get").mockImplementation(function (this: Element) {
    return isGrid(this) ? height : 0;
  });
}

beforeEach(() => {
  // Tall enough for every row of these small generations to be in view.
  gridLayout(1000, 100_000);
  useStudio.setState(studioStart, true);
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
  writeText = vi.fn(() => Promise.resolve());
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});

afterEach(() => {
  setRandomSource(null);
  setClock(null);
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

const byTestId = (id: string) => screen.getByTestId(id);
const swatches = () => screen.queryAllByTestId("bulk-swatch");
const shownHexes = () => swatches().map((s) => s.dataset.hex);
const countThumb = () => within(byTestId("bulk-count")).getByRole("slider");

/** Opens a select by keyboard, as jsdom has no layout for pointer opening, and picks an item. */
function choose(trigger: HTMLElement, label: string) {
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name: label }));
}

/** Sets the count slider to 10 plus tens steps of 10. */
function setCount(tens: number) {
  fireEvent.keyDown(countThumb(), { key: "Home" });
  for (let i = 0; i < tens; i++) fireEvent.keyDown(countThumb(), { key: "ArrowRight" });
}

async function generate(expectedCount: number) {
  fireEvent.click(byTestId("bulk-generate"));
  await waitFor(() => expect(swatches()).toHaveLength(expectedCount));
}

describe("BulkGeneratorScreen", () => {
  it("starts empty, with the default inputs", () => {
    render(<BulkGeneratorScreen />);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Bulk Color Generator");
    expect(byTestId("bulk-strategy").textContent).toBe("HSL Spectrum (evenly distributed)");
    expect(byTestId("bulk-count-value").textContent).toBe("360");
    expect(byTestId("bulk-saturationRange-value").textContent).toBe("40–90%");
    expect(byTestId("bulk-lightnessRange-value").textContent).toBe("35–70%");
    expect(byTestId("bulk-empty").textContent).toContain("No colors yet");
    expect(byTestId("bulk-empty-generate").textContent).toBe("Generate 360 colors");
    expect(byTestId("bulk-export").textContent).toBe("Export");
    for (const id of ["bulk-export", "bulk-copy-all", "bulk-save-palettes"]) {
      expect((byTestId(id) as HTMLButtonElement).disabled).toBe(true);
    }
    expect(screen.queryByTestId("bulk-generated-count")).toBeNull();
  });

  it("shows the busy label while generating, then the spectrum and one history entry", async () => {
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-generate"));
    expect(byTestId("bulk-generate").textContent).toBe("Generating…");
    expect((byTestId("bulk-generate") as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(swatches()).toHaveLength(360));

    expect(shownHexes()).toEqual(Array.from({ length: 360 }, (_, i) => hsl(i, 65, 35)));
    expect(studio().history).toHaveLength(1);
    expect(studio().history[0]).toMatchObject({
      kind: "color",
      value: hsl(0, 65, 35),
      meta: { source: "bulk", strategy: "spectrum" },
    });
    expect(byTestId("bulk-generate").textContent).toBe("Generate");
    expect(byTestId("bulk-export").textContent).toBe("Export 360 colors");
    expect(byTestId("bulk-generated-count").textContent).toBe("360 colors generated");
    // The size follows the grid by a frame.
    await waitFor(() => expect(byTestId("bulk-summary").textContent).toMatch(/^360 colors · ~\d+ KB as JSON$/));
    expect(screen.queryByTestId("bulk-empty")).toBeNull();
  });

  it("runs one generation for a double click", async () => {
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-generate"));
    fireEvent.click(byTestId("bulk-generate"));
    await waitFor(() => expect(swatches()).toHaveLength(360));
    expect(generateSpy).toHaveBeenCalledTimes(1);
    expect(studio().history).toHaveLength(1);
  });

  it.each([
    ["100", "100"],
    ["1K", "1,000"],
    ["5K", "5,000"],
    ["10K", "10,000"],
  ])("the quick button %s sets the count to %s", (label, shown) => {
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId(`bulk-count-${label}`));
    expect(byTestId("bulk-count-value").textContent).toBe(shown);
    expect(byTestId("bulk-empty-generate").textContent).toBe(`Generate ${shown} colors`);
  });

  it("generates from the empty card's button with the count set on the slider", async () => {
    render(<BulkGeneratorScreen />);
    setCount(2);
    expect(byTestId("bulk-count-value").textContent).toBe("30");
    fireEvent.click(byTestId("bulk-empty-generate"));
    await waitFor(() => expect(swatches()).toHaveLength(30));
    expect(shownHexes()).toEqual(generateBulkColors({ strategy: "spectrum", count: 30 }));
  });

  it.each([
    ["Random", ["bulk-saturationRange", "bulk-lightnessRange"]],
    ["Gradient Interpolation", ["bulk-stops"]],
    ["Harmony Variations", ["bulk-seed", "bulk-harmony-type"]],
    ["Named Colors (307 curated)", []],
  ])("shows only the inputs of %s", (label, shownIds) => {
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), label);
    const optional = ["bulk-saturationRange", "bulk-lightnessRange", "bulk-stops", "bulk-seed", "bulk-harmony-type"];
    expect(optional.filter((id) => screen.queryByTestId(id) !== null)).toEqual(shownIds);
    expect(byTestId("bulk-count")).toBeTruthy();
  });

  it("keeps 2 to 6 gradient stops and blends between them", async () => {
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Gradient Interpolation");
    const stops = () => screen.getAllByTestId("bulk-stop").map((s) => s.dataset.hex);
    expect(stops()).toEqual(["#6366f1", "#06b6d4"]);
    expect(screen.queryAllByTestId("bulk-stop-remove")).toHaveLength(0);

    for (let i = 0; i < 4; i++) fireEvent.click(byTestId("bulk-add-stop"));
    expect(stops()).toHaveLength(6);
    expect(screen.queryByTestId("bulk-add-stop")).toBeNull();

    for (let i = 0; i < 4; i++) fireEvent.click(screen.getAllByTestId("bulk-stop-remove").at(-1)!);
    expect(stops()).toEqual(["#6366f1", "#06b6d4"]);
    expect(screen.queryAllByTestId("bulk-stop-remove")).toHaveLength(0);

    await generate(360);
    expect([shownHexes()[0], shownHexes()[359]]).toEqual(["#6366f1", "#06b6d4"]);
  });

  it("replaces a gradient stop with the picked color, and labels dark swatches in white", async () => {
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Gradient Interpolation");
    fireEvent.click(screen.getAllByTestId("bulk-stop")[0]!);
    fireEvent.change(screen.getByLabelText("Stop 1 picker"), { target: { value: "#000000" } });
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    fireEvent.click(screen.getAllByTestId("bulk-stop")[1]!);
    fireEvent.change(screen.getByLabelText("Stop 2 picker"), { target: { value: "#ffffff" } });
    expect(screen.getAllByTestId("bulk-stop").map((s) => s.dataset.hex)).toEqual(["#000000", "#ffffff"]);

    await generate(360);
    const [dark, light] = [swatches()[0]!, swatches()[359]!];
    expect([dark.dataset.hex, light.dataset.hex]).toEqual(["#000000", "#ffffff"]);
    expect([dark.dataset.tone, light.dataset.tone]).toEqual(["dark", "light"]);
  });

  it("varies a typed seed by the chosen harmony type", async () => {
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Harmony Variations");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "#3b82f6" } });
    choose(byTestId("bulk-harmony-type"), "Monochromatic");
    await generate(360);
    expect(shownHexes()).toEqual(
      generateBulkColors({ strategy: "harmony", count: 360, seed: "#3b82f6", harmonyType: "monochromatic" }),
    );
    expect(studio().history[0]!.meta).toEqual({ source: "bulk", strategy: "harmony" });
  });

  it("takes a seed typed as a name, which gives random colors", async () => {
    setRandomSource(() => 0);
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Harmony Variations");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "blue" } });
    expect((byTestId("bulk-seed") as HTMLInputElement).value).toBe("blue");
    // Generation cannot read a name, so the swatch paints no color either.
    expect(byTestId("bulk-seed-swatch").style.backgroundColor).toBe("transparent");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "#3b82" } });
    expect(byTestId("bulk-seed-swatch").style.backgroundColor).toBe("transparent");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "#3b8" } });
    expect(byTestId("bulk-seed-swatch").style.backgroundColor).toBe("rgb(51, 187, 136)");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "blue" } });
    await generate(360);
    expect(new Set(shownHexes())).toEqual(new Set([hsl(0, 40, 35)]));
  });

  it("replaces the seed with a new random one", () => {
    setRandomSource(() => 0);
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Harmony Variations");
    fireEvent.change(byTestId("bulk-seed"), { target: { value: "#000000" } });
    fireEvent.click(byTestId("bulk-seed-refresh"));
    expect((byTestId("bulk-seed") as HTMLInputElement).value).toBe(hsl(0, 55, 42));
  });

  it("reports a failed generation and keeps the colors it had", async () => {
    render(<BulkGeneratorScreen />);
    await generate(360);
    generateSpy.mockRejectedValueOnce(new Error("Invalid gradient stop: xyz"));
    fireEvent.click(byTestId("bulk-generate"));
    await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Generation failed: Invalid gradient stop: xyz"));
    expect(swatches()).toHaveLength(360);
    expect(studio().history).toHaveLength(1);
    expect(byTestId("bulk-generate").textContent).toBe("Generate");
  });

  it("drops a generation whose screen was left during the pause", async () => {
    const { unmount } = render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-generate"));
    unmount();
    await new Promise((resolve) => setTimeout(resolve, 80));
    expect(generateSpy).not.toHaveBeenCalled();
    expect(studio().history).toHaveLength(0);
  });
});

describe("copying", () => {
  it("labels each swatch with its place and hex, and copies it on click", async () => {
    render(<BulkGeneratorScreen />);
    await generate(360);
    const first = swatches()[0]!;
    const upper = hsl(0, 65, 35).toUpperCase();
    expect(first.title).toBe(`1: ${upper}`);
    expect(first.dataset.digits).toBe(upper.slice(1));
    expect(swatches()[359]!.title).toMatch(/^360: #[0-9A-F]{6}$/);
    fireEvent.click(first);
    expect(writeText).toHaveBeenCalledWith(upper);
    await waitFor(() => expect(notify.success).toHaveBeenCalledWith(`Copied ${upper}`));
  });

  it("copies in the chosen format and hides the hover hex when hex on swatches is off", async () => {
    act(() => studio().updateSettings({ copyFormat: "rgb", showHexOnSwatch: false }));
    render(<BulkGeneratorScreen />);
    setCount(0);
    await generate(10);
    const first = swatches()[0]!;
    const upper = first.dataset.hex!.toUpperCase();
    expect(first.dataset.digits).toBeUndefined();
    // The tooltip still names the color.
    expect(first.title).toBe(`1: ${upper}`);
    fireEvent.click(first);
    const rgb = colorCopyText(upper, "rgb");
    expect(rgb).toMatch(/^rgb\(/);
    expect(writeText).toHaveBeenCalledWith(rgb);
    await waitFor(() => expect(notify.success).toHaveBeenCalledWith(`Copied ${rgb}`));
    fireEvent.click(byTestId("bulk-copy-all"));
    // One a line: the notation has commas of its own.
    expect(writeText).toHaveBeenLastCalledWith(shownHexes().map((h) => colorCopyText(h!, "rgb")).join("\n"));
    expect(notify.success).toHaveBeenLastCalledWith("Copied 10 RGB values to clipboard");
  });

  it("says nothing when the clipboard refuses a swatch", async () => {
    render(<BulkGeneratorScreen />);
    await generate(360);
    writeText.mockRejectedValue(new Error("denied"));
    fireEvent.click(swatches()[0]!);
    await act(() => Promise.resolve());
    expect(notify.success).not.toHaveBeenCalled();
    expect(notify.error).not.toHaveBeenCalled();
  });

  it.each([
    ["accepts", () => Promise.resolve()],
    ["refuses", () => Promise.reject(new Error("denied"))],
  ])("copies all hexes and confirms at once when the clipboard %s", async (_case, answer) => {
    writeText.mockImplementation(answer);
    render(<BulkGeneratorScreen />);
    setCount(0);
    await generate(10);
    fireEvent.click(byTestId("bulk-copy-all"));
    expect(writeText).toHaveBeenCalledWith(shownHexes().map((h) => h!.toUpperCase()).join(", "));
    expect(notify.success).toHaveBeenCalledWith("Copied 10 hex codes to clipboard");
    await act(() => Promise.resolve());
    expect(notify.error).not.toHaveBeenCalled();
  });
});

describe("saving as palettes", () => {
  it("stores 50 colors as three palettes of 20, 20 and 10, the last one first", async () => {
    render(<BulkGeneratorScreen />);
    setCount(4);
    await generate(50);
    const colors = shownHexes();
    fireEvent.click(byTestId("bulk-save-palettes"));

    const palettes = studio().palettes;
    expect(palettes.map((p) => [p.name, p.type, p.colors.length])).toEqual([
      ["Bulk spectrum 3/3", "custom", 10],
      ["Bulk spectrum 2/3", "custom", 20],
      ["Bulk spectrum 1/3", "custom", 20],
    ]);
    expect(palettes[2]!.colors.map((c) => c.hex)).toEqual(colors.slice(0, 20));
    expect(palettes.flatMap((p) => p.colors).some((c) => "name" in c)).toBe(false);
    expect(studio().history.map((h) => h.kind)).toEqual(["palette", "palette", "palette", "color"]);
    expect(notify.success).toHaveBeenCalledWith("Saved 3 palettes (50 colors total)");
  });

  it("names one palette in the singular, after the strategy that made the colors", async () => {
    render(<BulkGeneratorScreen />);
    choose(byTestId("bulk-strategy"), "Named Colors (307 curated)");
    setCount(0);
    await generate(10);
    choose(byTestId("bulk-strategy"), "Random");
    fireEvent.click(byTestId("bulk-save-palettes"));
    expect(studio().palettes.map((p) => p.name)).toEqual(["Bulk named 1/1"]);
    expect(notify.success).toHaveBeenCalledWith("Saved 1 palette (10 colors total)");
  });

  // Ten thousand swatches rendered in jsdom: a minute on a busy machine.
  it("stores 10,000 colors as 500 palettes", async () => {
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-count-10K"));
    await generate(10_000);
    await waitFor(() => expect(byTestId("bulk-summary").textContent).toMatch(/^10,000 colors · ~\d+ KB as JSON$/));
    fireEvent.click(byTestId("bulk-save-palettes"));
    const names = studio().palettes.map((p) => p.name);
    expect(names).toHaveLength(500);
    expect([names[0], names[499]]).toEqual(["Bulk spectrum 500/500", "Bulk spectrum 1/500"]);
    expect(studio().history).toHaveLength(200);
    expect(notify.success).toHaveBeenCalledWith("Saved 500 palettes (10000 colors total)");
  }, 180_000);
});

describe("the swatch grid at 10,000 colors", () => {
  // 1,000 px wide holds 19 columns of 48 px swatches with 4 px gaps; 600 px
  // shows about 12 rows of 52 px.
  const COLUMNS = 19;
  const MOST_ROWS = 30;

  async function showTenThousand() {
    gridLayout(1000, 600);
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-count-10K"));
    fireEvent.click(byTestId("bulk-generate"));
    await waitFor(() => expect(byTestId("bulk-summary").textContent).toMatch(/^10,000 colors/), { timeout: 20_000 });
    return byTestId("bulk-grid");
  }

  function scrollTo(grid: HTMLElement, top: number) {
    Object.defineProperty(grid, "scrollTop", { value: top, configurable: true });
    fireEvent.scroll(grid);
  }

  it("keeps only the rows in view plus a margin, and scrolls to the last swatch", async () => {
    const grid = await showTenThousand();
    expect(swatches().length).toBeGreaterThan(COLUMNS * 10);
    expect(swatches().length).toBeLessThanOrEqual(COLUMNS * MOST_ROWS);
    expect(swatches()[0]!.title).toMatch(/^1: #/);
    // The inner block is as tall as all 527 rows, so the scroll bar is true.
    expect((grid.firstElementChild as HTMLElement).style.height).toBe(`${4 + Math.ceil(10_000 / COLUMNS) * 52}px`);

    scrollTo(grid, 4 + Math.ceil(10_000 / COLUMNS) * 52 - 600);
    await waitFor(() => expect(swatches().at(-1)!.title).toMatch(/^10000: #[0-9A-F]{6}$/));
    expect(swatches().length).toBeLessThanOrEqual(COLUMNS * MOST_ROWS);
    const last = swatches().at(-1)!;
    fireEvent.click(last);
    expect(writeText).toHaveBeenCalledWith(last.dataset.hex!.toUpperCase());
  }, 30_000);

  it("draws the rows in view first and the margin a frame later, in a grid at most 600 px high", async () => {
    gridLayout(1000, 600);
    render(<BulkGeneratorScreen />);
    fireEvent.click(byTestId("bulk-count-10K"));
    // The swatches drawn in the same change that shows the new colors.
    let first: number | null = null;
    const watch = new MutationObserver(() => {
      if (first === null && screen.queryByTestId("bulk-summary")?.textContent?.startsWith("10,000")) {
        first = swatches().length;
      }
    });
    watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    fireEvent.click(byTestId("bulk-generate"));
    await waitFor(() => expect(first).not.toBeNull(), { timeout: 20_000 });
    watch.disconnect();
    // 600 px hold 12 rows (the last one in part).
    expect(first).toBe(12 * COLUMNS);
    await waitFor(() => expect(swatches().length).toBeGreaterThan(12 * COLUMNS));
    expect(byTestId("bulk-grid").style.height).toBe("600px");
  }, 30_000);

  it("is as high as its rows when they take less than 600 px", async () => {
    gridLayout(1000, 600);
    render(<BulkGeneratorScreen />);
    setCount(0);
    await generate(10);
    // One row of 48 px with the grid's 4 px padding above and below.
    expect(byTestId("bulk-grid").style.height).toBe("56px");
  });

  it("draws only the swatches that come into range as the grid scrolls", async () => {
    const grid = await showTenThousand();
    const shown = () => new Set(swatches().map((s) => Number(s.dataset.index)));
    const firstRow = () => Math.min(...shown()) / COLUMNS;
    // Half a row past a row's top, clear of the edges the range turns on.
    const scrollToRow = (row: number) => scrollTo(grid, 4 + 52 * row + 26);
    scrollToRow(100);
    await waitFor(() => expect(firstRow()).toBeGreaterThan(90));
    let row = 100;
    for (const step of [1, 3]) {
      const before = shown();
      const buttons = new Set(swatches());
      const first = firstRow();
      lightChecks.count = 0;
      row += step;
      scrollToRow(row);
      await waitFor(() => expect(firstRow()).toBe(first + step));
      const entered = [...shown()].filter((i) => !before.has(i));
      expect(entered).toHaveLength(step * COLUMNS);
      expect(lightChecks.count).toBe(entered.length);
      // The rows that came in took the buttons of the rows that went.
      expect(swatches().filter((button) => !buttons.has(button))).toEqual([]);
    }
  }, 30_000);

  it.each([
    ["the first rows", [], [0, 1, 2], [0, 1, 2]],
    ["rows that stay, keeping their slots", [[5, 0], [6, 1], [7, 2]], [5, 6, 7], [0, 1, 2]],
    ["a row that enters as one leaves, in the freed slot", [[5, 0], [6, 1], [7, 2]], [6, 7, 8], [1, 2, 0]],
    ["two that enter, smallest freed slot first", [[5, 2], [6, 0], [7, 1]], [7, 8, 9], [1, 0, 2]],
    ["a kept row far above, and one more row than before", [[0, 0], [5, 1], [6, 2]], [0, 6, 7, 8], [0, 2, 1, 3]],
    ["a jump to rows far away", [[0, 0], [1, 1]], [500, 501], [0, 1]],
  ] as const)("gives rows their slots: %s", (_case, previous, rows, slots) => {
    const next = reuseSlots(new Map(previous as readonly [number, number][]), rows);
    expect(rows.map((row) => next.get(row))).toEqual(slots);
    expect(next.size).toBe(rows.length);
  });

  it("keeps the focused swatch in the document while it is scrolled out of view", async () => {
    const grid = await showTenThousand();
    const first = swatches()[0]!;
    act(() => first.focus());
    scrollTo(grid, 5_000 * 52 / COLUMNS);
    await waitFor(() => expect(swatches().some((s) => s.title.startsWith("5000: "))).toBe(true));
    expect(first.isConnected).toBe(true);
    expect(document.activeElement).toBe(first);
    act(() => first.blur());
    scrollTo(grid, 3_000 * 52 / COLUMNS);
    // Its row is let go: the first swatch is no longer drawn (its button may
    // serve another row now).
    await waitFor(() => expect(swatches().some((s) => s.dataset.index === "0")).toBe(false));
  }, 30_000);
});

describe("exporting", () => {
  it.each([
    ["JSON", "json", "bulk-colors-360.json", "application/json", "/home/ana/bulk-colors-360.json", "Saved to /home/ana/bulk-colors-360.json"],
    // A cancelled dialog wrote nothing and says nothing; a download names itself.
    ["CSV", "csv", "bulk-colors-360.csv", "text/csv", null, null],
    ["CSS Vars", "css", "bulk-colors-360.css", "text/css", "bulk-colors-360.css", "Downloaded bulk-colors-360.css"],
    ["Tailwind", "tailwind", "bulk-colors-360.js", "text/javascript", null, null],
    ["SCSS", "scss", "bulk-colors-360.scss", "text/plain", null, null],
  ])("as %s saves the %s text to %s (%s) and reports the answer %j", async (label, key, file, mime, answer, message) => {
    setClock(() => Date.UTC(2026, 0, 2, 3, 4, 5, 6));
    saveTextExport.mockResolvedValue(answer);
    render(<BulkGeneratorScreen />);
    await generate(360);
    choose(byTestId("bulk-export-format"), label);
    fireEvent.click(byTestId("bulk-export"));
    if (message === null) {
      await waitFor(() => expect(saveTextExport).toHaveBeenCalled());
      await act(async () => {});
      expect(notify.success).not.toHaveBeenCalledWith(expect.stringMatching(/Export|Saved|Downloaded/));
    } else {
      await waitFor(() => expect(notify.success).toHaveBeenCalledWith(message));
    }
    const format = bulkExportFormats.find((f) => f.key === key)!;
    expect(saveTextExport.mock.calls).toEqual([[file, format.build(shownHexes() as string[]), mime]]);
  });

  it("states the size of the JSON file in the grid's summary", async () => {
    saveTextExport.mockResolvedValue(null);
    render(<BulkGeneratorScreen />);
    await generate(360);
    fireEvent.click(byTestId("bulk-export"));
    await waitFor(() => expect(saveTextExport).toHaveBeenCalled());
    const bytes = new TextEncoder().encode(saveTextExport.mock.calls[0]![1]).length;
    expect(bytes).toBeGreaterThan(50 * 1024);
    await waitFor(() => expect(byTestId("bulk-summary").textContent).toBe(`360 colors · ~${Math.round(bytes / 1024)} KB as JSON`));
  });

  it("shows a failed export once as an error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    saveTextExport.mockRejectedValue(new Error("disk full"));
    render(<BulkGeneratorScreen />);
    await generate(360);
    fireEvent.click(byTestId("bulk-export"));
    await waitFor(() => expect(notify.error).toHaveBeenCalledWith("Export failed"));
    expect(notify.success).not.toHaveBeenCalled();
  });
});

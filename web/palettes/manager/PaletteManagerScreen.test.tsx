// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useStudio } from "@/store";
import type { Palette } from "@/store/types";
import { notify } from "@/shell/ui";
import { installDomStubs } from "@/shell/ui/test-stubs";
import * as widgets from "@/shell/widgets";
import * as saver from "../fileSaver";
import { makePalette, twentyColors } from "../testing";
import { PaletteManagerScreen } from "./PaletteManagerScreen";

vi.mock("../fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveJsonExport: vi.fn(),
  saveTextExport: vi.fn(),
  saveSvgExport: vi.fn(),
  savePngCard: vi.fn(),
}));

// Each card asks once per drawing which of its colors are no colors: the
// colors asked about tell which cards were drawn.
vi.mock("@/shell/widgets", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@/shell/widgets")>();
  return { ...actual, invalidColorTexts: vi.fn(actual.invalidColorTexts) };
});

installDomStubs();

const savers = vi.mocked(saver);
const studioStart = useStudio.getInitialState();
const studio = () => useStudio.getState();

beforeEach(() => {
  useStudio.setState(studioStart, true);
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
  savers.saveJsonExport.mockResolvedValue(null);
  savers.savePngCard.mockResolvedValue(null);
});

afterEach(() => vi.resetAllMocks());

function palette(name: string, patch: Partial<Palette> = {}, colors: string[] = ["#112233", "#445566"]): Palette {
  return { ...makePalette(name, colors), id: `pal_${name.replace(/\W/g, "")}`, ...patch };
}

/** Puts the palettes into the workspace, first shown first, and renders the screen. */
function show(...palettes: Palette[]) {
  useStudio.setState({ palettes });
  return render(<PaletteManagerScreen />);
}

const cards = () => screen.queryAllByTestId("palette-card");
const shownNames = () => cards().map((c) => c.dataset.paletteName);
const card = (name: string) => cards().find((c) => c.dataset.paletteName === name)!;
const inCard = (name: string, testId: string) => within(card(name)).getByTestId(testId);
const stored = (name: string) => studio().palettes.find((p) => p.name === name)!;
const editor = () => screen.queryByTestId("palette-editor");
const nameField = () => screen.getByTestId("palette-name-input") as HTMLInputElement;
const swatches = () => screen.queryAllByTestId("palette-swatch");

function open(name: string) {
  fireEvent.click(inCard(name, "palette-open"));
  expect(editor()).not.toBeNull();
}

/** Opens a select by keyboard, as jsdom has no layout for pointer opening, and picks an item. */
function choose(trigger: HTMLElement, label: string) {
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name: label }));
}

describe("the list", () => {
  it("marks stored values that are no colors on the card and in the editor", () => {
    show(palette("Odd", {}, ["#112233", "banana", "#ff0000; }"]));
    const strip = [...inCard("Odd", "palette-strip").querySelectorAll<HTMLElement>("[data-hex]")];
    expect(strip.map((s) => [s.dataset.hex, s.dataset.invalid ?? null, s.title])).toEqual([
      ["#112233", null, ""],
      ["banana", "true", "Not a color: banana"],
      ["#ff0000; }", "true", "Not a color: #ff0000; }"],
    ]);
    expect(inCard("Odd", "palette-count").textContent).toBe("3 colors");
    expect(inCard("Odd", "palette-invalid-count").textContent).toBe("2 not colors");

    open("Odd");
    const marked = swatches().map((s) => s.querySelector<HTMLElement>("[data-invalid]")?.title ?? null);
    expect(marked).toEqual([null, "Not a color: banana", "Not a color: #ff0000; }"]);
  });

  it.each([
    ["an empty workspace", [], "Create your first palette to get started."],
    ["filters that match nothing", [palette("Ocean")], "Try adjusting your filters."],
  ])("shows the empty card for %s", (_case, palettes, hint) => {
    show(...palettes);
    fireEvent.change(screen.getByTestId("palette-search"), { target: { value: "zzz" } });
    const empty = screen.getByTestId("palette-empty");
    expect(empty.textContent).toContain("No palettes found");
    expect(empty.textContent).toContain(hint);
    expect(within(empty).getByRole("button", { name: "New Palette" })).toBeTruthy();
  });

  it("narrows by search, favourites and type together", () => {
    show(
      palette("Sunset", { type: "triadic", favorite: true }),
      palette("SUNRISE", { type: "triadic" }),
      palette("Sunburst", { type: "analogous", favorite: true }),
      palette("Ocean", { type: "triadic", favorite: true }),
    );
    fireEvent.change(screen.getByTestId("palette-search"), { target: { value: "sun" } });
    expect(shownNames()).toEqual(["Sunset", "SUNRISE", "Sunburst"]);

    const favorites = screen.getByTestId("palette-favorites-filter");
    fireEvent.click(favorites);
    expect(favorites.getAttribute("aria-pressed")).toBe("true");
    expect(shownNames()).toEqual(["Sunset", "Sunburst"]);

    const typeFilter = screen.getByTestId("palette-type-filter");
    expect(typeFilter.textContent).toBe("All types");
    choose(typeFilter, "Triadic");
    expect(typeFilter.textContent).toBe("Triadic");
    expect(shownNames()).toEqual(["Sunset"]);

    choose(typeFilter, "All types");
    fireEvent.click(favorites);
    expect(shownNames()).toEqual(["Sunset", "SUNRISE", "Sunburst"]);
  });

  it("offers every type, all types first", () => {
    show();
    fireEvent.keyDown(screen.getByTestId("palette-type-filter"), { key: "Enter" });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "All types", "Analogous", "Monochromatic", "Complementary", "Triadic",
      "Split Complementary", "Tetradic", "Custom",
    ]);
  });

  it("describes each palette on its card", () => {
    useStudio.setState({ projects: [{ id: "prj_a", name: "Acme", color: "#000000", createdAt: 0, updatedAt: 0 }] });
    show(
      palette("Mine", { type: "split-complementary", projectId: "prj_a" }, ["#112233"]),
      palette("Orphan", { projectId: "prj_gone" }, []),
    );
    expect(inCard("Mine", "palette-project").textContent).toBe("Acme");
    expect(inCard("Mine", "palette-type").textContent).toBe("Split-complementary");
    expect(inCard("Mine", "palette-count").textContent).toBe("1 colors");
    expect(within(card("Orphan")).queryByTestId("palette-project")).toBeNull();
    expect(inCard("Orphan", "palette-count").textContent).toBe("0 colors");
    expect(inCard("Orphan", "palette-strip").children).toHaveLength(0);
  });

  it("paints one strip cell per color and marks the locked ones", () => {
    const p = palette("Lock", {}, ["#112233", "#445566", "#778899"]);
    p.colors[1] = { ...p.colors[1]!, locked: true };
    show(p);
    const cells = [...inCard("Lock", "palette-strip").children] as HTMLElement[];
    expect(cells.map((c) => c.dataset.hex)).toEqual(["#112233", "#445566", "#778899"]);
    expect(cells.map((c) => c.childElementCount)).toEqual([0, 1, 0]);
  });
});

describe("card actions", () => {
  it.each(["", "   "])("shows a blank name %j as Untitled, which opens the editor", (name) => {
    show(palette(name), palette("Named"));
    const title = inCard(name, "palette-open");
    expect([title.textContent, title.dataset.untitled]).toEqual(["Untitled", "true"]);
    // A named card carries its whole name as a tooltip, for names cut short.
    expect(inCard("Named", "palette-open").title).toBe("Named");
    fireEvent.click(title);
    expect(editor()).toBeTruthy();
    expect(nameField().value).toBe(name);
  });

  it("toggles the favourite mark", () => {
    show(palette("Ocean"));
    const star = inCard("Ocean", "palette-favorite");
    fireEvent.click(star);
    expect(stored("Ocean").favorite).toBe(true);
    expect(star.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(star);
    expect(stored("Ocean").favorite).toBe(false);
  });

  it("shuffles the unlocked colors only, keeping the number", () => {
    const p = palette("Ocean", { type: "triadic" }, ["#112233", "#445566", "#778899"]);
    p.colors[1] = { ...p.colors[1]!, locked: true };
    show(p);
    fireEvent.click(inCard("Ocean", "palette-shuffle"));
    const colors = stored("Ocean").colors;
    expect(colors).toHaveLength(3);
    expect(colors[1]).toMatchObject({ hex: "#445566", locked: true });
  });

  it("duplicates a palette in front of the others", () => {
    show(palette("Ocean"), palette("Forest"));
    fireEvent.click(inCard("Forest", "palette-duplicate"));
    expect(shownNames()).toEqual(["Forest (copy)", "Ocean", "Forest"]);
  });

  it("deletes only after confirmation", async () => {
    show(palette("Ocean"), palette("Forest"));
    fireEvent.click(inCard("Ocean", "palette-delete"));
    const dialog = screen.getByTestId("palette-delete-dialog");
    expect(within(dialog).getByText("Delete palette?")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByTestId("palette-delete-dialog")).toBeNull());
    expect(studio().palettes).toHaveLength(2);
    expect(notify.success).not.toHaveBeenCalled();

    fireEvent.click(inCard("Ocean", "palette-delete"));
    fireEvent.click(screen.getByTestId("palette-delete-confirm"));
    expect(studio().palettes.map((p) => p.name)).toEqual(["Forest"]);
    expect(notify.success).toHaveBeenCalledWith("Palette deleted");
    await waitFor(() => expect(shownNames()).toEqual(["Forest"]));
    expect(screen.queryByTestId("palette-delete-dialog")).toBeNull();
  });
});

describe("New Palette", () => {
  it("creates the next numbered analogous palette of five and opens it", () => {
    show(palette("A"), palette("B"), palette("C"), palette("D"));
    fireEvent.click(screen.getByTestId("palette-new"));
    const [created] = studio().palettes;
    expect(created).toMatchObject({ name: "Palette 5", type: "analogous", projectId: null });
    expect(created!.colors).toHaveLength(5);
    expect(studio().history[0]).toMatchObject({ kind: "palette", value: created!.id });
    expect(notify.success).toHaveBeenCalledWith("New palette created");
    expect(editor()!.dataset.paletteId).toBe(created!.id);
    expect(nameField().value).toBe("Palette 5");
  });

  it("opens the new palette even when the filters hide it", () => {
    show();
    fireEvent.click(screen.getByTestId("palette-favorites-filter"));
    fireEvent.click(screen.getByTestId("palette-empty-new"));
    expect(nameField().value).toBe("Palette 1");
    expect(cards()).toHaveLength(0);
  });
});

describe("the edit dialog", () => {
  it.each(["palette-open", "palette-strip"])("opens from the card's %s", (testId) => {
    show(palette("Ocean"));
    fireEvent.click(inCard("Ocean", testId));
    expect(nameField().value).toBe("Ocean");
    expect(swatches().map((s) => s.dataset.hex)).toEqual(["#112233", "#445566"]);
  });

  it("writes name and type to the store at once, keeping the colors", () => {
    show(palette("Ocean", { type: "triadic" }));
    open("Ocean");
    fireEvent.change(nameField(), { target: { value: "Deep Sea" } });
    expect(studio().palettes[0]!.name).toBe("Deep Sea");
    expect(card("Deep Sea")).toBeTruthy();

    const typeSelect = screen.getByTestId("palette-type-select");
    expect(typeSelect.textContent).toBe("Triadic");
    choose(typeSelect, "Tetradic");
    expect(stored("Deep Sea")).toMatchObject({ type: "tetradic" });
    expect(stored("Deep Sea").colors.map((c) => c.hex)).toEqual(["#112233", "#445566"]);
  });

  it("closes with Done and keeps every edit", async () => {
    show(palette("Ocean"));
    open("Ocean");
    fireEvent.change(nameField(), { target: { value: "Sea" } });
    fireEvent.click(screen.getByTestId("palette-editor-done"));
    await waitFor(() => expect(editor()).toBeNull());
    expect(studio().palettes[0]!.name).toBe("Sea");
  });

  it("locks a replaced color, so the next shuffle keeps it", async () => {
    show(palette("Ocean", { type: "triadic" }, ["#112233", "#445566", "#778899"]));
    open("Ocean");
    const second = swatches()[1]!;
    fireEvent.click(within(second).getByTitle("Adjust color"));
    fireEvent.change(await screen.findByLabelText("Color"), { target: { value: "#abcdef" } });
    expect(stored("Ocean").colors[1]).toMatchObject({ hex: "#abcdef", locked: true });
    expect(within(swatches()[1]!).getByTitle("Unlock color")).toBeTruthy();

    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    fireEvent.click(screen.getByTestId("palette-editor-done"));
    await waitFor(() => expect(editor()).toBeNull());
    fireEvent.click(inCard("Ocean", "palette-shuffle"));
    expect(stored("Ocean").colors[1]!.hex).toBe("#abcdef");
  });

  it("toggles a color's lock", () => {
    show(palette("Ocean"));
    open("Ocean");
    fireEvent.click(within(swatches()[0]!).getByTitle("Lock color"));
    expect(stored("Ocean").colors.map((c) => c.locked)).toEqual([true, false]);
    fireEvent.click(within(swatches()[0]!).getByTitle("Unlock color"));
    expect(stored("Ocean").colors[0]!.locked).toBe(false);
  });

  it("removes colors down to none; the empty palette stays empty and exports no colors", async () => {
    show(palette("Ocean"));
    open("Ocean");
    for (const swatch of swatches()) fireEvent.click(within(swatch).getByTitle("Remove color"));
    expect(swatches()).toHaveLength(0);
    expect(inCard("Ocean", "palette-count").textContent).toBe("0 colors");

    fireEvent.click(screen.getByRole("button", { name: "JSON" }));
    await waitFor(() => expect(savers.saveJsonExport).toHaveBeenCalled());
    expect(JSON.parse(savers.saveJsonExport.mock.calls[0]![1] as string).colors).toEqual([]);

    fireEvent.click(screen.getByTestId("palette-editor-done"));
    await waitFor(() => expect(editor()).toBeNull());
    fireEvent.click(inCard("Ocean", "palette-shuffle"));
    expect(stored("Ocean").colors).toEqual([]);
  });

  it("adds colors until the twentieth, then hides the Add tile", () => {
    show(palette("Ocean", {}, twentyColors.slice(0, 18)));
    open("Ocean");
    for (let i = 0; i < 2; i++) fireEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(stored("Ocean").colors).toHaveLength(20);
    expect(swatches()).toHaveLength(20);
    expect(screen.queryByRole("button", { name: "Add" })).toBeNull();
  });

  it("closes when its palette is deleted elsewhere", async () => {
    show(palette("Ocean"), palette("Forest"));
    open("Ocean");
    act(() => studio().deletePalette(stored("Ocean").id));
    await waitFor(() => expect(editor()).toBeNull());
    act(() => studio().updatePalette(stored("Forest").id, { name: "Forest 2" }));
    expect(editor()).toBeNull();
  });
});

describe("exports", () => {
  const exportButton = (key: string) =>
    within(screen.getByTestId("palette-export-menu")).getByRole("button", {
      name: { json: "JSON", png: "PNG Card" }[key],
    });

  it("offers the six formats in order", () => {
    show(palette("Ocean"));
    open("Ocean");
    const menu = screen.getByTestId("palette-export-menu");
    const entries = [...menu.querySelectorAll<HTMLElement>("[data-export-format]")];
    expect(entries.map((e) => [e.dataset.exportFormat, e.textContent])).toEqual([
      ["json", "JSON"], ["css", "CSS Vars"], ["tailwind", "Tailwind"],
      ["figma", "Figma Tokens"], ["svg", "SVG Card"], ["png", "PNG Card"],
    ]);
  });

  it.each([
    ["Q3 / Brand!", "q3-brand.json"],
    ["", "palette.json"],
  ])("after renaming to %j proposes %j", async (name, file) => {
    savers.saveJsonExport.mockResolvedValue(`/home/ana/${file}`);
    show(palette("Ocean"));
    open("Ocean");
    fireEvent.change(nameField(), { target: { value: name } });
    fireEvent.click(exportButton("json"));
    await waitFor(() => expect(notify.success).toHaveBeenCalledWith(`Saved to /home/ana/${file}`));
    expect(savers.saveJsonExport.mock.calls[0]![0]).toBe(file);
    expect(JSON.parse(savers.saveJsonExport.mock.calls[0]![1] as string).name).toBe(name);
  });

  it("shows a failed PNG export once as an error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    savers.savePngCard.mockRejectedValue(new Error("Failed to render PNG"));
    show(palette("Ocean"));
    open("Ocean");
    fireEvent.click(exportButton("png"));
    await waitFor(() => expect(notify.error).toHaveBeenCalledWith("PNG export failed"));
    expect(notify.success).not.toHaveBeenCalled();
  });
});

describe("a long list", () => {
  // jsdom lays nothing out: the screen's scroller gets a window's height.
  beforeEach(() => {
    const isScroller = (element: Element) => (element as HTMLElement).dataset?.testid === "palette-manager";
    vi.spyOn(Element.prototype, "clientHeight", "get").mockImplementation(function (this: Element) {
      return isScroller(this) ? 900 : 0;
    });
  });
  afterEach(() => vi.restoreAllMocks());

  const many = (n: number) =>
    Array.from({ length: n }, (_, i) => palette(`Studio ${i + 1}`, {}, twentyColors.slice(0, 5)));

  // Thousands of records take a while to set up on a busy machine.
  it("keeps only the cards in view in the page, whatever the number of palettes", { timeout: 60_000 }, () => {
    // (Unmeasured rows count as flat here, so more of them fit the window.)
    const { unmount } = show(...many(500));
    const fewer = cards().length;
    unmount();
    show(...many(5_000));
    expect(cards().length).toBe(fewer);
    expect(fewer).toBeLessThan(100);
    expect(shownNames()[0]).toBe("Studio 1");
  });

  it("draws again only the card that changed, for a favourite and for each key of a rename", { timeout: 60_000 }, () => {
    show(...many(2_000));
    const drawn = () =>
      vi.mocked(widgets.invalidColorTexts).mock.calls.map(([colors]) => studio().palettes.find((p) => p.colors === colors)?.name);
    vi.mocked(widgets.invalidColorTexts).mockClear();
    fireEvent.click(inCard("Studio 2", "palette-favorite"));
    expect(stored("Studio 2").favorite).toBe(true);
    expect(drawn()).toEqual(["Studio 2"]);

    open("Studio 3");
    vi.mocked(widgets.invalidColorTexts).mockClear();
    for (const name of ["Studio 3!", "Studio 3!!"]) fireEvent.change(nameField(), { target: { value: name } });
    // One drawing a key, each of the renamed card (found by its colors, under its last name).
    expect(drawn()).toEqual(["Studio 3!!", "Studio 3!!"]);
  });

  it("searches all of them and edits the one found", { timeout: 60_000 }, async () => {
    show(...many(2_000));
    fireEvent.change(screen.getByTestId("palette-search"), { target: { value: "Studio 1999" } });
    expect(shownNames()).toEqual(["Studio 1999"]);
    fireEvent.click(inCard("Studio 1999", "palette-open"));
    fireEvent.change(nameField(), { target: { value: "Found" } });
    expect(studio().palettes.filter((p) => p.name === "Found")).toHaveLength(1);
    expect(studio().palettes[1_998]!.name).toBe("Found");
  });
});

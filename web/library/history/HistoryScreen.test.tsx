// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { setClock } from "@/color/random";
import { useStudio } from "@/store";
import type { HistoryEntry } from "@/store/types";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { makePalette } from "@/palettes/testing";
import { advanceStudioClock, resetStudioClock } from "../shared/studioClock";
import { HistoryScreen } from "./HistoryScreen";

const MINUTE = 60_000;
const base = Date.UTC(2026, 6, 15, 12, 0, 0);
const studio = () => useStudio.getState();

beforeEach(async () => {
  await resetStudio();
  setClock(() => base);
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
});

afterEach(() => {
  setClock(null);
  resetStudioClock();
  vi.restoreAllMocks();
});

let seq = 0;
function entry(kind: HistoryEntry["kind"], value: string, patch: Partial<HistoryEntry> = {}): HistoryEntry {
  seq += 1;
  return { id: `his_${seq}`, kind, value, meta: {}, createdAt: base - 5 * MINUTE, ...patch };
}

function show(history: HistoryEntry[], palettes = [] as ReturnType<typeof makePalette>[]) {
  act(() => useStudio.setState({ history, palettes }));
  return render(<HistoryScreen />);
}

const rows = () => screen.queryAllByTestId("history-row");
const shownIds = () => rows().map((r) => r.dataset.entryId);
const inRow = (row: HTMLElement, testId: string) => within(row).getByTestId(testId);
const text = (row: HTMLElement, testId: string) => inRow(row, testId).textContent;
const search = (value: string) => fireEvent.change(screen.getByTestId("history-search"), { target: { value } });
const empty = () => screen.queryByTestId("history-empty");

describe("the rows", () => {
  it.each([
    ["hex", "Copy #ff8800"],
    ["rgb", "Copy rgb(255, 136, 0)"],
    ["cmyk", "Copy cmyk(0%, 47%, 100%, 0%)"],
  ] as const)("copies a color in the chosen %s format, a gradient as its CSS", (copyFormat, title) => {
    act(() => studio().updateSettings({ copyFormat }));
    show([entry("color", "#ff8800"), entry("gradient", "linear-gradient(90deg, #000, #fff)")]);
    const [color, gradient] = rows() as [HTMLElement, HTMLElement];
    expect(within(color).getByTitle(title)).toBeTruthy();
    expect(within(gradient).getByTitle("Copy linear-gradient(90deg, #000, #fff)")).toBeTruthy();
  });

  it("moves the times on while the screen stays open", () => {
    show([entry("color", "#ff8800", { createdAt: base })]);
    const [row] = rows() as [HTMLElement];
    expect(text(row, "history-subtitle")).toBe("less than a minute ago");
    act(() => advanceStudioClock(7 * MINUTE));
    expect(text(row, "history-subtitle")).toBe("7 minutes ago");
  });

  it("shows a color with its swatch, upper-cased hex, time and source", () => {
    show([
      entry("color", "#ff8800", { meta: { source: "eyedropper" } }),
      entry("color", "#00aa11", { meta: { name: "Green" }, createdAt: base - 2 * 60 * MINUTE }),
    ]);
    const [picked, saved] = rows() as [HTMLElement, HTMLElement];
    expect(inRow(picked, "history-swatch").style.backgroundColor).toBe("rgb(255, 136, 0)");
    expect(text(picked, "history-title")).toBe("#FF8800");
    expect(text(picked, "history-subtitle")).toBe("5 minutes ago · eyedropper");
    expect(text(saved, "history-subtitle")).toBe("about 2 hours ago");
    expect(within(picked).getByTitle("Copy #ff8800")).toBeTruthy();
  });

  it("shows a palette's first five colors, its name and a View button", () => {
    const colors = ["#000001", "#000002", "#000003", "#000004", "#000005", "#000006"];
    const palette = { ...makePalette("Sunset", colors), id: "pal_sun" };
    show([entry("palette", "pal_sun", { meta: { name: "Sunset" } })], [palette]);
    const row = rows()[0]!;
    const strip = inRow(row, "history-strip");
    expect([...strip.children].map((c) => (c as HTMLElement).dataset.hex)).toEqual(colors.slice(0, 5));
    expect(text(row, "history-title")).toBe("Sunset");
    expect(text(row, "history-subtitle")).toBe("5 minutes ago");
    fireEvent.click(inRow(row, "history-view"));
    expect(studio().activeModule).toBe("palettes");
  });

  it.each([
    ["its meta name", { name: "Gone but named" }, "Gone but named"],
    ["no name", {}, "Palette"],
    ["an empty name", { name: "" }, "Palette"],
  ])("shows a palette entry whose palette is gone with %s", (_case, meta, title) => {
    show([entry("palette", "pal_deleted", { meta })]);
    const row = rows()[0]!;
    expect(text(row, "history-title")).toBe(title);
    expect(inRow(row, "history-strip").children).toHaveLength(0);
    fireEvent.click(inRow(row, "history-view"));
    expect(studio().activeModule).toBe("palettes");
  });

  it("paints a gradient entry with its CSS and shows the CSS as text", () => {
    const css = "linear-gradient(90deg, #ff0000, #0000ff)";
    show([entry("gradient", css)]);
    const row = rows()[0]!;
    expect(inRow(row, "history-gradient").style.background).toContain("linear-gradient");
    expect(text(row, "history-title")).toBe("Gradient");
    expect(text(row, "history-subtitle")).toBe(css);
    expect(within(row).getByTitle(`Copy ${css}`)).toBeTruthy();
  });

  it("copies a color's value", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    show([entry("color", "#abcdef")]);
    fireEvent.click(within(rows()[0]!).getByTitle("Copy #abcdef"));
    expect(writeText).toHaveBeenCalledWith("#abcdef");
    await waitFor(() => expect(notify.success).toHaveBeenCalledWith("Copied to clipboard"));
  });

  it("stars and unstars an entry in place", () => {
    show([entry("color", "#111111"), entry("color", "#222222")]);
    const star = () => inRow(rows()[1]!, "history-favorite");
    fireEvent.click(star());
    expect(studio().history[1]!.favorite).toBe(true);
    expect(star().getAttribute("aria-pressed")).toBe("true");
    expect(star().querySelector("svg")!.getAttribute("class")).toContain("fill-yellow-400");
    expect(rows().map((r) => text(r, "history-title"))).toEqual(["#111111", "#222222"]);
    fireEvent.click(star());
    expect(studio().history[1]!.favorite).toBe(false);
  });

  it("deletes one entry without confirmation", async () => {
    const history = [entry("color", "#111111"), entry("color", "#222222")];
    show(history);
    fireEvent.click(inRow(rows()[0]!, "history-delete"));
    expect(studio().history.map((e) => e.id)).toEqual([history[1]!.id]);
    await waitFor(() => expect(shownIds()).toEqual([history[1]!.id]));
  });

  it("follows the store live: new entries appear at the top", () => {
    show([entry("color", "#111111")]);
    act(() => studio().pushHistory({ kind: "color", value: "#999999", meta: { source: "bulk" } }));
    expect(rows().map((r) => text(r, "history-title"))).toEqual(["#999999", "#111111"]);
    expect(text(rows()[0]!, "history-subtitle")).toBe("less than a minute ago · bulk");
  });
});

describe("the filters", () => {
  it("finds hex values in any case and palettes only by id", () => {
    const history = [
      entry("color", "#FFaa00"),
      entry("color", "#00ff11"),
      entry("color", "#123456"),
      entry("palette", "pal_x", { meta: { name: "ff named" } }),
      entry("palette", "pal_ffz"),
    ];
    show(history);
    search("ff");
    expect(shownIds()).toEqual([history[0]!.id, history[1]!.id, history[4]!.id]);
  });

  it("switches kinds and raises the chosen one", () => {
    const history = [entry("color", "#111111"), entry("palette", "pal_1"), entry("gradient", "linear-gradient(red, blue)")];
    show(history);
    const kinds = ["all", "color", "palette", "gradient"] as const;
    expect(kinds.map((k) => screen.getByTestId(`history-kind-${k}`).textContent)).toEqual([
      "All",
      "Color",
      "Palette",
      "Gradient",
    ]);
    for (const [index, kind] of kinds.slice(1).entries()) {
      fireEvent.click(screen.getByTestId(`history-kind-${kind}`));
      expect(shownIds()).toEqual([history[index]!.id]);
      expect(screen.getByTestId(`history-kind-${kind}`).getAttribute("aria-pressed")).toBe("true");
    }
    fireEvent.click(screen.getByTestId("history-kind-all"));
    expect(shownIds()).toHaveLength(3);
  });

  it("shows the empty card when favourites only hide everything", () => {
    show([entry("color", "#111111")]);
    const favorites = screen.getByTestId("history-favorites");
    fireEvent.click(favorites);
    expect(favorites.getAttribute("aria-pressed")).toBe("true");
    expect(empty()!.textContent).toBe("No history yetGenerate colors and palettes to populate your history.");
    expect(rows()).toHaveLength(0);
  });

  it("starts with empty filters when the screen is shown anew", () => {
    const view = show([entry("color", "#111111"), entry("palette", "pal_1")]);
    search("zz");
    fireEvent.click(screen.getByTestId("history-kind-color"));
    fireEvent.click(screen.getByTestId("history-favorites"));
    view.unmount();
    render(<HistoryScreen />);
    expect((screen.getByTestId("history-search") as HTMLInputElement).value).toBe("");
    expect(screen.getByTestId("history-kind-all").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByTestId("history-favorites").getAttribute("aria-pressed")).toBe("false");
    expect(rows()).toHaveLength(2);
  });
});

describe("Clear all", () => {
  it("is disabled on an empty history even with filters set", () => {
    show([]);
    search("ff");
    fireEvent.click(screen.getByTestId("history-favorites"));
    expect(empty()).not.toBeNull();
    expect((screen.getByTestId("history-clear") as HTMLButtonElement).disabled).toBe(true);
  });

  it("clears every entry, shown or not, at once", () => {
    show([entry("color", "#111111"), entry("palette", "pal_1"), entry("color", "#222222", { favorite: true })]);
    search("222");
    expect(rows()).toHaveLength(1);
    fireEvent.click(screen.getByTestId("history-clear"));
    expect(studio().history).toEqual([]);
    expect(notify.success).toHaveBeenCalledWith("History cleared");
    expect(empty()).not.toBeNull();
    expect((screen.getByTestId("history-clear") as HTMLButtonElement).disabled).toBe(true);
  });
});

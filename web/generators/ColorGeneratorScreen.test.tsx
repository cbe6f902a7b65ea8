// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { generateHarmony } from "@/color/generate";
import { useStudio, type StudioSettings } from "@/store";
import { notify } from "@/shell/ui";
import { installDomStubs } from "@/shell/ui/test-stubs";
import { ColorGeneratorScreen } from "./ColorGeneratorScreen";
import { SHUFFLE_PAINTED_MARK, SHUFFLE_START_MARK } from "./spaceShuffle";

installDomStubs();

const studioStart = useStudio.getInitialState();

beforeEach(() => {
  useStudio.setState(studioStart, true);
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

function show(settings: Partial<StudioSettings> = {}) {
  useStudio.getState().updateSettings(settings);
  return render(<ColorGeneratorScreen />);
}

const tiles = () => screen.queryAllByTestId("generator-swatch");
const swatches = () =>
  tiles().map((tile) => ({
    id: tile.dataset.tokenId!,
    hex: tile.dataset.hex!,
    locked: tile.dataset.locked === "true",
  }));
const seedField = () => screen.getByTestId("generator-seed") as HTMLInputElement;
const sizeThumb = () => screen.getByRole("slider");

function lockTile(index: number) {
  fireEvent.click(within(tiles()[index]!).getByTitle("Lock color"));
}

/** Dispatches a Space key press and says whether its default action was cancelled. */
function pressSpace(target: Element): boolean {
  return !fireEvent.keyDown(target, { key: " ", code: "Space" });
}

describe("ColorGeneratorScreen", () => {
  it("first shows the default harmony of the shown seed at the default size", () => {
    show();
    const seed = seedField().value;
    expect(swatches().map((s) => s.hex)).toEqual(generateHarmony(seed, "analogous", 5));
    expect(screen.getByTestId("generator-rule").textContent).toContain("Analogous");
    expect(screen.getByText("5")).toBeTruthy();
    const cards = screen.getAllByTestId("generator-rule-card");
    expect(cards.map((c) => c.getAttribute("aria-pressed"))).toEqual(["true", ...Array(5).fill("false")]);
    expect(cards[2]!.querySelectorAll("[data-hex]")).toHaveLength(5);
  });

  it("starts from the settings read when it mounts, and ignores later changes", () => {
    show({ defaultHarmony: "triadic", defaultPaletteSize: 8 });
    const shown = swatches();
    expect(shown.map((s) => s.hex)).toEqual(generateHarmony(seedField().value, "triadic", 8));
    act(() => useStudio.getState().updateSettings({ defaultPaletteSize: 4 }));
    expect(swatches()).toEqual(shown);
  });

  it("takes the keyboard when it opens", () => {
    show();
    expect(document.activeElement).toBe(screen.getByTestId("color-generator"));
  });

  describe("Space", () => {
    it.each([
      ["the screen", true, () => screen.getByTestId("color-generator")],
      ["the shuffle button", true, () => screen.getByTestId("generator-shuffle")],
      ["a lock button", true, () => within(tiles()[0]!).getByTitle("Lock color")],
      ["the seed field", false, () => seedField()],
      ["the name field", false, () => screen.getByTestId("generator-name")],
    ])("on %s shuffles: %s", (_where, shuffles, target) => {
      show();
      const seed = seedField().value;
      const before = swatches();
      const cancelled = pressSpace(target());
      expect(cancelled).toBe(shuffles);
      expect(seedField().value !== seed).toBe(shuffles);
      expect(swatches().some((s, i) => s.id === before[i]!.id)).toBe(!shuffles);
    });

    it("opens the rule select rather than shuffling", async () => {
      show();
      const seed = seedField().value;
      pressSpace(screen.getByTestId("generator-rule"));
      expect(await screen.findByRole("listbox")).toBeTruthy();
      expect(seedField().value).toBe(seed);
    });

    it("keeps a locked color in its place, with its id and hex", () => {
      show();
      lockTile(2);
      const before = swatches();
      pressSpace(screen.getByTestId("color-generator"));
      const after = swatches();
      expect(after[2]).toEqual({ ...before[2], locked: true });
      for (const i of [0, 1, 3, 4]) expect(after[i]!.id).not.toBe(before[i]!.id);
      expect(after.map((s) => s.hex)).toEqual(
        generateHarmony(seedField().value, "analogous", 5).map((hex, i) => (i === 2 ? before[2]!.hex : hex)),
      );
    });

    it("marks the key press and, after the next frame, the painted colors", async () => {
      // Let the frames of earlier shuffles pass first.
      await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      performance.clearMarks();
      show();
      pressSpace(screen.getByTestId("color-generator"));
      pressSpace(screen.getByTestId("color-generator"));
      expect(performance.getEntriesByName(SHUFFLE_START_MARK)).toHaveLength(2);
      await waitFor(() => expect(performance.getEntriesByName(SHUFFLE_PAINTED_MARK)).toHaveLength(2));
      const [start] = performance.getEntriesByName(SHUFFLE_START_MARK);
      const [painted] = performance.getEntriesByName(SHUFFLE_PAINTED_MARK);
      expect(painted!.startTime).toBeGreaterThanOrEqual(start!.startTime);
    });
  });

  it.each([
    ["the header button", () => screen.getByTestId("generator-shuffle")],
    ["the seed's refresh button", () => screen.getByRole("button", { name: "New seed color" })],
    ["the shuffle tile", () => screen.getByRole("button", { name: "Shuffle" })],
  ])("%s draws a new seed and palette", (_name, control) => {
    show();
    const seed = seedField().value;
    fireEvent.click(control());
    expect(seedField().value).not.toBe(seed);
    expect(swatches().map((s) => s.hex)).toEqual(generateHarmony(seedField().value, "analogous", 5));
  });

  describe("size", () => {
    it.each([
      ["ArrowRight", 6],
      ["ArrowLeft", 4],
      ["Home", 3],
      ["End", 20],
    ])("%s on the slider makes %s colors", (key, count) => {
      show();
      fireEvent.keyDown(sizeThumb(), { key });
      expect(swatches()).toHaveLength(count);
      expect(screen.getByText(String(count), { selector: ".font-mono" })).toBeTruthy();
    });

    it("from 5 to 3 keeps locked token 1, drops locked token 4 and renews 2 and 3", () => {
      show();
      lockTile(0);
      lockTile(3);
      const before = swatches();
      fireEvent.keyDown(sizeThumb(), { key: "Home" });
      const after = swatches();
      expect(after).toHaveLength(3);
      expect(after[0]).toEqual(before[0]);
      expect(after.slice(1).some((s) => before.some((b) => b.id === s.id))).toBe(false);
    });

    it("leaves no add or shuffle tile at 20 colors", () => {
      show({ defaultPaletteSize: 20 });
      expect(swatches()).toHaveLength(20);
      expect(screen.queryByRole("button", { name: "Add" })).toBeNull();
      expect(screen.queryByRole("button", { name: "Shuffle" })).toBeNull();
    });
  });

  describe("seed entry", () => {
    it("keeps the palette and its locks while the seed is typed key by key", () => {
      show();
      lockTile(1);
      const locked = swatches()[1]!;
      const swatch = screen.getByTestId("generator-seed-swatch");
      const cases: [typed: string, parses: boolean][] = [
        ["", false],
        ["#", false],
        ["#3", false],
        ["#3b", false],
        ["#3b8", true],
        ["#3b82", false],
        ["#3b82f", false],
        ["#3b82f6", true],
      ];
      let palette = swatches();
      for (const [typed, parses] of cases) {
        fireEvent.change(seedField(), { target: { value: typed } });
        expect(seedField().value, typed).toBe(typed);
        expect(seedField().getAttribute("aria-invalid"), typed).toBe(String(!parses));
        if (parses) {
          const fresh = generateHarmony(typed, "analogous", 5);
          expect(swatches().map((s) => s.hex), typed).toEqual(fresh.map((hex, i) => (i === 1 ? locked.hex : hex)));
          palette = swatches();
          // The swatch paints the parsed color: #3b8 is #33bb88.
          expect(swatch.style.backgroundColor, typed).toBe(typed === "#3b8" ? "rgb(51, 187, 136)" : "rgb(59, 130, 246)");
        } else {
          expect(swatches(), typed).toEqual(palette);
          expect(swatch.style.backgroundColor, typed).toBe("transparent");
        }
        expect(swatches()[1], typed).toEqual(locked);
        expect(tiles(), typed).toHaveLength(5);
      }
    });

    it("goes back to the stored seed on blur while the text does not parse", () => {
      show();
      const seed = seedField().value;
      fireEvent.change(seedField(), { target: { value: "#12" } });
      fireEvent.blur(seedField());
      expect(seedField().value).toBe(seed);
      expect(seedField().getAttribute("aria-invalid")).toBe("false");
    });

    it("puts # in front of a seed typed without it", () => {
      show();
      fireEvent.change(seedField(), { target: { value: "abc" } });
      expect(swatches().map((s) => s.hex)).toEqual(generateHarmony("#abc", "analogous", 5));
      fireEvent.blur(seedField());
      expect(seedField().value).toBe("#abc");
    });

    it.each(["#12345g", "#1234567", "#12 3"])("refuses %j and keeps the seed", (typed) => {
      show();
      const seed = seedField().value;
      fireEvent.change(seedField(), { target: { value: typed } });
      expect(seedField().value).toBe(seed);
    });
  });

  it("selects a rule from its card", () => {
    show();
    fireEvent.click(screen.getAllByTestId("generator-rule-card")[3]!);
    expect(swatches().map((s) => s.hex)).toEqual(generateHarmony(seedField().value, "triadic", 5));
    expect(screen.getByTestId("generator-rule").textContent).toContain("Triadic");
  });

  describe("per-tile actions", () => {
    it("removes a color only while more than two are left", () => {
      show({ defaultPaletteSize: 3 });
      fireEvent.click(within(tiles()[0]!).getByTitle("Remove color"));
      expect(tiles()).toHaveLength(2);
      fireEvent.click(within(tiles()[0]!).getByTitle("Remove color"));
      expect(tiles()).toHaveLength(2);
    });

    it("regenerates one color as a new token that keeps its lock", () => {
      show();
      lockTile(1);
      const before = swatches();
      fireEvent.click(within(tiles()[1]!).getByRole("button", { name: "Regenerate this color" }));
      const after = swatches();
      expect(after[1]!.id).not.toBe(before[1]!.id);
      expect(after[1]!.locked).toBe(true);
      expect([after[0], ...after.slice(2)]).toEqual([before[0], ...before.slice(2)]);
    });

    it.each([
      ["a color's regenerate button", 5, () => within(tiles()[0]!).getByTitle("Regenerate this color")],
      ["a color's remove button", 5, () => within(tiles()[0]!).getByTitle("Remove color")],
      ["the add tile, adding the twentieth color", 19, () => screen.getByRole("button", { name: "Add" })],
    ])("keeps the keyboard in the screen when %s takes itself away", (_what, size, find) => {
      show({ defaultPaletteSize: size });
      const button = find();
      button.focus();
      fireEvent.click(button);
      expect(document.activeElement).toBe(screen.getByTestId("color-generator"));
    });

    it("leaves the focus where it is when the tile holding it stays", () => {
      show();
      const lock = within(tiles()[0]!).getByTitle("Lock color");
      lock.focus();
      fireEvent.click(lock);
      expect(document.activeElement?.getAttribute("title")).toBe("Unlock color");
    });

    it("appends a color from the add tile", () => {
      show();
      const before = swatches();
      fireEvent.click(screen.getByRole("button", { name: "Add" }));
      expect(swatches().slice(0, 5)).toEqual(before);
      expect(swatches()).toHaveLength(6);
    });

    it("replaces a color from the adjust popover and badges the new figure", async () => {
      show();
      lockTile(0);
      const [first] = swatches();
      fireEvent.click(within(tiles()[0]!).getByTitle("Adjust color"));
      const picker = await screen.findByLabelText("Color");
      fireEvent.change(picker, { target: { value: "#2563eb" } });
      expect(swatches()[0]).toEqual({ id: first!.id, hex: "#2563eb", locked: true });
      expect(within(tiles()[0]!).getByTestId("contrast-badge").textContent).toBe("5.2:1");
    });
  });

  describe("Save Palette", () => {
    it("creates the palette, then stores the shown colors and one history entry per color", () => {
      show({ defaultHarmony: "triadic" });
      fireEvent.click(screen.getByRole("button", { name: "Add" }));
      lockTile(1);
      const seen: string[][] = [];
      const stop = useStudio.subscribe((s) => seen.push(s.palettes[0]?.colors.map((c) => c.id) ?? []));
      const tokens = swatches();
      fireEvent.click(screen.getByTestId("generator-save"));
      stop();

      const [palette] = useStudio.getState().palettes;
      expect(palette).toMatchObject({ name: "Generated triadic", type: "triadic" });
      expect(palette!.colors.map(({ id, hex, locked }) => ({ id, hex, locked }))).toEqual(tokens);
      // First the palette with colors of its own, then the shown ones.
      expect(seen[0]).toHaveLength(5);
      expect(seen[0]).not.toEqual(tokens.map((t) => t.id));
      expect(seen.at(-1)).toEqual(tokens.map((t) => t.id));

      const history = useStudio.getState().history;
      expect(history).toHaveLength(tokens.length + 1);
      expect(history.slice(0, tokens.length).map((e) => [e.kind, e.value, e.meta.name])).toEqual(
        [...palette!.colors].reverse().map((c) => ["color", c.hex, c.name]),
      );
      expect(history.at(-1)).toMatchObject({ kind: "palette", value: palette!.id, meta: { name: "Generated triadic" } });
      expect(notify.success).toHaveBeenCalledWith('Palette "Generated triadic" saved');
    });

    it("uses the trimmed typed name, clears it and keeps the palette on screen", () => {
      show();
      const name = screen.getByTestId("generator-name") as HTMLInputElement;
      fireEvent.change(name, { target: { value: "  Sunset  " } });
      const before = swatches();
      fireEvent.click(screen.getByTestId("generator-save"));
      expect(useStudio.getState().palettes[0]!.name).toBe("Sunset");
      expect(notify.success).toHaveBeenCalledWith('Palette "Sunset" saved');
      expect(name.value).toBe("");
      expect(swatches()).toEqual(before);
    });

    it("stores two palettes with the same tokens when pressed twice", () => {
      show();
      fireEvent.click(screen.getByTestId("generator-save"));
      fireEvent.click(screen.getByTestId("generator-save"));
      const [second, first] = useStudio.getState().palettes;
      expect(second!.colors.map((c) => c.id)).toEqual(first!.colors.map((c) => c.id));
    });

    it("leaves the store untouched until it is pressed", () => {
      show();
      lockTile(0);
      pressSpace(screen.getByTestId("color-generator"));
      fireEvent.change(screen.getByTestId("generator-name"), { target: { value: "x" } });
      expect(useStudio.getState().palettes).toEqual([]);
      expect(useStudio.getState().history).toEqual([]);
    });
  });
});

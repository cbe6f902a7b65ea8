// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { setRandomSource } from "@/color/random";
import { notify } from "@/shell/ui";
import { installDomStubs } from "@/shell/ui/test-stubs";
import { AccessibilityCheckerScreen } from "./AccessibilityCheckerScreen";

installDomStubs();

let success: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  success = vi.spyOn(notify, "success").mockImplementation(() => {});
  error = vi.spyOn(notify, "error").mockImplementation(() => {});
});

afterEach(() => {
  setRandomSource(null);
  vi.restoreAllMocks();
});

const fgInput = () => screen.getByTestId("a11y-foreground-input") as HTMLInputElement;
const bgInput = () => screen.getByTestId("a11y-background-input") as HTMLInputElement;
const ratio = () => screen.getByTestId("a11y-ratio").textContent;
const label = () => screen.getByTestId("a11y-label");
const rows = () =>
  screen.getAllByTestId("criterion-row").map((row) => row.dataset.pass === "true");
const suggestionCard = () => screen.queryByTestId("a11y-suggestion");

function type(input: HTMLInputElement, text: string) {
  fireEvent.change(input, { target: { value: text } });
}

function pair(foreground: string, background: string) {
  type(fgInput(), foreground);
  type(bgInput(), background);
}

describe("AccessibilityCheckerScreen", () => {
  it("first grades white on violet as AA with a yellow pill", () => {
    render(<AccessibilityCheckerScreen />);
    expect(fgInput().value).toBe("#ffffff");
    expect(bgInput().value).toBe("#7c3aed");
    expect(ratio()).toBe("5.70");
    expect(label().textContent).toBe("AA");
    expect(label().className).toContain("text-yellow-500");
    expect(rows()).toEqual([true, true, false, true, true]);
    expect(suggestionCard()).toBeNull();
    const preview = screen.getByTestId("a11y-preview");
    expect(preview.style.backgroundColor).toBe("rgb(124, 58, 237)");
    expect(preview.style.color).toBe("rgb(255, 255, 255)");
  });

  it("lists the five criteria in order with their required ratios", () => {
    render(<AccessibilityCheckerScreen />);
    expect(screen.getAllByTestId("criterion-row").map((r) => r.textContent)).toEqual([
      "AA — Normal text≥ 4.5:1",
      "AA — Large text (18pt+)≥ 3:1",
      "AAA — Normal text≥ 7:1",
      "AAA — Large text≥ 4.5:1",
      "UI components (borders, icons)≥ 3:1",
    ]);
  });

  it.each([
    ["#000000", "#ffffff", "21.00", "AAA", "text-green-500", [true, true, true, true, true]],
    ["#888888", "#ffffff", "3.54", "AA Large", "text-red-500", [false, true, false, false, true]],
    // Shown rounded up to 4.50, graded on the unrounded 4.4989.
    ["#0078d7", "#ffffff", "4.50", "AA Large", "text-red-500", [false, true, false, false, true]],
    ["#fff", "#fff", "1.00", "Fail", "text-red-500", [false, false, false, false, false]],
    ["#12", "#ffffff", "0.00", "Invalid", "text-red-500", [false, false, false, false, false]],
  ])("grades %s on %s as %s %s", (fg, bg, shown, grade, pill, passes) => {
    render(<AccessibilityCheckerScreen />);
    pair(fg, bg);
    expect(ratio()).toBe(shown);
    expect(label().textContent).toBe(grade);
    expect(label().className).toContain(pill);
    expect(rows()).toEqual(passes);
  });

  describe("text entry", () => {
    it.each([
      ["ABC", "#ABC"],
      ["#12", "#12"],
      ["#", "#"],
      ["", "#"],
    ])("stores %j as %j", (typed, stored) => {
      render(<AccessibilityCheckerScreen />);
      type(fgInput(), typed);
      expect(fgInput().value).toBe(stored);
    });

    it.each(["#fffffff", "#ffffgf", "white"])("drops %j and keeps the value", (typed) => {
      render(<AccessibilityCheckerScreen />);
      type(fgInput(), typed);
      expect(fgInput().value).toBe("#ffffff");
      expect(ratio()).toBe("5.70");
    });
  });

  it("sets a color from the native input in the swatch's popover", async () => {
    render(<AccessibilityCheckerScreen />);
    fireEvent.click(screen.getByTestId("a11y-background-swatch"));
    const native = (await screen.findByTestId("a11y-background-native")) as HTMLInputElement;
    expect(native.value).toBe("#7c3aed");
    fireEvent.input(native, { target: { value: "#000000" } });
    expect(bgInput().value).toBe("#000000");
    expect(ratio()).toBe("21.00");
  });

  describe("suggestions", () => {
    it.each([
      ["#ffffff", "#7c3aed", "a11y-reach-aa", "#FFFFFF", "5.70", "5.7"],
      ["#888888", "#ffffff", "a11y-reach-aa", "#737373", "4.74", "4.7"],
      ["#888888", "#ffffff", "a11y-reach-aaa", "#545454", "7.57", "7.6"],
      ["#ffffff", "#e67e22", "a11y-reach-aa", "#292929", "5.11", "5.1"],
      ["#ffffff", "#e67e22", "a11y-reach-aaa", "#000000", "7.37", "7.4"],
      ["#000000", "#ffffff", "a11y-darken", "#000000", "21.00", "21.0"],
    ])("%s on %s with %s proposes %s", (fg, bg, button, hex, shown, notified) => {
      render(<AccessibilityCheckerScreen />);
      pair(fg, bg);
      fireEvent.click(screen.getByTestId(button));
      expect(screen.getByTestId("a11y-suggestion-hex").textContent).toBe(hex);
      expect(screen.getByTestId("a11y-suggestion-ratio").textContent).toBe(`Ratio: ${shown}:1`);
      expect(success).toHaveBeenCalledExactlyOnceWith(`Suggested color: ${hex} (ratio: ${notified}:1)`);
    });

    it.each([
      ["#ffffff", "#7c3aed", "a11y-reach-aaa", "No text color can reach 7:1 on this background"],
      ["#777777", "#ffffff", "a11y-lighten", "A lighter foreground cannot reach 4.5:1 on this background"],
      ["#12", "#ffffff", "a11y-reach-aa", "Enter a complete foreground and background color first"],
    ])("%s on %s with %s says it cannot and changes nothing", (fg, bg, button, message) => {
      render(<AccessibilityCheckerScreen />);
      pair(fg, bg);
      fireEvent.click(screen.getByTestId(button));
      expect(suggestionCard()).toBeNull();
      expect(success).not.toHaveBeenCalled();
      expect(error).toHaveBeenCalledExactlyOnceWith(message);
      expect([fgInput().value, bgInput().value]).toEqual([fg, bg]);
    });

    it("keeps the card while a color is edited, its ratio following the background", () => {
      render(<AccessibilityCheckerScreen />);
      fireEvent.click(screen.getByTestId("a11y-reach-aa"));
      type(bgInput(), "#000000");
      type(fgInput(), "#777777");
      expect(screen.getByTestId("a11y-suggestion-hex").textContent).toBe("#FFFFFF");
      expect(screen.getByTestId("a11y-suggestion-ratio").textContent).toBe("Ratio: 21.00:1");
    });

    it("Apply makes the suggestion the foreground and removes the card", () => {
      render(<AccessibilityCheckerScreen />);
      pair("#888888", "#ffffff");
      fireEvent.click(screen.getByTestId("a11y-reach-aa"));
      fireEvent.click(screen.getByTestId("a11y-apply"));
      expect(fgInput().value).toBe("#737373");
      expect(ratio()).toBe("4.74");
      expect(label().textContent).toBe("AA");
      expect(suggestionCard()).toBeNull();
    });
  });

  it("Swap exchanges the texts as typed and removes the suggestion; twice restores", () => {
    render(<AccessibilityCheckerScreen />);
    pair("#ABC", "#12");
    fireEvent.click(screen.getByTestId("a11y-reach-aa"));
    fireEvent.click(screen.getByTestId("a11y-swap"));
    expect([fgInput().value, bgInput().value]).toEqual(["#12", "#ABC"]);
    expect(suggestionCard()).toBeNull();
    fireEvent.click(screen.getByTestId("a11y-swap"));
    expect([fgInput().value, bgInput().value]).toEqual(["#ABC", "#12"]);
  });

  it("Random draws two colors over the full ranges and removes the suggestion", () => {
    // Hue, saturation, lightness of each draw: black first, then white.
    const draws = [0.5, 0.5, 0, 0.5, 0.5, 0.9999999];
    setRandomSource(() => draws.shift() ?? 0);
    render(<AccessibilityCheckerScreen />);
    fireEvent.click(screen.getByTestId("a11y-reach-aa"));
    fireEvent.click(screen.getByTestId("a11y-random"));
    expect([fgInput().value, bgInput().value]).toEqual(["#000000", "#ffffff"]);
    expect(suggestionCard()).toBeNull();
  });

  it("starts afresh when shown again", () => {
    const first = render(<AccessibilityCheckerScreen />);
    pair("#000000", "#000000");
    fireEvent.click(screen.getByTestId("a11y-reach-aa"));
    first.unmount();
    render(<AccessibilityCheckerScreen />);
    expect([fgInput().value, bgInput().value]).toEqual(["#ffffff", "#7c3aed"]);
    expect(suggestionCard()).toBeNull();
  });
});

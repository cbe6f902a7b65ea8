// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { evaluateContrast } from "@/color";
import { bestContrast, ContrastBadge, contrastBadgeText, formatRatio } from "./ContrastBadge";

describe("formatRatio", () => {
  it.each([
    [5.25, "5.3:1"],
    [1.15, "1.2:1"],
    [4.65, "4.7:1"],
    [6.15, "6.2:1"],
    [10.05, "10.1:1"],
    [4.58, "4.6:1"],
    [10.04, "10.0:1"],
    [21, "21.0:1"],
  ])("%s is written %s", (ratio, text) => {
    expect(formatRatio(ratio)).toBe(text);
  });
});

describe("bestContrast", () => {
  it.each([
    ["#ffffff", "#000000"],
    ["#000000", "#ffffff"],
    ["#2563eb", "#ffffff"],
    ["#facc15", "#000000"],
  ])("takes the better background for %s (%s)", (hex, background) => {
    expect(bestContrast(hex)).toEqual(evaluateContrast(hex, background));
  });
});

describe("contrastBadgeText", () => {
  it.each([
    ["#ffffff", "21.0:1"],
    ["#2563eb", "5.2:1"],
    // White and black tie at 4.58 here.
    ["#108380", "4.6:1"],
    ["oops", null],
  ])("%s reads %s", (hex, text) => {
    expect(contrastBadgeText(hex)).toBe(text);
  });
});

describe("ContrastBadge", () => {
  it("shows the figure, and nothing for a color that does not parse", () => {
    const { rerender } = render(<ContrastBadge hex="#2563eb" />);
    expect(screen.getByTestId("contrast-badge").textContent).toBe("5.2:1");
    rerender(<ContrastBadge hex="#12" />);
    expect(screen.queryByTestId("contrast-badge")).toBeNull();
  });
});

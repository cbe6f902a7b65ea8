import { evaluateContrast, hexToRgb, rgbToHsl } from "@/color";
import { suggestAccessibleColor } from "./suggestAccessibleColor";

describe("suggestAccessibleColor", () => {
  it.each([
    // foreground, background, target, direction, suggestion, its ratio
    ["#ffffff", "#7c3aed", 4.5, "auto", "#ffffff", 5.7],
    ["#ffffff", "#7c3aed", 7, "auto", "#fafafa", 5.46],
    ["#888888", "#ffffff", 4.5, "auto", "#737373", 4.74],
    ["#888888", "#ffffff", 7, "auto", "#545454", 7.57],
    ["#777777", "#ffffff", 4.5, "lighten", "#fafafa", 1.04],
    ["#000000", "#000000", 4.5, "auto", "#7a7a7a", 4.89],
    ["#ffffff", "#ffffff", 4.5, "auto", "#707070", 4.95],
  ] as const)("%s on %s for %s (%s) gives %s", (fg, bg, target, direction, hex, ratio) => {
    const suggestion = suggestAccessibleColor(fg, bg, target, direction);
    expect(suggestion).toBe(hex);
    expect(evaluateContrast(suggestion, bg).ratio).toBe(ratio);
  });

  it("walks down to lightness 2 and stays there", () => {
    // White on white wants 21:1, which no grey but black reaches.
    expect(suggestAccessibleColor("#ffffff", "#ffffff", 21, "darken")).toBe("#050505");
  });

  it("gives the foreground text back unchanged when no step is needed", () => {
    expect(suggestAccessibleColor("#FFF", "#7c3aed", 4.5)).toBe("#FFF");
  });

  it("normalises a stepped short form to six lower-case digits", () => {
    expect(suggestAccessibleColor("#888", "#FFF", 4.5)).toBe("#737373");
  });

  it("keeps hue and saturation while it walks", () => {
    // #7c3aed is hsl(262, 83%, 58%); 5.70:1 on white, so 6:1 needs one step to 54 %.
    const suggestion = suggestAccessibleColor("#7c3aed", "#ffffff", 6, "darken");
    expect(rgbToHsl(hexToRgb(suggestion)!)).toEqual({ h: 262, s: 83, l: 54 });
  });

  it.each([
    ["#12", "#ffffff"],
    ["#ffffff", "#"],
    ["oops", "oops"],
  ])("gives unparsable input %s / %s back unchanged", (fg, bg) => {
    expect(suggestAccessibleColor(fg, bg, 4.5)).toBe(fg);
  });
});

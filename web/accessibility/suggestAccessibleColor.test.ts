import { contrastRatio, evaluateContrast, hexToRgb, rgbToHsl } from "@/color";
import { autoDirection, noSuggestionText, suggestAccessibleColor } from "./suggestAccessibleColor";

const ratioOf = (fg: string, bg: string) => contrastRatio(hexToRgb(fg)!, hexToRgb(bg)!);

describe("suggestAccessibleColor", () => {
  it.each([
    // foreground, background, target, direction, suggestion, its ratio
    ["#ffffff", "#7c3aed", 4.5, "auto", "#ffffff", 5.7],
    ["#888888", "#ffffff", 4.5, "auto", "#737373", 4.74],
    ["#888888", "#ffffff", 7, "auto", "#545454", 7.57],
    ["#000000", "#000000", 4.5, "auto", "#7a7a7a", 4.89],
    ["#ffffff", "#ffffff", 4.5, "auto", "#707070", 4.95],
    // Mid-tone orange: black beats white, so white text darkens, past the
    // background's own lightness, to the first grey that passes.
    ["#ffffff", "#e67e22", 4.5, "auto", "#292929", 5.11],
    // Only the very end of the walk reaches 7:1 here.
    ["#ffffff", "#e67e22", 7, "auto", "#000000", 7.37],
    ["#777777", "#ffffff", 4.5, "darken", "#6e6e6e", 5.1],
    ["#ffffff", "#ffffff", 21, "darken", "#000000", 21],
  ] as const)("%s on %s for %s (%s) gives %s", (fg, bg, target, direction, hex, ratio) => {
    const suggestion = suggestAccessibleColor(fg, bg, target, direction);
    expect(suggestion).toBe(hex);
    expect(evaluateContrast(suggestion!, bg).ratio).toBe(ratio);
  });

  it.each([
    ["#ffffff", "#7c3aed", 7, "auto"], // white 5.70, black 3.68
    ["#ffffff", "#808080", 7, "auto"],
    ["#000000", "#777777", 7, "auto"],
    ["#777777", "#ffffff", 4.5, "lighten"], // lighter only walks away from the target
    ["#333333", "#000000", 4.5, "darken"],
  ] as const)("%s on %s cannot reach %s going %s", (fg, bg, target, direction) => {
    expect(suggestAccessibleColor(fg, bg, target, direction)).toBeNull();
  });

  it("walks toward the end, black or white, that contrasts more", () => {
    // Black beats white from a luminance of about 0.18 up, far below 0.5.
    expect(autoDirection(hexToRgb("#e67e22")!)).toBe("darken");
    expect(autoDirection(hexToRgb("#777777")!)).toBe("darken");
    expect(autoDirection(hexToRgb("#707070")!)).toBe("lighten");
    expect(autoDirection(hexToRgb("#7c3aed")!)).toBe("lighten");
  });

  it("passes its target on every background where black or white text would", () => {
    const greys = Array.from({ length: 52 }, (_, i) => i * 5);
    const hexes = greys.flatMap((v) => [`#${v.toString(16).padStart(2, "0").repeat(3)}`, `#${v.toString(16).padStart(2, "0")}7f20`]);
    for (const bg of hexes) {
      for (const fg of ["#ffffff", "#000000", "#3b82f6", "#e67e22"]) {
        for (const target of [4.5, 7]) {
          const reachable = Math.max(ratioOf("#ffffff", bg), ratioOf("#000000", bg)) >= target;
          const suggestion = suggestAccessibleColor(fg, bg, target);
          if (reachable) expect(ratioOf(suggestion!, bg), `${fg} on ${bg} for ${target}`).toBeGreaterThanOrEqual(target);
          else expect(suggestion, `${fg} on ${bg} for ${target}`).toBeNull();
        }
      }
    }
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
    expect(rgbToHsl(hexToRgb(suggestion!)!)).toEqual({ h: 262, s: 83, l: 54 });
  });

  it.each([
    ["#12", "#ffffff"],
    ["#ffffff", "#"],
    ["oops", "oops"],
  ])("suggests nothing for unparsable input %s / %s", (fg, bg) => {
    expect(suggestAccessibleColor(fg, bg, 4.5)).toBeNull();
  });
});

describe("noSuggestionText", () => {
  it.each([
    ["#12", "#ffffff", 4.5, "auto", "Enter a complete foreground and background color first"],
    ["#ffffff", "#7c3aed", 7, "auto", "No text color can reach 7:1 on this background"],
    ["#777777", "#ffffff", 4.5, "lighten", "A lighter foreground cannot reach 4.5:1 on this background"],
    ["#333333", "#000000", 4.5, "darken", "A darker foreground cannot reach 4.5:1 on this background"],
  ] as const)("%s on %s for %s (%s): %s", (fg, bg, target, direction, text) => {
    expect(noSuggestionText(fg, bg, target, direction)).toBe(text);
  });
});

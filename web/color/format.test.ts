import {
  cssVarName,
  formatCmyk,
  formatHsl,
  formatHsv,
  formatRgb,
  tailwindColorName,
} from "./format";

describe("formatRgb and formatHsl", () => {
  const rgb = { r: 1, g: 2, b: 3 };
  const hsl = { h: 239, s: 84, l: 67 };

  it.each<[number | undefined, string, string]>([
    [undefined, "rgb(1, 2, 3)", "hsl(239, 84%, 67%)"],
    [1, "rgb(1, 2, 3)", "hsl(239, 84%, 67%)"],
    [1.5, "rgb(1, 2, 3)", "hsl(239, 84%, 67%)"],
    [0.5, "rgba(1, 2, 3, 0.5)", "hsla(239, 84%, 67%, 0.5)"],
    [0.1, "rgba(1, 2, 3, 0.1)", "hsla(239, 84%, 67%, 0.1)"],
    // exact ties go up, judged on the written digits
    [0.125, "rgba(1, 2, 3, 0.13)", "hsla(239, 84%, 67%, 0.13)"],
    [0.145, "rgba(1, 2, 3, 0.15)", "hsla(239, 84%, 67%, 0.15)"],
    [0.015, "rgba(1, 2, 3, 0.02)", "hsla(239, 84%, 67%, 0.02)"],
    [0.12499, "rgba(1, 2, 3, 0.12)", "hsla(239, 84%, 67%, 0.12)"],
    [0.999, "rgba(1, 2, 3, 1)", "hsla(239, 84%, 67%, 1)"],
    [0.004, "rgba(1, 2, 3, 0)", "hsla(239, 84%, 67%, 0)"],
    [1e-7, "rgba(1, 2, 3, 0)", "hsla(239, 84%, 67%, 0)"],
    [0, "rgba(1, 2, 3, 0)", "hsla(239, 84%, 67%, 0)"],
  ])("alpha %s", (alpha, rgbText, hslText) => {
    expect(formatRgb(rgb, alpha)).toBe(rgbText);
    expect(formatHsl(hsl, alpha)).toBe(hslText);
  });

  it("prints fields as they hold them", () => {
    expect(formatRgb({ r: 12.5, g: 0, b: 255 })).toBe("rgb(12.5, 0, 255)");
  });
});

describe("formatHsv and formatCmyk", () => {
  it("print percent fields", () => {
    expect(formatHsv({ h: 239, s: 59, v: 95 })).toBe("hsv(239, 59%, 95%)");
    expect(formatCmyk({ c: 59, m: 58, y: 0, k: 5 })).toBe("cmyk(59%, 58%, 0%, 5%)");
  });
});

describe("cssVarName", () => {
  it.each<[string, string | undefined, string]>([
    ["#ABCDEF", undefined, "--color-abcdef"],
    ["#ABCDEF", "--brand", "--brand-abcdef"],
    ["#abc", undefined, "--color-abc"],
    ["#AABBCCDD", undefined, "--color-aabbcc"],
    ["ab#cdef", undefined, "--color-abcdef"],
    ["##abc", undefined, "--color-#abc"],
  ])("%j with prefix %s", (hex, prefix, name) => {
    expect(cssVarName(hex, prefix)).toBe(name);
  });
});

describe("tailwindColorName", () => {
  it.each<[string, number | undefined, string]>([
    ["#6366f1", undefined, "blue-500"],
    ["#808080", undefined, "red-500"],
    ["#ffffff", undefined, "red-500"],
    ["#ff0001", undefined, "rose-500"],
    ["#ff8000", 300, "orange-300"],
    ["nope", undefined, "custom-500"],
    ["", 100, "custom-100"],
    // thresholds are inclusive lower bounds: hue 15, 45 and 340 exactly
    ["#ff4000", undefined, "orange-500"],
    ["#ffbf00", undefined, "amber-500"],
    ["#ff0055", undefined, "pink-500"],
    ["#ff3c00", undefined, "red-500"],
    ["#00ff00", 700, "green-700"],
  ])("%s with shade %s", (hex, shade, name) => {
    expect(tailwindColorName(hex, shade)).toBe(name);
  });
});

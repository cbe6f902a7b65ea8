import { wcagContrast, wcagLuminance } from "culori";
import { hexToRgb, type Rgb } from "./convert";
import {
  bestTextOn,
  contrastRatio,
  evaluateContrast,
  isLightHex,
  relativeLuminance,
  type ContrastResult,
} from "./contrast";

const black = { r: 0, g: 0, b: 0 };
const white = { r: 255, g: 255, b: 255 };

describe("relativeLuminance and contrastRatio", () => {
  it("spans 0..1 and 1..21 exactly", () => {
    expect(relativeLuminance(black)).toBe(0);
    expect(relativeLuminance(white)).toBe(1);
    expect(contrastRatio(black, white)).toBe(21);
    expect(contrastRatio(white, black)).toBe(21);
    const indigo = { r: 0x63, g: 0x66, b: 0xf1 };
    expect(contrastRatio(indigo, indigo)).toBe(1);
  });

  it("uses the linear segment up to a channel of 10", () => {
    expect(relativeLuminance({ r: 10, g: 0, b: 0 })).toBe((0.2126 * (10 / 255)) / 12.92);
    expect(relativeLuminance({ r: 11, g: 0, b: 0 })).toBe(
      0.2126 * Math.pow((11 / 255 + 0.055) / 1.055, 2.4),
    );
  });
});

describe("evaluateContrast", () => {
  const grade = (
    ratio: number,
    flags: [boolean, boolean, boolean, boolean, boolean],
    label: ContrastResult["label"],
  ): ContrastResult => {
    const [aa, aaLarge, aaa, aaaLarge, uiComponent] = flags;
    return { ratio, aa, aaLarge, aaa, aaaLarge, uiComponent, label };
  };

  it.each<[string, string, ContrastResult]>([
    // shown rounded up to the threshold, but graded on 4.4994 and 2.9995
    ["#158a00", "#ffffff", grade(4.5, [false, true, false, false, true], "AA Large")],
    ["#11ad00", "#ffffff", grade(3, [false, false, false, false, false], "Fail")],
    ["#2563eb", "#ffffff", grade(5.17, [true, true, false, true, true], "AA")],
    ["#4b5563", "#ffffff", grade(7.56, [true, true, true, true, true], "AAA")],
    ["#000000", "#ffffff", grade(21, [true, true, true, true, true], "AAA")],
    ["#ffffff", "#000000", grade(21, [true, true, true, true, true], "AAA")],
    ["#777777", "#777777", grade(1, [false, false, false, false, false], "Fail")],
    ["nope", "#ffffff", grade(0, [false, false, false, false, false], "Invalid")],
    ["#ffffff", "", grade(0, [false, false, false, false, false], "Invalid")],
  ])("%s on %s", (fg, bg, result) => {
    expect(evaluateContrast(fg, bg)).toEqual(result);
  });

  it("sits just below the thresholds in the two trap cases", () => {
    const trap = (hex: string) => contrastRatio(hexToRgb(hex)!, white);
    expect(trap("#158a00")).toBeCloseTo(4.4994, 4);
    expect(trap("#11ad00")).toBeCloseTo(2.9995, 4);
  });

  it("keeps its fields in order", () => {
    expect(Object.keys(evaluateContrast("#000", "#fff"))).toEqual([
      "ratio", "aa", "aaLarge", "aaa", "aaaLarge", "uiComponent", "label",
    ]);
  });

  it("hands out a fresh invalid result each time", () => {
    const first = evaluateContrast("x", "y");
    first.ratio = 99;
    expect(evaluateContrast("x", "y").ratio).toBe(0);
  });
});

describe("light test", () => {
  it.each([
    // brightness 116.9
    ["#6366f1", false, "#ffffff"],
    ["#ffffff", true, "#0a0a0a"],
    ["nope", true, "#000000"],
    // brightness exactly 140 is not light
    ["#8c8c8c", false, "#ffffff"],
    ["#8d8d8d", true, "#0a0a0a"],
  ])("%s: light %s, text %s", (hex, light, text) => {
    expect(isLightHex(hex)).toBe(light);
    expect(bestTextOn(hex)).toBe(text);
  });
});

// culori linearises below 0.04045 where we use 0.03928; no 8-bit channel
// (10/255 = 0.0392, 11/255 = 0.0431) falls between them, so on hex colors
// the two must agree to float precision.
describe("agreement with culori", () => {
  const unit = ({ r, g, b }: Rgb) => ({ mode: "rgb" as const, r: r / 255, g: g / 255, b: b / 255 });

  // Small deterministic generator so that a failure can be replayed.
  function mulberry32(seed: number) {
    let a = seed;
    return () => {
      a = (a + 0x6d2b79f5) | 0;
      let t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  it("agrees on luminance over a 16-level grid and on contrast within it", () => {
    const levels = Array.from({ length: 16 }, (_, i) => i * 17);
    const grid = levels.flatMap((r) => levels.flatMap((g) => levels.map((b) => ({ r, g, b }))));
    for (const rgb of grid) {
      expect(Math.abs(relativeLuminance(rgb) - wcagLuminance(unit(rgb)))).toBeLessThan(1e-12);
    }
    for (let i = 0; i < grid.length; i++) {
      const a = grid[i]!;
      const b = grid[(i * 977) % grid.length]!;
      expect(Math.abs(contrastRatio(a, b) - wcagContrast(unit(a), unit(b)))).toBeLessThan(1e-12);
    }
  });

  it("agrees on contrast over random pairs", () => {
    const next = mulberry32(0x5eed);
    const channel = () => Math.floor(next() * 256);
    for (let i = 0; i < 5000; i++) {
      const a = { r: channel(), g: channel(), b: channel() };
      const b = { r: channel(), g: channel(), b: channel() };
      const ours = contrastRatio(a, b);
      expect(Math.abs(ours - wcagContrast(unit(a), unit(b))), JSON.stringify([a, b])).toBeLessThan(1e-12);
      expect(Math.abs(relativeLuminance(a) - wcagLuminance(unit(a)))).toBeLessThan(1e-12);
    }
  });
});

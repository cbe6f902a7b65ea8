import { converter } from "culori";
import {
  hexToRgb,
  hslToHex,
  hslToRgb,
  isValidHex,
  rgbToCmyk,
  rgbToHex,
  rgbToHsl,
  rgbToHsv,
  type Rgb,
} from "./convert";

describe("hexToRgb", () => {
  it.each([
    ["  #ABC  ", { r: 170, g: 187, b: 204 }],
    ["abc", { r: 170, g: 187, b: 204 }],
    ["#aabbcc", { r: 170, g: 187, b: 204 }],
    ["#AABBCC80", { r: 170, g: 187, b: 204 }],
    // The alpha pair is dropped unread.
    ["#aabbcczz", { r: 170, g: 187, b: 204 }],
    ["\t#00ff7F\n", { r: 0, g: 255, b: 127 }],
    ["#000000", { r: 0, g: 0, b: 0 }],
    ["#fF09aA", { r: 255, g: 9, b: 170 }],
  ])("parses %j", (text, rgb) => {
    expect(hexToRgb(text)).toEqual(rgb);
  });

  it.each([
    "#1234",
    "",
    "   ",
    "#12345g",
    "##aabbcc",
    "##abc",
    "#ab",
    "#aabbccd",
    "#aabbccddee",
    "#ab c",
    "#aabbc\u00e9",
    "#aabbc\u0130",
    "nope",
  ])("rejects %j", (text) => {
    expect(hexToRgb(text)).toBeNull();
  });

  it("rejects absent text", () => {
    expect(hexToRgb(null)).toBeNull();
    expect(hexToRgb(undefined)).toBeNull();
  });
});

describe("isValidHex", () => {
  it.each([
    ["#aabbcczz", false],
    ["abc", true],
    ["  #A1B2C3  ", true],
    ["#aabbcc80", true],
    ["#1234", false],
    ["##abc", false],
    ["#12345g", false],
    ["", false],
    ["#abc\n#def", false],
  ])("%j is %s", (text, valid) => {
    expect(isValidHex(text)).toBe(valid);
  });
});

describe("rgbToHex", () => {
  it.each<[Rgb, boolean | undefined, string]>([
    [{ r: 255.6, g: -3, b: 16 }, undefined, "#ff0010"],
    [{ r: 255.6, g: -3, b: 16 }, false, "ff0010"],
    [{ r: 0, g: 0, b: 0 }, true, "#000000"],
    [{ r: 127.5, g: 0.49, b: 300 }, true, "#8000ff"],
    [{ r: 10, g: 11, b: 171 }, true, "#0a0bab"],
    [{ r: Number.NaN, g: Infinity, b: -Infinity }, true, "#00ff00"],
  ])("%j with hash %s gives %s", (rgb, hash, hex) => {
    expect(rgbToHex(rgb, hash)).toBe(hex);
  });

  it("reads back what it writes over every channel value", () => {
    for (let v = 0; v <= 255; v++) {
      const rgb = { r: v, g: 255 - v, b: (v * 7) % 256 };
      expect(hexToRgb(rgbToHex(rgb))).toEqual(rgb);
    }
  });
});

describe("model conversions", () => {
  it.each<[string, Rgb, [number, number, number], [number, number, number], [number, number, number, number]]>([
    // hue rounds up to 360 and is not wrapped back to 0
    ["red with a trace of blue", { r: 255, g: 0, b: 1 }, [360, 100, 50], [360, 100, 100], [0, 100, 100, 0]],
    ["#6366f1", { r: 0x63, g: 0x66, b: 0xf1 }, [239, 84, 67], [239, 59, 95], [59, 58, 0, 5]],
    ["black", { r: 0, g: 0, b: 0 }, [0, 0, 0], [0, 0, 0], [0, 0, 0, 100]],
    ["white", { r: 255, g: 255, b: 255 }, [0, 0, 100], [0, 0, 100], [0, 0, 0, 0]],
    ["#808080", { r: 128, g: 128, b: 128 }, [0, 0, 50], [0, 0, 50], [0, 0, 0, 50]],
    // red and green share the maximum: the red formula decides
    ["yellow", { r: 255, g: 255, b: 0 }, [60, 100, 50], [60, 100, 100], [0, 0, 100, 0]],
    ["magenta", { r: 255, g: 0, b: 255 }, [300, 100, 50], [300, 100, 100], [0, 100, 0, 0]],
    ["#3366cc", { r: 0x33, g: 0x66, b: 0xcc }, [220, 60, 50], [220, 75, 80], [75, 50, 0, 20]],
  ])("%s", (_, rgb, hsl, hsv, cmyk) => {
    expect(rgbToHsl(rgb)).toEqual({ h: hsl[0], s: hsl[1], l: hsl[2] });
    expect(rgbToHsv(rgb)).toEqual({ h: hsv[0], s: hsv[1], v: hsv[2] });
    expect(rgbToCmyk(rgb)).toEqual({ c: cmyk[0], m: cmyk[1], y: cmyk[2], k: cmyk[3] });
  });
});

describe("hslToRgb", () => {
  it.each([
    // hue wrapped to 330, saturation clamped to 100, 127.5 rounded up
    [{ h: -30, s: 150, l: 50 }, { r: 255, g: 0, b: 128 }],
    [{ h: 720, s: 100, l: 50 }, { r: 255, g: 0, b: 0 }],
    [{ h: 360, s: 100, l: 50 }, { r: 255, g: 0, b: 0 }],
    [{ h: -1e-20, s: 100, l: 50 }, { r: 255, g: 0, b: 0 }],
    [{ h: -0.4, s: 100, l: 50 }, { r: 255, g: 0, b: 2 }],
    [{ h: 120, s: -20, l: 50 }, { r: 128, g: 128, b: 128 }],
    [{ h: 200, s: 100, l: 140 }, { r: 255, g: 255, b: 255 }],
    [{ h: 200, s: 100, l: -5 }, { r: 0, g: 0, b: 0 }],
    // fractional saturation and lightness, as the generators pass them
    [{ h: 220, s: 48, l: 10 }, { r: 13, g: 21, b: 38 }],
    [{ h: 90, s: 50.5, l: 37.25 }, { r: 95, g: 143, b: 47 }],
  ])("%j gives %j", (hsl, rgb) => {
    expect(hslToRgb(hsl)).toEqual(rgb);
  });

  it("never gives -0 for a channel that float noise puts just below zero", () => {
    const { g } = hslToRgb({ h: -720, s: 100, l: 15 });
    expect(Object.is(g, 0)).toBe(true);
  });

  it("gives what hslToHex gives, NaN and out-of-range input included", () => {
    const cases = [
      [-30, 150, 50], [720, 100, 50], [-0.4, 100, 50], [90, 50.5, 37.25], [220, 48, 10],
      [Number.NaN, 50, 50], [120, Number.NaN, 50], [120, 50, Number.NaN], [359.99, 100, 99.9],
    ];
    for (let h = -90; h <= 450; h += 7.5) {
      for (let s = 0; s <= 100; s += 12.5) {
        for (let l = 0; l <= 100; l += 12.5) cases.push([h, s, l]);
      }
    }
    for (const [h, s, l] of cases) {
      expect(hslToHex(h!, s!, l!), `${h} ${s} ${l}`).toBe(rgbToHex(hslToRgb({ h: h!, s: s!, l: l! })));
    }
  });

  it("gives a channel per sector boundary", () => {
    const hues = [0, 59.9, 60, 119.9, 120, 179.9, 180, 239.9, 240, 299.9, 300, 359.9];
    expect(hues.map((h) => rgbToHex(hslToRgb({ h, s: 100, l: 50 })))).toEqual([
      "#ff0000", "#ffff00", "#ffff00", "#00ff00", "#00ff00", "#00ffff",
      "#00ffff", "#0000ff", "#0000ff", "#ff00ff", "#ff00ff", "#ff0000",
    ]);
  });
});

// Cross-check against culori. Both compute in doubles, but with different
// formulas (culori's HSV saturation is 1 - min/max, ours delta/max), so at
// exact halves float noise may put the two on either side; there we only ask
// that our figure be one of the two nearest integers.
describe("agreement with culori", () => {
  const toHsl = converter("hsl");
  const toHsv = converter("hsv");
  const toRgb = converter("rgb");

  const isHalf = (x: number) => Math.abs(x - Math.floor(x) - 0.5) < 1e-9;
  // Collects disagreements so that one assertion reports them all.
  function checker() {
    const misses: string[] = [];
    const check = (ours: number, exact: number, what: string) => {
      if (isHalf(exact)) {
        if (ours !== Math.floor(exact) && ours !== Math.ceil(exact)) misses.push(`${what}: ${ours} vs ${exact}`);
      } else if (!Object.is(ours, Math.round(exact) + 0)) {
        misses.push(`${what}: ${ours} vs ${exact}`);
      }
    };
    return { check, misses };
  }

  const levels = Array.from({ length: 16 }, (_, i) => i * 17);
  const grid: Rgb[] = levels.flatMap((r) =>
    levels.flatMap((g) => levels.map((b) => ({ r, g, b }))),
  );
  const unit = ({ r, g, b }: Rgb) => ({ mode: "rgb" as const, r: r / 255, g: g / 255, b: b / 255 });

  it("agrees on HSL and HSV over a 16-level grid", () => {
    const { check, misses } = checker();
    for (const rgb of grid) {
      const label = JSON.stringify(rgb);
      const hsl = rgbToHsl(rgb);
      const hsv = rgbToHsv(rgb);
      const libHsl = toHsl(unit(rgb));
      const libHsv = toHsv(unit(rgb));
      // culori leaves the hue of greys undefined where we give 0
      check(hsl.h, libHsl.h ?? 0, `${label} hsl.h`);
      check(hsl.s, 100 * libHsl.s, `${label} hsl.s`);
      check(hsl.l, 100 * libHsl.l, `${label} hsl.l`);
      check(hsv.h, libHsv.h ?? 0, `${label} hsv.h`);
      check(hsv.s, 100 * libHsv.s, `${label} hsv.s`);
      check(hsv.v, 100 * libHsv.v, `${label} hsv.v`);
    }
    expect(misses).toEqual([]);
  });

  it("agrees on HSL and HSV over 5000 colors off the grid", () => {
    const { check, misses } = checker();
    for (let i = 0; i < 5000; i++) {
      const rgb = { r: (i * 97) % 256, g: (i * 61 + 13) % 256, b: (i * 37 + 101) % 256 };
      const hsl = rgbToHsl(rgb);
      const libHsl = toHsl(unit(rgb));
      check(hsl.h, libHsl.h ?? 0, `${JSON.stringify(rgb)} h`);
      check(hsl.s, 100 * libHsl.s, `${JSON.stringify(rgb)} s`);
      check(rgbToHsv(rgb).s, 100 * toHsv(unit(rgb)).s, `${JSON.stringify(rgb)} hsv.s`);
    }
    expect(misses).toEqual([]);
  });

  it("keeps a hue that rounds up to 360 where a wrapped hue would read 0", () => {
    const libHue = toHsl(unit({ r: 255, g: 0, b: 1 })).h!;
    expect(libHue).toBeGreaterThan(359.5);
    expect(libHue).toBeLessThan(360);
    expect(rgbToHsl({ r: 255, g: 0, b: 1 }).h).toBe(360);
  });

  it("agrees on HSL to RGB, negative and oversized hues included", () => {
    const { check, misses } = checker();
    for (let h = -720; h <= 720; h += 5) {
      for (let s = 0; s <= 100; s += 5) {
        for (let l = 0; l <= 100; l += 5) {
          const ours = hslToRgb({ h, s, l });
          const lib = toRgb({ mode: "hsl", h, s: s / 100, l: l / 100 });
          const label = `hsl(${h}, ${s}, ${l})`;
          check(ours.r, 255 * lib.r, `${label} r`);
          check(ours.g, 255 * lib.g, `${label} g`);
          check(ours.b, 255 * lib.b, `${label} b`);
        }
      }
    }
    expect(misses).toEqual([]);
  });
});

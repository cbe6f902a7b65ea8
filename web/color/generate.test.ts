import { hexToRgb, rgbToHsl } from "./convert";
import {
  generateBrandColors,
  generateHarmony,
  makeId,
  makeToken,
  paletteToGradientStops,
  regeneratePalette,
  type ColorToken,
  type HarmonyRule,
} from "./generate";
import { setClock, setRandomSource } from "./random";

/** Feeds the given draws first, then a fixed filler for identifiers. */
function useDraws(...draws: number[]) {
  const queue = [...draws];
  setRandomSource(() => queue.shift() ?? 0.123456789);
  return queue;
}

afterEach(() => {
  setRandomSource(null);
  setClock(null);
});

const hslOf = (hex: string) => rgbToHsl(hexToRgb(hex)!);

describe("generateHarmony", () => {
  it.each<[string, HarmonyRule, number, string[]]>([
    ["#ff0000", "analogous", 5, ["#ff00ff", "#ff0080", "#ff0000", "#ff8000", "#ffff00"]],
    ["#ff0000", "complementary", 5, ["#990000", "#ff0000", "#ff6666", "#009999", "#00ffff"]],
    ["#ff0000", "triadic", 5, ["#b30000", "#00d100", "#0000f0", "#ff0f0f", "#2eff2e"]],
    ["#ff0000", "split-complementary", 5, ["#b30000", "#00d169", "#0078f0", "#ff0f0f", "#2eff96"]],
    ["#ff0000", "tetradic", 5, ["#bf0000", "#6cd900", "#00f2f2", "#860dff", "#ff2626"]],
    // an even count is symmetric about the base without containing it
    ["#ff0000", "analogous", 4, ["#ff00bf", "#ff0040", "#ff4000", "#ffbf00"]],
    // lightness offsets follow i, not the position within each half
    ["#ff0000", "complementary", 4, ["#990000", "#ff0000", "#66ffff", "#009999"]],
    ["#3366cc", "complementary", 5, ["#1f3d7a", "#3366cc", "#85a3e0", "#7a5c1f", "#cc9933"]],
    ["#3366cc", "monochromatic", 5, ["#0d1526", "#233f76", "#3366cc", "#89a5dc", "#d9e1f2"]],
    // a single color gets lightness 10, like the first of five
    ["#3366cc", "monochromatic", 1, ["#0d1526"]],
    // the base passes through integer HSL, which may move a channel
    ["#ABC", "analogous", 1, ["#a9bacb"]],
  ])("%s %s x%i", (base, rule, count, colors) => {
    expect(generateHarmony(base, rule, count)).toEqual(colors);
  });

  it("makes five colors by default", () => {
    expect(generateHarmony("#ff0000", "analogous")).toHaveLength(5);
  });

  it("clamps monochromatic saturation and lightness into their bands", () => {
    // base saturation 100 at lightness 50: the middle color would need 100
    const colors = generateHarmony("#ff0000", "monochromatic", 3);
    expect(colors.map(hslOf)).toEqual([
      { h: 0, s: 88, l: 10 },
      { h: 0, s: 95, l: 50 },
      { h: 0, s: 88, l: 90 },
    ]);
  });

  const rules: HarmonyRule[] = [
    "monochromatic", "analogous", "complementary", "triadic", "split-complementary", "tetradic",
  ];

  it.each(rules)("%s gives nothing for a bad base or a count of 0 or below", (rule) => {
    expect(generateHarmony("nope", rule, 5)).toEqual([]);
    expect(generateHarmony("#ff0000", rule, 0)).toEqual([]);
    expect(generateHarmony("#ff0000", rule, -3)).toEqual([]);
  });

  it.each<[number, HarmonyRule]>([
    [0, "monochromatic"],
    [0.5, "triadic"],
    [0.9999, "tetradic"],
  ])("any other rule draws %s to pick %s on a random base", (draw, rule) => {
    // the base draws give hsl(180, 72.5, 52.5): #2edede
    useDraws(draw, 0.5, 0.5, 0.5);
    const colors = generateHarmony("nope", "custom", 5);
    expect(colors).toEqual(generateHarmony("#2edede", rule, 5));
  });

  it("ignores a valid base for any other rule", () => {
    useDraws(1 / 6, 0, 0, 0);
    expect(generateHarmony("#ff0000", "random", 3)).toEqual(
      generateHarmony("#9e2e2e", "analogous", 3),
    );
  });
});

describe("makeId", () => {
  it.each<[number, number, string | undefined, string]>([
    [0.5, 36 ** 4 * 100 + 36 ** 3 + 35, "pal", "pal_i000000100z"],
    [0, 5, undefined, "id_00000000005"],
    [1 / 36, 36 ** 4 - 1, "tok", "tok_1000000zzzz"],
  ])("draw %s at clock %i with prefix %s", (draw, clock, prefix, id) => {
    useDraws(draw);
    setClock(() => clock);
    expect(makeId(prefix)).toBe(id);
  });

  it("differs only in the random part within one millisecond", () => {
    setClock(() => 1_765_000_000_000);
    const ids = Array.from({ length: 500 }, () => makeId("his"));
    for (const id of ids) expect(id).toMatch(/^his_[0-9a-z]{11}$/);
    expect(new Set(ids.map((id) => id.slice(-4))).size).toBe(1);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("makeToken", () => {
  it.each<[string, boolean | undefined, Omit<ColorToken, "id" | "createdAt">]>([
    ["#AABBCC", undefined, { hex: "#aabbcc", locked: false, name: "Muted Sky" }],
    // kept as given apart from case: no expansion, no validation
    ["#ABC", true, { hex: "#abc", locked: true, name: "Muted Sky" }],
    ["Nope", false, { hex: "nope", locked: false, name: "Color" }],
  ])("%s locked %s", (hex, locked, fields) => {
    setClock(() => 1_700_000_000_000);
    const token = makeToken(hex, locked);
    expect(token).toEqual({ id: expect.stringMatching(/^tok_[0-9a-z]{11}$/), ...fields, createdAt: 1_700_000_000_000 });
    expect(Object.keys(token)).toEqual(["id", "hex", "locked", "name", "createdAt"]);
  });
});

describe("regeneratePalette", () => {
  const token = (hex: string, locked: boolean, id: string): ColorToken => ({
    id, hex, locked, name: "Kept", createdAt: 1,
  });
  const palette = [
    token("#3366cc", true, "tok_first"),
    token("#ff0000", false, "tok_second"),
    token("#00ff00", true, "tok_third"),
  ];

  it("keeps locked tokens in place and steers by the first of them", () => {
    const next = regeneratePalette(palette, "complementary", 3);
    expect(next[0]).toEqual(palette[0]);
    expect(next[2]).toEqual(palette[2]);
    expect(next[0]).not.toBe(palette[0]);
    expect(next[1]!.id).not.toBe("tok_second");
    expect(next[1]).toMatchObject({ hex: generateHarmony("#3366cc", "complementary", 3)[1], locked: false });
  });

  it("drops locked tokens beyond the new count and fills past the old one", () => {
    expect(regeneratePalette(palette, "analogous", 2).map((t) => t.id)).toEqual([
      "tok_first",
      expect.not.stringMatching(/^tok_(second|third)$/),
    ]);
    const longer = regeneratePalette(palette, "analogous", 5);
    expect(longer.map((t) => t.hex).slice(3)).toEqual(generateHarmony("#3366cc", "analogous", 5).slice(3));
  });

  it("draws a base when nothing is locked", () => {
    useDraws(0.5, 0.5, 0.5);
    const unlocked = palette.map((t) => ({ ...t, locked: false }));
    expect(regeneratePalette(unlocked, "triadic", 3).map((t) => t.hex)).toEqual(
      generateHarmony("#2edede", "triadic", 3),
    );
  });

  it("lets no unparsable locked color empty the palette", () => {
    const broken = [token("#12", true, "tok_bad"), ...palette.slice(1)];
    const next = regeneratePalette(broken, "analogous", 3);
    expect(next.map((t) => t.id)).toEqual(["tok_bad", expect.any(String), "tok_third"]);
    expect(next[1]!.hex).toBe(generateHarmony("#00ff00", "analogous", 3)[1]);
  });

  it("ignores the locked base for any other rule", () => {
    useDraws(0.5, 0.5, 0.5, 0.5);
    const next = regeneratePalette(palette, "custom", 3);
    expect(next[1]!.hex).toBe(generateHarmony("#2edede", "triadic", 3)[1]);
  });

  it("gives an empty list for a count of 0", () => {
    expect(regeneratePalette(palette, "analogous", 0)).toEqual([]);
  });
});

describe("generateBrandColors", () => {
  it("derives the secondary and accent from the base's integer HSL", () => {
    // base draws: hue 200, saturation 80, lightness 50
    useDraws(200.5 / 360, 0.6, 0.5);
    const triple = generateBrandColors();
    expect(hslOf(triple.primary)).toEqual({ h: 200, s: 80, l: 50 });
    // hsl(20, 65, 45) and hsl(230, 90, 62)
    expect(triple).toEqual({ primary: triple.primary, secondary: "#bd5a28", accent: "#4764f5" });
  });

  it("wraps the derived hues", () => {
    // hue 350: secondary at 170, accent at 20
    useDraws(350.5 / 360, 0.6, 0.5);
    const { secondary, accent } = generateBrandColors();
    expect(Math.abs(hslOf(secondary).h - 170)).toBeLessThanOrEqual(1);
    expect(Math.abs(hslOf(accent).h - 20)).toBeLessThanOrEqual(1);
  });

  it("gives lower-case six-digit hex texts", () => {
    for (let i = 0; i < 200; i++) {
      for (const hex of Object.values(generateBrandColors())) expect(hex).toMatch(/^#[0-9a-f]{6}$/);
    }
  });
});

describe("paletteToGradientStops", () => {
  it.each<[string[], number[]]>([
    [[], []],
    [["#ABCDEF"], [0, 100]],
    [["#a", "#b", "#c"], [0, 50, 100]],
    [["#a", "#b", "#c", "#d"], [0, 33, 67, 100]],
    [["#a", "#b", "#c", "#d", "#e", "#f", "#g"], [0, 17, 33, 50, 67, 83, 100]],
  ])("%j", (colors, positions) => {
    const stops = paletteToGradientStops(colors);
    expect(stops.map((s) => s.position)).toEqual(positions);
    expect(stops.map((s) => s.hex)).toEqual(colors.length === 1 ? [colors[0], colors[0]] : colors);
  });
});

import { hexToRgb, hslToRgb, rgbToHex, rgbToHsl } from "@/color";
import { setRandomSource } from "@/color/random";
import { generateBulkColors, generateBulkColorsInSlices, randomHexList, type BulkOptions } from "./bulkStrategies";
import { namedColorTable } from "./namedColors";

const hsl = (h: number, s: number, l: number) => rgbToHex(hslToRgb({ h, s, l }));
const hueOf = (hex: string) => rgbToHsl(hexToRgb(hex)!).h;
const bulk = (options: BulkOptions) => generateBulkColors(options);

// With every draw 0, randomHex gives hue 0 at the lower ends of its ranges.
const lowestDefaultRandom = hsl(0, 40, 35);

afterEach(() => setRandomSource(null));

describe("the number of colors", () => {
  it.each([
    [0, 1],
    [-5, 1],
    [0.4, 1],
    [10.9, 10],
    [25_000, 10_000],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 10_000],
  ])("count %d gives %d colors in every strategy", (count, n) => {
    for (const strategy of ["spectrum", "random", "gradient", "harmony", "named"]) {
      expect(bulk({ strategy, count, seedColors: ["#000000", "#ffffff"], seed: "#3b82f6" })).toHaveLength(n);
    }
  });
});

describe("random", () => {
  it("draws each color within the given ranges", () => {
    setRandomSource(() => 0);
    expect(randomHexList(3, [10, 20], [30, 40])).toEqual(Array(3).fill(hsl(0, 10, 30)));
    expect(bulk({ strategy: "random", count: 2, saturationRange: [10, 20], lightnessRange: [30, 40] })).toEqual(
      Array(2).fill(hsl(0, 10, 30)),
    );
  });

  it("is what an unknown strategy does, with the default ranges when none are given", () => {
    setRandomSource(() => 0);
    expect(bulk({ strategy: "plaid", count: 4 })).toEqual(Array(4).fill(lowestDefaultRandom));
  });
});

describe("spectrum", () => {
  it("spreads up to 36 colors around the wheel at the middle of the ranges", () => {
    expect(bulk({ strategy: "spectrum", count: 6 })).toEqual([
      "#d53737", "#d5d537", "#37d537", "#37d5d5", "#3737d5", "#d537d5",
    ]);
    expect(bulk({ strategy: "spectrum", count: 36, saturationRange: [0, 100], lightnessRange: [20, 60] })[35]).toBe(
      hsl(350, 50, 40),
    );
  });

  it("from 37 to 360 colors runs one degree a step at the lowest lightness", () => {
    const forty = bulk({ strategy: "spectrum", count: 40 });
    expect(forty.slice(0, 3)).toEqual(["#931f1f", "#93211f", "#93231f"]);
    expect(forty).toEqual(Array.from({ length: 40 }, (_, i) => hsl(i, 65, 35)));
    expect(bulk({ strategy: "spectrum", count: 360 })[359]).toBe(hsl(359, 65, 35));
  });

  it("above 360 colors fills a grid of saturation, lightness and hue levels", () => {
    const thousand = bulk({ strategy: "spectrum", count: 1000 });
    expect([thousand[0], thousand[999]]).toEqual(["#7d3636", "#f76ec0"]);
    // 361 needs 8 levels of each (7 cubed is 343) and 6 hues per level.
    const small = bulk({ strategy: "spectrum", count: 361 });
    expect(small.slice(0, 7)).toEqual([0, 60, 120, 180, 240, 300].map((h) => hsl(h, 40, 35)).concat(hsl(0, 40, 40)));
    // 512 is a perfect cube: 8 levels, 8 hues, nothing left over.
    expect(bulk({ strategy: "spectrum", count: 512 })[511]).toBe(hsl(315, 90, 70));
  });

  it("at 10,000 colors has 22 levels of 462, the last one partial", () => {
    const all = bulk({ strategy: "spectrum", count: 10_000 });
    expect(all).toHaveLength(10_000);
    const levelStart = 462 * 21;
    expect(all[levelStart - 1]).toBe(hsl((360 / 21) * 20, 40 + (50 / 21) * 20, 70));
    expect(all[levelStart]).toBe(hsl(0, 90, 35));
    expect(all[9999]).toBe(hsl((360 / 21) * (297 % 21), 90, 35 + (35 / 21) * Math.floor(297 / 21)));
  });
});

describe("gradient", () => {
  it.each([
    ["black to white", ["#000000", "#ffffff"], 5, ["#000000", "#404040", "#808080", "#bfbfbf", "#ffffff"]],
    [
      "red, green, blue: both ends of each segment",
      ["#ff0000", "#00ff00", "#0000ff"],
      6,
      ["#ff0000", "#808000", "#00ff00", "#00ff00", "#008080", "#0000ff"],
    ],
    ["fewer colors than segments: the last segment only", ["#ff0000", "#00ff00", "#0000ff"], 1, ["#00ff00"]],
    ["fewer colors than segments, two of them", ["#ff0000", "#00ff00", "#0000ff", "#000000"], 2, ["#0000ff", "#000000"]],
    ["one stop: every color is that stop", ["#ABCDEF"], 3, ["#abcdef", "#abcdef", "#abcdef"]],
    [
      "the remainder goes to the last segment",
      ["#000000", "#ffffff", "#000000"],
      5,
      ["#000000", "#ffffff", "#ffffff", "#808080", "#000000"],
    ],
  ])("%s", (_case, seedColors, count, expected) => {
    expect(bulk({ strategy: "gradient", count, seedColors })).toEqual(expected);
  });

  it("without stops draws random colors in the fixed ranges, whatever the ranges say", () => {
    setRandomSource(() => 0);
    expect(bulk({ strategy: "gradient", count: 3, saturationRange: [0, 0], lightnessRange: [90, 90] })).toEqual(
      Array(3).fill(lowestDefaultRandom),
    );
  });

  it("fails on a stop that is not a hex color", () => {
    expect(() => bulk({ strategy: "gradient", count: 10, seedColors: ["#000000", "blue"] })).toThrow(/blue/);
  });
});

describe("harmony", () => {
  const seed = "#3b82f6";

  it.each([
    ["analogous", ["#09c3aa", "#0bbbf4", "#3c83f6", "#6d6ef8", "#c09efa"]],
    ["monochromatic", ["#06152d", "#0d3e8c", "#0b64f4", "#73a4f2", "#d2e1f9"]],
  ])("%s around #3b82f6", (harmonyType, expected) => {
    expect(bulk({ strategy: "harmony", count: 5, seed, harmonyType })).toEqual(expected);
  });

  it("defaults to analogous and uses only f = 0 for one color", () => {
    expect(bulk({ strategy: "harmony", count: 5, seed })).toEqual(
      bulk({ strategy: "harmony", count: 5, seed, harmonyType: "analogous" }),
    );
    expect(bulk({ strategy: "harmony", count: 1, seed })).toEqual(["#09c3aa"]);
  });

  // Pure red has hue 0, so each color's hue shows which section it fell in.
  it.each([
    ["complementary", 3, [0, 180, 180]],
    ["triadic", 4, [0, 120, 240, 240]],
    ["tetradic", 5, [0, 90, 180, 270, 270]],
  ])("%s switches hue at its section bounds", (harmonyType, count, hues) => {
    const colors = bulk({ strategy: "harmony", count, seed: "#ff0000", harmonyType });
    expect(colors.map(hueOf)).toEqual(hues);
  });

  it("keeps lightness within the clamps of each type", () => {
    const dark = "#1a0000"; // lightness 5
    for (const [harmonyType, lo] of [["analogous", 15], ["complementary", 15], ["triadic", 20], ["tetradic", 20]] as const) {
      const first = bulk({ strategy: "harmony", count: 3, seed: dark, harmonyType })[0]!;
      expect(rgbToHsl(hexToRgb(first)!).l).toBe(lo);
    }
  });

  // #3b82f6 is hsl(217, 91, 60) in whole numbers, which reads back as #3c83f6.
  it.each(["split-complementary", "plaid", "constructor"])("type %j repeats the seed's whole-number HSL", (harmonyType) => {
    expect(bulk({ strategy: "harmony", count: 3, seed: "#3B82F6", harmonyType })).toEqual(Array(3).fill("#3c83f6"));
  });

  it("draws random colors in the fixed ranges for an unparsable seed", () => {
    setRandomSource(() => 0);
    expect(bulk({ strategy: "harmony", count: 3, seed: "blue", saturationRange: [0, 0] })).toEqual(
      Array(3).fill(lowestDefaultRandom),
    );
  });

  it("draws a seed when none is given", () => {
    setRandomSource(() => 0);
    // The drawn seed is hue 0, so analogous starts 45 degrees below it.
    expect(hueOf(bulk({ strategy: "harmony", count: 2 })[0]!)).toBe(315);
  });
});

describe("named", () => {
  const tableCounts = () => {
    const counts = new Map<string, number>();
    for (const row of namedColorTable) counts.set(row.hex, (counts.get(row.hex) ?? 0) + 1);
    return counts;
  };

  it("takes distinct rows of the table for up to 307 colors", () => {
    const colors = bulk({ strategy: "named", count: 100 });
    const available = tableCounts();
    for (const hex of colors) {
      expect(available.get(hex)).toBeGreaterThan(0);
      available.set(hex, available.get(hex)! - 1);
    }
  });

  it("above 307 colors gives every row once, then random colors", () => {
    setRandomSource(() => 0.5);
    const colors = bulk({ strategy: "named", count: 500 });
    expect([...colors.slice(0, 307)].sort()).toEqual(namedColorTable.map((r) => r.hex).sort());
    expect(colors.slice(307)).toEqual(Array(193).fill(hsl(180, 65, 52.5)));
  });

  it("lets any row land anywhere, with a fresh order on every call", () => {
    setRandomSource(() => 0);
    const first = bulk({ strategy: "named", count: 307 });
    setRandomSource(() => 0.999);
    const second = bulk({ strategy: "named", count: 307 });
    expect(first).not.toEqual(second);
    // A draw of 0 swaps each place with the front, which rotates the rows by one.
    expect(first).toEqual([...namedColorTable.slice(1), namedColorTable[0]!].map((r) => r.hex));
    expect(second).toEqual(namedColorTable.map((r) => r.hex));
  });
});

describe("made a slice at a time", () => {
  // A counting draw, so the order of the draws shows in the colors.
  function countingRandom() {
    let n = 0;
    setRandomSource(() => ((n++ * 0.618) % 1));
  }

  it.each(["random", "named", "spectrum", "harmony", "gradient"])(
    "%s gives the colors of one call, pausing between slices",
    async (strategy) => {
      const options = { strategy, count: 1000, seed: "#3b82f6", seedColors: ["#000000", "#ff0000", "#ffffff"] };
      countingRandom();
      const whole = bulk(options);
      countingRandom();
      let pauses = 0;
      const sliced = await generateBulkColorsInSlices(options, {
        sliceMs: 0,
        pause: async () => void pauses++,
      });
      expect(sliced).toEqual(whole);
      // A slice of no time still makes 64 colors before it looks at the clock.
      expect(pauses).toBe(Math.floor(1000 / 64));
    },
  );

  it("stops at the first pause once the colors are no longer wanted", async () => {
    let pauses = 0;
    const sliced = await generateBulkColorsInSlices(
      { strategy: "spectrum", count: 10_000 },
      { sliceMs: 0, pause: async () => void pauses++, stillWanted: () => pauses < 2 },
    );
    expect(sliced).toBeNull();
    expect(pauses).toBe(2);
  });

  it("rejects as the single call throws, for a stop that is not a color", async () => {
    await expect(
      generateBulkColorsInSlices({ strategy: "gradient", count: 10, seedColors: ["#000000", "nope"] }, {
        sliceMs: 8,
        pause: async () => {},
      }),
    ).rejects.toThrow("Invalid gradient stop: nope");
  });
});

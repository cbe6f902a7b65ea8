import { guessColorName, type ColorToken } from "@/color";
import { generateHarmony, makeToken } from "@/color/generate";
import {
  addToken,
  initialGeneratorState,
  paletteNameForSave,
  regenerateToken,
  removeToken,
  replaceToken,
  parsableSeed,
  seedFromEntry,
  seedSwatchColor,
  shuffle,
  toggleLock,
  withInputs,
  type GeneratorState,
} from "./generatorState";

const defaults = { defaultHarmony: "analogous", defaultPaletteSize: 5 } as const;
const hexes = (tokens: readonly ColorToken[]) => tokens.map((t) => t.hex);
const ids = (tokens: readonly ColorToken[]) => tokens.map((t) => t.id);

function lockAt(state: GeneratorState, ...positions: number[]): GeneratorState {
  const tokens = positions.reduce((list, i) => toggleLock(list, list[i]!.id), state.tokens);
  return { ...state, tokens };
}

describe("initialGeneratorState", () => {
  it("builds the palette from the seed, the default rule and the default size", () => {
    const state = initialGeneratorState({ defaultHarmony: "triadic", defaultPaletteSize: 7 }, "#3366cc");
    expect(state).toMatchObject({ harmony: "triadic", count: 7, seed: "#3366cc", paletteName: "" });
    expect(hexes(state.tokens)).toEqual(generateHarmony("#3366cc", "triadic", 7));
    expect(state.tokens.every((t) => !t.locked)).toBe(true);
    expect(state.lastGenerated).toEqual({ harmony: "triadic", count: 7, seed: "#3366cc" });
  });

  it("draws a six-digit seed when none is given", () => {
    const state = initialGeneratorState(defaults);
    expect(state.seed).toMatch(/^#[0-9a-f]{6}$/);
    expect(hexes(state.tokens)).toEqual(generateHarmony(state.seed, "analogous", 5));
  });

  it.each([
    [1, 3],
    [25, 20],
    [7.4, 7],
    [Number.NaN, 5],
  ])("keeps a stored size of %s inside the slider's range as %s", (size, count) => {
    expect(initialGeneratorState({ ...defaults, defaultPaletteSize: size }, "#3366cc").count).toBe(count);
  });

  it("falls back to analogous for a stored rule the select does not offer", () => {
    const settings = { ...defaults, defaultHarmony: "bogus" as "analogous" };
    expect(initialGeneratorState(settings, "#3366cc").harmony).toBe("analogous");
  });
});

describe("withInputs", () => {
  const start = () => initialGeneratorState(defaults, "#3366cc");

  it("keeps locked tokens by position when the size shrinks", () => {
    const before = lockAt(start(), 0, 3);
    const after = withInputs(before, { count: 3 });
    expect(after.tokens).toHaveLength(3);
    expect(after.tokens[0]).toBe(before.tokens[0]);
    expect(ids(after.tokens)).not.toContain(before.tokens[3]!.id);
    expect(after.tokens.slice(1).every((t) => !ids(before.tokens).includes(t.id))).toBe(true);
    expect(hexes(after.tokens).slice(1)).toEqual(generateHarmony("#3366cc", "analogous", 3).slice(1));
  });

  it("keeps locked tokens and replaces the rest when the seed changes", () => {
    const before = lockAt(start(), 1);
    const after = shuffle(before, "#ff0000");
    expect(after.seed).toBe("#ff0000");
    expect(after.tokens[1]).toBe(before.tokens[1]);
    const fresh = generateHarmony("#ff0000", "analogous", 5);
    expect(hexes(after.tokens)).toEqual([fresh[0], before.tokens[1]!.hex, ...fresh.slice(2)]);
    expect(after.lastGenerated).toEqual({ harmony: "analogous", count: 5, seed: "#ff0000" });
  });

  it("leaves the palette alone when the inputs come back to the last generated ones", () => {
    const before = start();
    const grown = { ...before, tokens: addToken(before.tokens)! };
    const after = withInputs(grown, { seed: "#3366cc", count: 5, harmony: "analogous" });
    expect(after.tokens).toBe(grown.tokens);
  });

  it("brings the palette back to the size after colors were added by hand", () => {
    const before = start();
    const grown = { ...before, tokens: addToken(addToken(before.tokens)!)! };
    expect(withInputs(grown, { harmony: "tetradic" }).tokens).toHaveLength(5);
  });

  it("empties the palette for a seed that does not parse, locks included", () => {
    const emptied = withInputs(lockAt(start(), 0), { seed: "#12" });
    expect(emptied.tokens).toEqual([]);
    const back = withInputs(emptied, { seed: "#123" });
    expect(hexes(back.tokens)).toEqual(generateHarmony("#123", "analogous", 5));
    expect(back.tokens.some((t) => t.locked)).toBe(false);
  });

  it("ignores the seed on the Random rule", () => {
    const state = withInputs(withInputs(start(), { seed: "#12" }), { harmony: "custom" });
    expect(state.tokens).toHaveLength(5);
  });
});

describe("parsableSeed and seedSwatchColor", () => {
  it.each([
    ["#3b8", "#3b8", "#33bb88"],
    ["3b82f6", "#3b82f6", "#3b82f6"],
    ["#3b82", null, "transparent"],
    ["#3b82f", null, "transparent"],
    ["#", null, "transparent"],
    ["blue", null, "transparent"],
  ])("%j generates from %j and paints %j", (typed, seed, paint) => {
    expect(parsableSeed(typed)).toBe(seed);
    expect(seedSwatchColor(seed ?? typed)).toBe(paint);
  });
});

describe("seedFromEntry", () => {
  it.each([
    ["#12", "#12"],
    ["abc", "#abc"],
    ["ABCDEF", "#ABCDEF"],
    ["#", "#"],
    ["", "#"],
    [" #a1b2c3 ", "#a1b2c3"],
    ["#1234567", null],
    ["#12g", null],
    ["##12", null],
    ["#12 34", null],
  ])("%j gives %j", (typed, seed) => {
    expect(seedFromEntry(typed)).toBe(seed);
  });
});

describe("token edits", () => {
  const tokens = (n: number) => Array.from({ length: n }, () => makeToken("#3366cc"));

  it("flips one lock", () => {
    const list = tokens(3);
    expect(toggleLock(list, list[1]!.id).map((t) => t.locked)).toEqual([false, true, false]);
  });

  it("replaces a color in place, keeping id and lock and naming the new color", () => {
    const list = tokens(2).map((t, i) => (i === 0 ? { ...t, locked: true } : t));
    const [replaced] = replaceToken(list, list[0]!.id, "#FF0000");
    expect(replaced).toMatchObject({ id: list[0]!.id, locked: true, hex: "#ff0000", name: guessColorName("#ff0000") });
  });

  it.each([
    [3, 2],
    [2, 2],
  ])("removing from %s colors leaves %s", (n, left) => {
    const list = tokens(n);
    expect(removeToken(list, list[0]!.id)).toHaveLength(left);
  });

  it.each([true, false])("regenerates one color as a new token with the old lock (%s)", (locked) => {
    const list = tokens(3).map((t) => ({ ...t, locked }));
    const next = regenerateToken(list, list[1]!.id, "#00ff00");
    expect(next[1]).toMatchObject({ hex: "#00ff00", locked, name: guessColorName("#00ff00") });
    expect(next[1]!.id).not.toBe(list[1]!.id);
    expect([next[0], next[2]]).toEqual([list[0], list[2]]);
  });

  it.each([
    [19, 20],
    [20, null],
  ])("adding to %s colors gives %s", (n, length) => {
    expect(addToken(tokens(n))?.length ?? null).toBe(length);
  });
});

describe("paletteNameForSave", () => {
  it.each([
    ["", "triadic", "Generated triadic"],
    ["   ", "triadic", "Generated triadic"],
    ["", "custom", "Generated custom"],
    ["  Brand  ", "analogous", "Brand"],
  ] as const)("%j on %s is named %j", (typed, harmony, name) => {
    expect(paletteNameForSave(typed, harmony)).toBe(name);
  });
});

import { gradientToCss } from "@/palettes/exportFormats";
import { setRandomSource } from "@/color/random";
import { gradientPresets, presetPatch, presetStopId, presetStops, presetThumbnail } from "./gradientPresets";

const preset = (name: string) => gradientPresets.find((p) => p.name === name)!;

afterEach(() => setRandomSource(null));

describe("presetStops", () => {
  it.each([
    ["Sunset", [0, 100]],
    ["Aurora", [0, 50, 100]],
    ["Royal", [0, 33, 67, 100]],
  ])("spreads the colors of %s evenly, rounded", (name, positions) => {
    const stops = presetStops(preset(name));
    expect(stops.map((s) => s.position)).toEqual(positions);
    expect(stops.map((s) => s.hex)).toEqual(preset(name).stops);
  });

  it("gives every stop a new id without a clock part", () => {
    const ids = presetStops(preset("Royal")).map((s) => s.id);
    for (const id of ids) expect(id).toMatch(/^stop_[0-9a-z]{7}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("pads the digits of a short random fraction", () => {
    setRandomSource(() => 0.5);
    expect(presetStopId()).toBe("stop_i000000");
  });
});

describe("presetPatch", () => {
  it.each([
    ["Royal", "conic-gradient(from 0deg, #7c3aed 0%, #ec4899 33%, #f59e0b 67%, #7c3aed 100%)"],
    ["Cherry", "radial-gradient(circle, #eb3349 0%, #f45c43 100%)"],
    ["Ocean", "linear-gradient(180deg, #2193b0 0%, #6dd5ed 100%)"],
  ])("%s gives %s", (name, css) => {
    expect(gradientToCss(presetPatch(preset(name)))).toBe(css);
  });
});

describe("presetThumbnail", () => {
  it("paints unrounded positions", () => {
    expect(presetThumbnail(preset("Royal")).stops.map((s) => s.position)).toEqual([
      0,
      (1 / 3) * 100,
      (2 / 3) * 100,
      100,
    ]);
  });
});

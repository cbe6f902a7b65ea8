import { hexToRgb, rgbToHsl } from "./convert";
import { setRandomSource } from "./random";
import { randomHex } from "./randomHex";

function useDraws(...draws: number[]) {
  const queue = [...draws];
  setRandomSource(() => {
    const next = queue.shift();
    if (next === undefined) throw new Error("more draws than expected");
    return next;
  });
  return queue;
}

afterEach(() => setRandomSource(null));

describe("randomHex", () => {
  it.each<[string, number[], [[number, number], [number, number]] | [], string]>([
    // hsl(0, 40, 35) with the default bands
    ["lowest draws", [0, 0, 0], [], "#7d3636"],
    // hue 359 (the floor never reaches 360), s and l just below 90 and 70
    ["highest draws", [0.9999999, 0.9999999, 0.9999999], [], "#f76e70"],
    // hsl(180, 72.5, 52.5), fractions kept
    ["middle of chosen bands", [0.5, 0.5, 0.5], [[55, 90], [40, 65]], "#2edede"],
  ])("%s", (_, draws, bands, hex) => {
    const left = useDraws(...draws);
    expect(randomHex(...bands)).toBe(hex);
    expect(left).toEqual([]);
  });

  it("stays within its bands with the platform's generator", () => {
    for (let i = 0; i < 2000; i++) {
      const hex = randomHex([55, 90], [40, 65]);
      expect(hex).toMatch(/^#[0-9a-f]{6}$/);
      const { s, l } = rgbToHsl(hexToRgb(hex)!);
      // one unit of slack: channels are rounded before the read-back
      expect(s).toBeGreaterThanOrEqual(54);
      expect(s).toBeLessThanOrEqual(91);
      expect(l).toBeGreaterThanOrEqual(39);
      expect(l).toBeLessThanOrEqual(66);
    }
  });
});

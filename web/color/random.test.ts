import { now, random, setClock, setRandomSource } from "./random";

afterEach(() => {
  setRandomSource(null);
  setClock(null);
});

describe("random seam", () => {
  it("routes draws and the clock through replacements", () => {
    setRandomSource(() => 0.25);
    setClock(() => 42);
    expect([random(), random(), now()]).toEqual([0.25, 0.25, 42]);
  });

  it("restores the platform's generator and clock on null", () => {
    setRandomSource(() => 7);
    setClock(() => 0);
    setRandomSource(null);
    setClock(null);
    const draws = Array.from({ length: 50 }, random);
    expect(draws.every((d) => d >= 0 && d < 1)).toBe(true);
    expect(new Set(draws).size).toBeGreaterThan(1);
    expect(Math.abs(now() - Date.now())).toBeLessThan(1000);
  });
});

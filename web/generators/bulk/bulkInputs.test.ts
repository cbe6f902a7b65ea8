import { addStop, paletteChunks, removeStop } from "./bulkInputs";

describe("paletteChunks", () => {
  const colors = (n: number) => Array.from({ length: n }, (_, i) => `#0000${i.toString(16).padStart(2, "0")}`);

  it("cuts the colors into palettes of 20 in order, the last one partial", () => {
    const chunks = paletteChunks(colors(50), "spectrum");
    expect(chunks.map((c) => [c.name, c.type, c.colors.length])).toEqual([
      ["Bulk spectrum 1/3", "custom", 20],
      ["Bulk spectrum 2/3", "custom", 20],
      ["Bulk spectrum 3/3", "custom", 10],
    ]);
    expect(chunks[1]!.colors[0]).toEqual({ hex: "#000014" });
    expect(chunks.flatMap((c) => c.colors.map((e) => e.hex))).toEqual(colors(50));
  });

  it.each([
    [20, 1],
    [21, 2],
    [10_000, 500],
  ])("%d colors make %d palettes", (n, p) => {
    expect(paletteChunks(colors(n), "named")).toHaveLength(p);
  });
});

describe("gradient stop edits", () => {
  it("never go below 2 or above 6 stops", () => {
    expect(removeStop(["#000000", "#ffffff"], 0)).toEqual(["#000000", "#ffffff"]);
    expect(removeStop(["#000000", "#808080", "#ffffff"], 1)).toEqual(["#000000", "#ffffff"]);
    const six = Array(6).fill("#000000");
    expect(addStop(six, "#ffffff")).toEqual(six);
    expect(addStop(six.slice(1), "#ffffff")).toEqual([...six.slice(1), "#ffffff"]);
  });
});

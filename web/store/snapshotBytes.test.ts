import { snapshotByteLength, snapshotBytes } from "./snapshotBytes";

const utf8 = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));
const palette = (i: number, name = `Palette ${i}`) => ({
  id: `pal-${i}`,
  name,
  colors: [{ id: `tok-${i}`, hex: "#aabbcc", locked: i % 2 === 0 }],
  projectId: null,
  favorite: false,
});

describe("snapshotBytes", () => {
  const sparse: unknown[] = [1];
  sparse[3] = palette(3);
  it.each([
    ["an empty snapshot", {}],
    ["every part of a workspace", { palettes: [palette(1), palette(2)], gradients: [], settings: { autoLock: 5 }, theme: "dark", activeProjectId: null }],
    ["keys whose value JSON leaves out", { palettes: [], activeProjectId: undefined, f: () => 1, theme: "light" }],
    ["items JSON writes as null", { history: [undefined, null, () => 1, 4, "x", sparse] }],
    ["a hole in a list", { palettes: sparse }],
    ["names beyond ASCII, escapes and a lone surrogate", { palettes: [palette(1, "Café 🎨 \u2028 \"q\" \\ \ud800 end"), palette(2, "\u0000\u001f")] }],
    ["a key that needs quoting", { 'odd "key"': [palette(1)] }],
  ])("matches the UTF-8 of JSON.stringify: %s", (_, snapshot) => {
    expect(snapshotBytes(snapshot)).toEqual(utf8(snapshot));
  });

  it("gives the length of those bytes without putting them together", () => {
    for (const snapshot of [{}, { palettes: [palette(1, "Café 🎨"), undefined], theme: "dark", gone: undefined }]) {
      expect(snapshotByteLength(snapshot)).toBe(utf8(snapshot).length);
    }
  });

  it("encodes only the records that changed since the last snapshot, and stays exact", () => {
    const palettes = Array.from({ length: 1000 }, (_, i) => palette(i));
    snapshotBytes({ palettes, theme: "dark" });
    const encode = vi.spyOn(TextEncoder.prototype, "encode");
    try {
      const edited = palettes.map((p, i) => (i === 500 ? { ...p, name: "Edited" } : p));
      const next = { palettes: [palette(1000), ...edited], theme: "dark" };
      expect(snapshotBytes(next)).toEqual(utf8(next));
      // The key and the theme, the edited and the new palette; none of the others.
      expect(encode.mock.calls.length).toBeLessThan(10);
    } finally {
      encode.mockRestore();
    }
  });
});

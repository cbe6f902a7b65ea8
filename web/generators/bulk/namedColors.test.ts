import { colorsNamed } from "culori";
import tailwindColors from "tailwindcss3/colors";
import { namedColorShades, namedColorTable } from "./namedColors";

const families = [
  "Slate", "Gray", "Red", "Orange", "Amber", "Yellow", "Lime", "Green",
  "Teal", "Cyan", "Blue", "Indigo", "Violet", "Purple", "Pink", "Rose",
];

describe("namedColorTable", () => {
  it("holds 307 lower-case hex rows under distinct names", () => {
    expect(namedColorTable).toHaveLength(307);
    for (const row of namedColorTable) expect(row.hex).toMatch(/^#[0-9a-f]{6}$/);
    expect(new Set(namedColorTable.map((r) => r.name)).size).toBe(307);
  });

  it("starts with the Tailwind CSS 3 palette, family by family and shade by shade", () => {
    const expected = families.flatMap((family) =>
      namedColorShades.map((shade) => {
        const scale = tailwindColors[family.toLowerCase() as keyof typeof tailwindColors] as Record<number, string>;
        return { name: `${family} ${shade}`, hex: scale[shade] };
      }),
    );
    expect(namedColorTable.slice(0, 176)).toEqual(expected);
    const byName = (name: string) => namedColorTable.find((r) => r.name === name)?.hex;
    expect([byName("Slate 50"), byName("Indigo 500"), byName("Rose 950")]).toEqual(["#f8fafc", "#6366f1", "#4c0519"]);
  });

  it("goes on with the named colors, whose CSS namesakes have the same values", () => {
    const named = namedColorTable.slice(176);
    expect([named[0]!.name, named.at(-1)!.name]).toEqual(["White", "Medium Sea Green 2"]);
    // "Teal CSS" and "Deep Pink 2" are the CSS teal and deeppink.
    const cssKey = (name: string) => name.toLowerCase().replace(/ (css|2)$/, "").replaceAll(" ", "");
    const checked = named.filter((row) => Object.hasOwn(colorsNamed, cssKey(row.name)));
    for (const row of checked) {
      const value = colorsNamed[cssKey(row.name) as keyof typeof colorsNamed];
      expect([row.name, row.hex]).toEqual([row.name, `#${value.toString(16).padStart(6, "0")}`]);
    }
    expect(checked.length).toBeGreaterThan(120);
  });

  it("repeats exactly three values, under a second name", () => {
    const hexOf = (name: string) => namedColorTable.find((r) => r.name === name)!.hex;
    for (const name of ["Deep Pink", "Lavender", "Medium Sea Green"]) expect(hexOf(`${name} 2`)).toBe(hexOf(name));
    expect(new Set(namedColorTable.map((r) => r.hex)).size).toBe(304);
  });
});

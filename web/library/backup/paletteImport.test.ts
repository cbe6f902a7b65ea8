import { makePalette } from "@/palettes/testing";
import { paletteToJson } from "@/palettes/exportFormats";
import { INVALID_PALETTE_JSON, readPaletteImport } from "./paletteImport";

describe("readPaletteImport", () => {
  it("reads the palette JSON that the exports write back to name, type and named colors", () => {
    const exported = JSON.parse(
      paletteToJson(makePalette("Ocean Breeze", [["#0077be", "Deep"], "#00a8e8"], "triadic")),
    );
    expect(readPaletteImport(exported)).toEqual({
      name: "Ocean Breeze",
      type: "triadic",
      colors: [
        { hex: "#0077be", name: "Deep" },
        { hex: "#00a8e8", name: "Color" },
      ],
    });
  });

  it.each<[string, unknown, unknown]>([
    ["only colors", { colors: [{ hex: "#ABC" }] }, { type: "custom", colors: [{ hex: "#ABC" }] }],
    ["a null type and an empty name", { name: "", type: null, colors: [] }, { type: "custom", colors: [] }],
    ["any type text", { type: "made-up", colors: [] }, { type: "made-up", colors: [] }],
    ["a color name that is no text", { colors: [{ hex: "#fff", name: 4 }] }, { type: "custom", colors: [{ hex: "#fff" }] }],
  ])("reads a file with %s", (_case, value, data) => {
    expect(readPaletteImport(value)).toEqual(data);
  });

  it.each([null, false, 0, ""])("answers null for a file holding %j", (value) => {
    expect(readPaletteImport(value)).toBeNull();
  });

  it.each<[string, unknown, string]>([
    ["a JSON list", [{ hex: "#fff" }], INVALID_PALETTE_JSON],
    ["an object without colors", { name: "x" }, INVALID_PALETTE_JSON],
    ["colors that are no list", { colors: "#fff" }, INVALID_PALETTE_JSON],
    ["true", true, INVALID_PALETTE_JSON],
    ["a color without hex text", { colors: [{ hex: "#fff" }, { hex: 255 }] }, "Color 2 has no hex text"],
    ["a color that is text", { colors: ["#fff"] }, "Color 1 has no hex text"],
    ["a numeric name", { name: 42, colors: [] }, "Palette name must be text"],
    ["a type that is an object", { type: {}, colors: [] }, "Palette type must be text"],
  ])("refuses %s", (_case, value, message) => {
    expect(() => readPaletteImport(value)).toThrow(message);
  });
});

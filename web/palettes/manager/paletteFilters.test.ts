import type { Palette } from "@/store/types";
import { makePalette } from "../testing";
import { capitalise, filterPalettes, initialFilters, paletteTypeLabel } from "./paletteFilters";

function palette(name: string, type: string, favorite = false): Palette {
  return { ...makePalette(name, [], type), id: name, favorite };
}

const workspace = [
  palette("Sunset", "triadic", true),
  palette("SUNRISE", "triadic"),
  palette("Sunburst", "analogous", true),
  palette("Ocean", "triadic", true),
  palette("Forest", "custom"),
];

describe("filterPalettes", () => {
  it.each([
    ["nothing set", {}, ["Sunset", "SUNRISE", "Sunburst", "Ocean", "Forest"]],
    ["search ignores case both ways", { searchText: "sun" }, ["Sunset", "SUNRISE", "Sunburst"]],
    ["search in the middle of a name", { searchText: "RIS" }, ["SUNRISE"]],
    ["type", { typeFilter: "triadic" }, ["Sunset", "SUNRISE", "Ocean"]],
    ["favourites", { favoritesOnly: true }, ["Sunset", "Sunburst", "Ocean"]],
    [
      "all three at once",
      { searchText: "sun", typeFilter: "triadic", favoritesOnly: true },
      ["Sunset"],
    ],
    ["a search that matches nothing", { searchText: "zzz" }, []],
    ["a blank is a character like any other", { searchText: " " }, []],
  ] as const)("%s", (_case, patch, names) => {
    const shown = filterPalettes(workspace, { ...initialFilters, ...patch });
    expect(shown.map((p) => p.name)).toEqual(names);
  });

  it("finds a renamed palette by its new name only, after a search by the old one", () => {
    const before = palette("Sunset", "triadic");
    expect(filterPalettes([before], { ...initialFilters, searchText: "sun" })).toEqual([before]);
    const renamed = { ...before, name: "Dusk" };
    expect(filterPalettes([renamed], { ...initialFilters, searchText: "sun" })).toEqual([]);
    expect(filterPalettes([renamed], { ...initialFilters, searchText: "DUSK" })).toEqual([renamed]);
  });
});

describe("type labels", () => {
  it.each([
    ["split-complementary", "Split Complementary", "Split-complementary"],
    ["analogous", "Analogous", "Analogous"],
    ["custom", "Custom", "Custom"],
    // An imported palette may bring any type text.
    ["pastel", "Pastel", "Pastel"],
    ["", "", ""],
  ])("%j: dialog %j, card %j", (type, label, card) => {
    expect(paletteTypeLabel(type)).toBe(label);
    expect(capitalise(type)).toBe(card);
  });
});

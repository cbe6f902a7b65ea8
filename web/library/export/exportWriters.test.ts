import {
  brandKitToCssVariables,
  brandKitToMarkdown,
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "@/palettes/exportFormats";
import * as saver from "@/palettes/fileSaver";
import { customProperties } from "@/palettes/cssReader";
import { makeBrandKit, makePalette } from "@/palettes/testing";
import type { Gradient } from "@/store/types";
import {
  NO_PREVIEW,
  allPalettesCss,
  bulkJsonMessage,
  chooseTarget,
  cssIdentifier,
  exportAllPalettesAsJson,
  exportWriter,
  gradientJson,
  previewText,
  type ExportFormatKey,
  type ExportTarget,
} from "./exportWriters";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveJsonExport: vi.fn(async (name: string) => `/out/${name}`),
  saveTextExport: vi.fn(async (name: string) => `/out/${name}`),
  saveSvgExport: vi.fn(async (name: string) => `/out/${name}`),
  savePngCard: vi.fn(async (_svg: string, name: string) => `/out/${name}`),
}));

const savers = vi.mocked(saver);
afterEach(() => vi.clearAllMocks());

const palette = makePalette("Ocean  Breeze", [["#0077be", "Deep"], "#00a8e8"], "triadic");
const kit = makeBrandKit({ name: "Acme  Brand Kit" });
const gradient: Gradient = {
  id: "grad_1",
  name: "Sunset Glow",
  type: "linear",
  angle: 90,
  stops: [
    { id: "s2", hex: "#FF0000", position: 100 },
    { id: "s1", hex: "#0000ff", position: 0 },
  ],
  createdAt: 5,
};

const asPalette: ExportTarget = { source: "palette", record: palette };
const asKit: ExportTarget = { source: "brandkit", record: kit };
const asGradient: ExportTarget = { source: "gradient", record: gradient };

describe("exportWriter", () => {
  it.each<[string, ExportTarget, ExportFormatKey, string, () => unknown[]]>([
    ["palette css", asPalette, "css", "ocean-breeze.css", () => ["saveTextExport", paletteToCssVariables(palette), "text/css"]],
    ["palette tailwind", asPalette, "tailwind", "tailwind-ocean-breeze.js", () => ["saveTextExport", paletteToTailwindConfig(palette), "text/javascript"]],
    ["palette figma", asPalette, "figma", "figma-ocean-breeze.json", () => ["saveJsonExport", paletteToFigmaTokens(palette)]],
    ["palette svg", asPalette, "svg", "ocean-breeze.svg", () => ["saveSvgExport", paletteToSvgCard(palette)]],
    ["kit json", asKit, "json", "acme-brand-kit.json", () => ["saveJsonExport", JSON.stringify(kit, null, 2)]],
    ["kit css", asKit, "css", "acme-brand-kit.css", () => ["saveTextExport", brandKitToCssVariables(kit), "text/css"]],
    ["kit markdown", asKit, "markdown", "acme-brand-kit.md", () => ["saveTextExport", brandKitToMarkdown(kit), "text/markdown"]],
    ["gradient json", asGradient, "json", "sunset-glow.json", () => ["saveJsonExport", gradientJson(gradient)]],
  ])("writes %s with its saver, its name and the previewed text", async (_case, target, format, fileName, expected) => {
    const [saverName, text, mime] = expected() as [keyof typeof savers, string, string?];
    const writer = exportWriter(target, format)!;
    expect(writer.fileName).toBe(fileName);
    expect(await writer.save()).toBe(`/out/${fileName}`);
    const args = mime === undefined ? [fileName, text] : [fileName, text, mime];
    expect(savers[saverName]).toHaveBeenCalledWith(...args);
    expect(writer.text).toBe(text);
    if (target.source !== "gradient") expect(previewText(target, format)).toBe(text);
  });

  it("writes the palette JSON with the time of the export", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: Date.UTC(2026, 6, 3, 10, 15, 30, 123) });
    try {
      await exportWriter(asPalette, "json")!.save();
      const [name, text] = savers.saveJsonExport.mock.lastCall! as [string, string];
      expect(name).toBe("ocean-breeze.json");
      expect(JSON.parse(text)).toMatchObject({ name: "Ocean  Breeze", type: "triadic", exportedAt: "2026-07-03T10:15:30.123Z" });
    } finally {
      vi.useRealTimers();
    }
  });

  it("rasterises the SVG card at scale 2 for PNG, which has no preview text", async () => {
    const writer = exportWriter(asPalette, "png")!;
    await writer.save();
    expect(savers.savePngCard).toHaveBeenCalledWith(paletteToSvgCard(palette), "ocean-breeze.png", 2);
    expect(writer.text).toBeNull();
    expect(previewText(asPalette, "png")).toBe(NO_PREVIEW);
  });

  it("puts the gradient's fields in their order, then its CSS; previews its CSS file in any format", () => {
    const json = JSON.parse(gradientJson(gradient));
    expect(Object.keys(json)).toEqual(["id", "name", "type", "angle", "stops", "createdAt", "css"]);
    expect(json.css).toBe("linear-gradient(90deg, #0000ff 0%, #FF0000 100%)");
    const css = ":root {\n  --gradient: linear-gradient(90deg, #0000ff 0%, #FF0000 100%);\n}";
    expect(previewText(asGradient, "json")).toBe(css);
    expect(previewText(asGradient, "png")).toBe(css);
  });

  it.each<[ExportTarget, ExportFormatKey]>([
    [asGradient, "css"],
    [asKit, "png"],
    [asPalette, "markdown"],
  ])("has no writer for a format the source does not offer", (target, format) => {
    expect(exportWriter(target, format)).toBeNull();
  });

  it("names a record without a name by its kind", () => {
    expect(exportWriter({ source: "brandkit", record: { ...kit, name: " " } }, "markdown")!.fileName).toBe("-.md");
    expect(exportWriter({ source: "brandkit", record: { ...kit, name: "" } }, "markdown")!.fileName).toBe("brand-kit.md");
  });

  it("shows the placeholder with nothing chosen", () => {
    expect(previewText(null, "json")).toBe(NO_PREVIEW);
  });
});

describe("chooseTarget", () => {
  const second = { ...palette, id: "pal_2" };
  const lists = { palette: [palette, second], gradient: [], brandkit: [kit] };

  it.each<[string, string, string | null]>([
    ["palette", "pal_2", "pal_2"],
    ["palette", "pal_gone", "pal_test"],
    ["palette", "", "pal_test"],
    ["brandkit", "pal_2", "kit_test"],
    ["gradient", "", null],
  ])("in %s with id %j acts on %j", (source, id, expected) => {
    const target = chooseTarget(lists, source as "palette", id);
    expect(target?.record.id ?? null).toBe(expected);
  });
});

describe("all palettes", () => {
  it("as CSS: one block per palette in list order, named after it, an empty line between", () => {
    const css = allPalettesCss([makePalette("Sea", ["#112233"]), makePalette("Sky Blue", ["#445566", "#778899"])]);
    expect(css).toBe(
      [
        ":root {",
        "  --sea-1: #112233; /* rgb(17 34 51) */",
        "}",
        "",
        ":root {",
        "  --sky-blue-1: #445566; /* rgb(68 85 102) */",
        "  --sky-blue-2: #778899; /* rgb(119 136 153) */",
        "}",
      ].join("\n"),
    );
  });

  it.each<[string, string]>([
    ["sea", "sea"],
    ["été-2026_x", "été-2026_x"],
    ["a&b--pro-", "a\\&b--pro-"],
    ["brand-(v2.0)", "brand-\\(v2\\.0\\)"],
    ["100%;}{", "100\\%\\;\\}\\{"],
    ["tab\u0001del\u007f", "tab\\1 del\\7f "],
  ])("writes the name %j as the identifier %j", (name, identifier) => {
    expect(cssIdentifier(name)).toBe(identifier);
  });

  it("as CSS: hostile names give valid CSS with every palette's variables, all distinct", () => {
    const names = ["A&B <Pro>", "Brand (v2.0)", "Sea", "sea", "SEA", "sea-2", "100% {Red}; x", "Back\\slash", "a*b", "Ünïcode ✓", "", "--"];
    const palettes = names.map((name, i) => ({ ...makePalette(name, ["#112233", "#445566"]), id: `pal_${i}` }));
    const css = allPalettesCss(palettes);
    const properties = [...customProperties(css).keys()];
    expect(properties).toHaveLength(names.length * 2);
    expect(new Set(properties).size).toBe(properties.length);
    expect(properties.slice(0, 12)).toEqual([
      "--a&b--pro--1",
      "--a&b--pro--2",
      "--brand-(v2.0)-1",
      "--brand-(v2.0)-2",
      "--sea-1",
      "--sea-2",
      // Same base name as the one before: the first free number ("sea-2" is a palette's own).
      "--sea-3-1",
      "--sea-3-2",
      "--sea-4-1",
      "--sea-4-2",
      "--sea-2-1",
      "--sea-2-2",
    ]);
    expect(css).toContain("  --a\\&b--pro--1: #112233;");
    expect(css).toContain("  --brand-\\(v2\\.0\\)-1: #112233;");
  });

  it("as JSON: one save after another, after waits of 0, 200 and 400 ms", async () => {
    vi.useFakeTimers();
    try {
      const start = Date.now();
      const startedAt: number[] = [];
      // The second dialog is cancelled: only two files are written.
      savers.saveJsonExport.mockImplementation(async (name) => {
        startedAt.push(Date.now() - start);
        return name === "b-b.json" ? null : `/home/u/${name}`;
      });
      const run = exportAllPalettesAsJson([makePalette("A", []), makePalette("B b", []), makePalette("C", [])]);
      await vi.advanceTimersByTimeAsync(599);
      expect(startedAt).toEqual([0, 200]);
      await vi.advanceTimersByTimeAsync(1);
      expect(await run).toEqual({ written: 2, skipped: 1 });
      expect(startedAt).toEqual([0, 200, 600]);
      expect(savers.saveJsonExport.mock.calls.map(([name]) => name)).toEqual(["a.json", "b-b.json", "c.json"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("as JSON: goes on after a palette whose save fails, and counts written and skipped files", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    savers.saveJsonExport
      .mockRejectedValueOnce(new Error("disk full"))
      .mockResolvedValueOnce("/out/b.json")
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce("d.json");
    vi.useFakeTimers();
    try {
      const run = exportAllPalettesAsJson(["A", "B", "C", "D"].map((name) => makePalette(name, [])));
      await vi.advanceTimersByTimeAsync(1200);
      expect(await run).toEqual({ written: 2, skipped: 2 });
      expect(savers.saveJsonExport).toHaveBeenCalledTimes(4);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<[number, number, string]>([
    [3, 0, "Exported 3 palettes as JSON"],
    [5, 2, "Exported 5 palettes as JSON, 2 skipped"],
    [0, 7, "Exported 0 palettes as JSON, 7 skipped"],
  ])("as JSON: %i written and %i skipped read %j", (written, skipped, text) => {
    expect(bulkJsonMessage({ written, skipped })).toBe(text);
  });
});

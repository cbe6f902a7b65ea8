import { notify } from "@/shell/ui";
import * as saver from "../fileSaver";
import { makePalette } from "../testing";
import { paletteExports, runPaletteExport, type PaletteExportKey } from "./paletteExports";

vi.mock("../fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveJsonExport: vi.fn(),
  saveTextExport: vi.fn(),
  saveSvgExport: vi.fn(),
  savePngCard: vi.fn(),
}));

const savers = vi.mocked(saver);
type SaverName = "saveJsonExport" | "saveTextExport" | "saveSvgExport" | "savePngCard";
const format = (key: PaletteExportKey) => paletteExports.find((f) => f.key === key)!;
const palette = makePalette("Q3 / Brand!", ["#ff0000", ["#00ff00", "Leaf"]], "triadic");

beforeEach(() => {
  vi.resetAllMocks();
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
  for (const save of [savers.saveJsonExport, savers.saveTextExport, savers.saveSvgExport, savers.savePngCard]) {
    save.mockResolvedValue(null);
  }
});

afterEach(() => vi.restoreAllMocks());

describe("runPaletteExport", () => {
  it.each<[PaletteExportKey, SaverName, string]>([
    ["json", "saveJsonExport", "q3-brand.json"],
    ["css", "saveTextExport", "q3-brand.css"],
    ["tailwind", "saveTextExport", "tailwind-q3-brand.js"],
    ["figma", "saveJsonExport", "figma-q3-brand.json"],
    ["svg", "saveSvgExport", "q3-brand.svg"],
    ["png", "savePngCard", "q3-brand.png"],
  ])("%s goes through %s as %s; a cancelled dialog says nothing", async (key, saverName, file) => {
    await runPaletteExport(format(key), palette);
    const calls = savers[saverName].mock.calls as unknown[][];
    expect(calls).toHaveLength(1);
    // The PNG card takes the SVG first and the file name second.
    expect(key === "png" ? calls[0]![1] : calls[0]![0]).toBe(file);
    expect(notify.success).not.toHaveBeenCalled();
    expect(notify.error).not.toHaveBeenCalled();
  });

  it("hands each saver the text of its format with the right MIME type", async () => {
    for (const f of paletteExports) await runPaletteExport(f, palette);
    const [json, figma] = savers.saveJsonExport.mock.calls.map((c) => c[1] as string);
    expect(JSON.parse(json!)).toMatchObject({
      name: "Q3 / Brand!",
      type: "triadic",
      colors: [{ name: "Color", hex: "#ff0000" }, { name: "Leaf", hex: "#00ff00" }],
    });
    expect(JSON.parse(figma!)).toEqual({
      "Q3 / Brand!": {
        "color/Color 1": { value: "#ff0000", type: "color" },
        "color/Leaf": { value: "#00ff00", type: "color" },
      },
    });
    const [css, tailwind] = savers.saveTextExport.mock.calls;
    expect(css![1]).toContain("  --color-1: #ff0000; /* rgb(255 0 0) */");
    expect(css![2]).toBe("text/css");
    expect(tailwind![1]).toContain('"studio-200": "#00ff00"');
    expect(tailwind![2]).toBe("text/javascript");
    const svg = savers.saveSvgExport.mock.calls[0]![1];
    expect(svg).toMatch(/^<svg /);
    expect(savers.savePngCard.mock.calls[0]![0]).toBe(svg);
  });

  it.each([
    ["a written path", "/home/ana/q3-brand.json", "Saved to /home/ana/q3-brand.json"],
    ["a downloaded name", "q3-brand.json", "Downloaded q3-brand.json"],
  ])("answers %s with its notice", async (_case, answer, text) => {
    savers.saveJsonExport.mockResolvedValue(answer);
    await runPaletteExport(format("json"), palette);
    expect(notify.success).toHaveBeenCalledWith(text);
  });

  it.each([
    ["an empty name", "", "palette.json"],
    ["a name of symbols only", "!!!", "palette.json"],
  ])("proposes a fallback file name for %s", async (_case, name, file) => {
    await runPaletteExport(format("json"), { ...palette, name });
    expect(savers.saveJsonExport.mock.calls[0]![0]).toBe(file);
  });

  it.each<[PaletteExportKey, SaverName, string]>([
    ["png", "savePngCard", "PNG export failed"],
    ["svg", "saveSvgExport", "Export failed"],
  ])("shows one error when the %s save fails", async (key, saverName, text) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    savers[saverName].mockRejectedValue(new Error("Canvas not supported"));
    await expect(runPaletteExport(format(key), palette)).resolves.toBeUndefined();
    expect(notify.error).toHaveBeenCalledTimes(1);
    expect(notify.error).toHaveBeenCalledWith(text);
    expect(notify.success).not.toHaveBeenCalled();
    expect(logged).toHaveBeenCalledWith(expect.stringMatching(/^\[Quorvel Save\]/), expect.any(Error));
  });

  it("exports a palette without colors as an empty list", async () => {
    await runPaletteExport(format("json"), { ...palette, colors: [] });
    expect(JSON.parse(savers.saveJsonExport.mock.calls[0]![1] as string).colors).toEqual([]);
  });
});

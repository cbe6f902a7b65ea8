// What the export centre writes: the text, the file name and the saver of
// every source and format, and the two exports of all palettes.
import {
  brandKitToCssVariables,
  brandKitToMarkdown,
  fileBaseName,
  gradientToCss,
  gradientToCssFile,
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToJson,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "@/palettes/exportFormats";
import { saveJsonExport, savePngCard, saveSvgExport, saveTextExport } from "@/palettes/fileSaver";
import type { BrandKit, Gradient, Palette } from "@/store/types";

export type ExportSource = "palette" | "gradient" | "brandkit";
export type ExportFormatKey = "json" | "css" | "tailwind" | "figma" | "svg" | "png" | "markdown";

export type ExportTarget =
  | { source: "palette"; record: Palette }
  | { source: "gradient"; record: Gradient }
  | { source: "brandkit"; record: BrandKit };

export interface ExportWriter {
  fileName: string;
  /** The text that will be written; null for a picture. */
  text: string | null;
  save(): Promise<string | null>;
}

export const NO_PREVIEW = "// Select an item to preview export";

// An empty name would give a hidden file such as ".json".
const FALLBACK_NAMES: Record<ExportSource, string> = {
  palette: "palette",
  gradient: "gradient",
  brandkit: "brand-kit",
};

export function exportBaseName(source: ExportSource, name: string): string {
  const base = fileBaseName(name);
  return base === "" ? FALLBACK_NAMES[source] : base;
}

const textWriter = (fileName: string, text: string, mime: string): ExportWriter => ({
  fileName,
  text,
  save: () => saveTextExport(fileName, text, mime),
});

const jsonWriter = (fileName: string, text: string): ExportWriter => ({
  fileName,
  text,
  save: () => saveJsonExport(fileName, text),
});

/** Every field of the gradient in its order, then its CSS value. */
export function gradientJson(gradient: Gradient): string {
  return JSON.stringify({ ...gradient, css: gradientToCss(gradient) }, null, 2);
}

function paletteWriter(palette: Palette, format: ExportFormatKey, base: string): ExportWriter | null {
  switch (format) {
    case "json":
      return jsonWriter(`${base}.json`, paletteToJson(palette));
    case "css":
      return textWriter(`${base}.css`, paletteToCssVariables(palette, "--color"), "text/css");
    case "tailwind":
      return textWriter(`tailwind-${base}.js`, paletteToTailwindConfig(palette), "text/javascript");
    case "figma":
      return jsonWriter(`figma-${base}.json`, paletteToFigmaTokens(palette));
    case "svg": {
      const svg = paletteToSvgCard(palette);
      const fileName = `${base}.svg`;
      return { fileName, text: svg, save: () => saveSvgExport(fileName, svg) };
    }
    case "png": {
      const svg = paletteToSvgCard(palette);
      const fileName = `${base}.png`;
      return { fileName, text: null, save: () => savePngCard(svg, fileName, 2) };
    }
    default:
      return null;
  }
}

function brandKitWriter(kit: BrandKit, format: ExportFormatKey, base: string): ExportWriter | null {
  switch (format) {
    case "json":
      return jsonWriter(`${base}.json`, JSON.stringify(kit, null, 2));
    case "css":
      return textWriter(`${base}.css`, brandKitToCssVariables(kit), "text/css");
    case "markdown":
      return textWriter(`${base}.md`, brandKitToMarkdown(kit), "text/markdown");
    default:
      return null;
  }
}

/** The writer of a record in a format, or null when its source does not offer the format. */
export function exportWriter(target: ExportTarget, format: ExportFormatKey): ExportWriter | null {
  const base = exportBaseName(target.source, target.record.name);
  if (target.source === "palette") return paletteWriter(target.record, format, base);
  if (target.source === "brandkit") return brandKitWriter(target.record, format, base);
  return format === "json" ? jsonWriter(`${base}.json`, gradientJson(target.record)) : null;
}

/** The preview text; a gradient always shows its CSS, whatever the format. */
export function previewText(target: ExportTarget | null, format: ExportFormatKey): string {
  if (target === null) return NO_PREVIEW;
  if (target.source === "gradient") return gradientToCssFile(target.record);
  return exportWriter(target, format)?.text ?? NO_PREVIEW;
}

/** One ":root" block per palette, named after it, in list order. */
export function allPalettesCss(palettes: readonly Palette[]): string {
  return palettes
    .map((p) => paletteToCssVariables(p, `--${exportBaseName("palette", p.name)}`))
    .join("\n\n");
}

export const BULK_JSON_STEP_MS = 200;

const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Saves every palette as its own JSON file, one after the other, waiting
 * 0, 200, 400 … ms before each; answers how many files were written (a
 * cancelled dialog or a failed save does not count).
 */
export async function exportAllPalettesAsJson(palettes: readonly Palette[]): Promise<number> {
  let written = 0;
  for (const [index, palette] of palettes.entries()) {
    await sleep(BULK_JSON_STEP_MS * index);
    try {
      const answer = await saveJsonExport(`${exportBaseName("palette", palette.name)}.json`, paletteToJson(palette));
      if (answer) written++;
    } catch (error) {
      // One palette that fails does not stop the others.
      console.error("[Quorvel Export] Palette JSON export failed:", error);
    }
  }
  return written;
}

export interface ExportLists {
  palette: readonly Palette[];
  gradient: readonly Gradient[];
  brandkit: readonly BrandKit[];
}

/** The chosen record, or the source's first one when the id is gone; null for an empty list. */
export function chooseTarget(lists: ExportLists, source: ExportSource, id: string): ExportTarget | null {
  const pick = <T extends { id: string }>(list: readonly T[]): T | null =>
    list.find((r) => r.id === id) ?? list[0] ?? null;
  switch (source) {
    case "palette": {
      const record = pick(lists.palette);
      return record && { source, record };
    }
    case "gradient": {
      const record = pick(lists.gradient);
      return record && { source, record };
    }
    case "brandkit": {
      const record = pick(lists.brandkit);
      return record && { source, record };
    }
  }
}

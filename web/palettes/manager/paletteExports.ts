import type { Palette } from "@/store/types";
import {
  paletteFileSlug,
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToJson,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "../exportFormats";
import { saveJsonExport, savePngCard, saveSvgExport, saveTextExport } from "../fileSaver";
import { saveWithNotice } from "../saveNotice";

export type PaletteExportKey = "json" | "css" | "tailwind" | "figma" | "svg" | "png";

export interface PaletteExport {
  key: PaletteExportKey;
  label: string;
  fileName: (slug: string) => string;
  save: (fileName: string, palette: Palette) => Promise<string | null>;
  failureText: string;
}

export const paletteExports: readonly PaletteExport[] = [
  {
    key: "json",
    label: "JSON",
    fileName: (slug) => `${slug}.json`,
    save: (name, p) => saveJsonExport(name, paletteToJson(p)),
    failureText: "Export failed",
  },
  {
    key: "css",
    label: "CSS Vars",
    fileName: (slug) => `${slug}.css`,
    save: (name, p) => saveTextExport(name, paletteToCssVariables(p), "text/css"),
    failureText: "Export failed",
  },
  {
    key: "tailwind",
    label: "Tailwind",
    fileName: (slug) => `tailwind-${slug}.js`,
    save: (name, p) => saveTextExport(name, paletteToTailwindConfig(p), "text/javascript"),
    failureText: "Export failed",
  },
  {
    key: "figma",
    label: "Figma Tokens",
    fileName: (slug) => `figma-${slug}.json`,
    save: (name, p) => saveJsonExport(name, paletteToFigmaTokens(p)),
    failureText: "Export failed",
  },
  {
    key: "svg",
    label: "SVG Card",
    fileName: (slug) => `${slug}.svg`,
    save: (name, p) => saveSvgExport(name, paletteToSvgCard(p)),
    failureText: "Export failed",
  },
  {
    key: "png",
    label: "PNG Card",
    fileName: (slug) => `${slug}.png`,
    save: (name, p) => savePngCard(paletteToSvgCard(p), name),
    failureText: "PNG export failed",
  },
];

/** Saves one export of the palette as it is now and tells the user how it went. */
export async function runPaletteExport(format: PaletteExport, palette: Palette): Promise<void> {
  const fileName = format.fileName(paletteFileSlug(palette.name));
  await saveWithNotice(() => format.save(fileName, palette), format.failureText);
}

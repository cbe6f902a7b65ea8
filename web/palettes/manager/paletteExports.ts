import type { Palette } from "@/store/types";
import { notify } from "@/shell/ui";
import {
  paletteFileSlug,
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToJson,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "../exportFormats";
import { savedMessage, saveJsonExport, savePngCard, saveSvgExport, saveTextExport } from "../fileSaver";

export type PaletteExportKey = "json" | "css" | "tailwind" | "figma" | "svg" | "png";

export interface PaletteExport {
  key: PaletteExportKey;
  label: string;
  fileName: (slug: string) => string;
  save: (fileName: string, palette: Palette) => Promise<string | null>;
  /** Shown when the user cancelled the native save dialog. */
  cancelledText: string;
  failureText: string;
}

export const paletteExports: readonly PaletteExport[] = [
  {
    key: "json",
    label: "JSON",
    fileName: (slug) => `${slug}.json`,
    save: (name, p) => saveJsonExport(name, paletteToJson(p)),
    cancelledText: "JSON exported",
    failureText: "Export failed",
  },
  {
    key: "css",
    label: "CSS Vars",
    fileName: (slug) => `${slug}.css`,
    save: (name, p) => saveTextExport(name, paletteToCssVariables(p), "text/css"),
    cancelledText: "CSS variables exported",
    failureText: "Export failed",
  },
  {
    key: "tailwind",
    label: "Tailwind",
    fileName: (slug) => `tailwind-${slug}.js`,
    save: (name, p) => saveTextExport(name, paletteToTailwindConfig(p), "text/javascript"),
    cancelledText: "Tailwind config exported",
    failureText: "Export failed",
  },
  {
    key: "figma",
    label: "Figma Tokens",
    fileName: (slug) => `figma-${slug}.json`,
    save: (name, p) => saveJsonExport(name, paletteToFigmaTokens(p)),
    cancelledText: "Figma tokens exported",
    failureText: "Export failed",
  },
  {
    key: "svg",
    label: "SVG Card",
    fileName: (slug) => `${slug}.svg`,
    save: (name, p) => saveSvgExport(name, paletteToSvgCard(p)),
    cancelledText: "SVG exported",
    failureText: "Export failed",
  },
  {
    key: "png",
    label: "PNG Card",
    fileName: (slug) => `${slug}.png`,
    save: (name, p) => savePngCard(paletteToSvgCard(p), name),
    cancelledText: "PNG exported",
    failureText: "PNG export failed",
  },
];

/** Saves one export of the palette as it is now and tells the user how it went. */
export async function runPaletteExport(format: PaletteExport, palette: Palette): Promise<void> {
  const fileName = format.fileName(paletteFileSlug(palette.name));
  try {
    const answer = await format.save(fileName, palette);
    notify.success(answer === null ? format.cancelledText : savedMessage(answer));
  } catch (error) {
    console.error("[Quorvel Save] Palette export failed:", error);
    notify.error(format.failureText);
  }
}

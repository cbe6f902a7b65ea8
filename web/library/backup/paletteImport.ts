// Reading a palette file: any JSON object with a list of colors, including the
// palette JSON that the exports write.
import type { PaletteImportColor, PaletteImportData } from "@/store/types";

export const INVALID_PALETTE_JSON = "Invalid palette JSON — expected { colors: [...] }";

/** A file that is not palette JSON; shown as it is, without the import prefix. */
export class InvalidPaletteFileError extends Error {
  constructor() {
    super(INVALID_PALETTE_JSON);
    this.name = "InvalidPaletteFileError";
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// Only text reaches the store: a number or an object as a name would break
// every screen that shows or searches palettes.
function optionalText(value: unknown, what: string): string | undefined {
  if (value === undefined || value === null || value === "") return undefined;
  if (typeof value !== "string") throw new Error(`Palette ${what} must be text`);
  return value;
}

/**
 * The import data of a parsed file, or null for a file that holds nothing
 * (null, false, 0, ""). Throws `InvalidPaletteFileError` for other values
 * without a colors list, and an error naming the first color without hex text.
 */
export function readPaletteImport(value: unknown): PaletteImportData | null {
  if (!value) return null;
  if (!isRecord(value) || !Array.isArray(value.colors)) throw new InvalidPaletteFileError();
  const colors = value.colors.map((color: unknown, index): PaletteImportColor => {
    if (!isRecord(color) || typeof color.hex !== "string") {
      throw new Error(`Color ${index + 1} has no hex text`);
    }
    // Other fields of a color (rgb, hsl … of the export) are not kept.
    return typeof color.name === "string" ? { hex: color.hex, name: color.name } : { hex: color.hex };
  });
  const name = optionalText(value.name, "name");
  const type = optionalText(value.type, "type");
  return {
    ...(name === undefined ? {} : { name }),
    type: type ?? "custom",
    colors,
  };
}

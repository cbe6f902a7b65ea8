// Stored colors are kept as written (imports and backups are not checked), so
// a swatch can hold text that is no color; it is drawn striped and says so
// instead of showing as an empty tile.
import { hexToRgb } from "@/color";

export const isColorText = (hex: string): boolean => hexToRgb(hex) !== null;

/** Red stripes over the tile's own background. */
export const INVALID_SWATCH_CLASS =
  "bg-[repeating-linear-gradient(-45deg,rgb(239_68_68/0.45)_0_4px,transparent_4px_9px)]";

export const notAColorText = (hex: string): string => `Not a color: ${hex}`;

/** The stored texts of a palette that are no colors, in list order. */
export function invalidColorTexts(colors: readonly { hex: string }[]): string[] {
  return colors.filter((c) => !isColorText(c.hex)).map((c) => c.hex);
}

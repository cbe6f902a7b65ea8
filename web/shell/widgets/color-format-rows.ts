import {
  cssVarName,
  formatCmyk,
  formatHsl,
  formatHsv,
  formatRgb,
  hexToRgb,
  rgbToCmyk,
  rgbToHsl,
  rgbToHsv,
  tailwindColorName,
  type Rgb,
} from "@/color";

export type ColorFormatKey = "hex" | "rgb" | "hsl" | "hsv" | "cmyk" | "css" | "tailwind";

export interface ColorFormatRow {
  key: ColorFormatKey;
  label: string;
  value: (hex: string) => string;
}

const NO_VALUE = "—";

function fromChannels(format: (rgb: Rgb) => string): (hex: string) => string {
  return (hex) => {
    const rgb = hexToRgb(hex);
    return rgb ? format(rgb) : NO_VALUE;
  };
}

/** One color in every notation, in display order. */
export const colorFormatRows: readonly ColorFormatRow[] = [
  { key: "hex", label: "HEX", value: (hex) => hex.toUpperCase() },
  { key: "rgb", label: "RGB", value: fromChannels(formatRgb) },
  { key: "hsl", label: "HSL", value: fromChannels((rgb) => formatHsl(rgbToHsl(rgb))) },
  { key: "hsv", label: "HSV", value: fromChannels((rgb) => formatHsv(rgbToHsv(rgb))) },
  { key: "cmyk", label: "CMYK", value: fromChannels((rgb) => formatCmyk(rgbToCmyk(rgb))) },
  { key: "css", label: "CSS Var", value: (hex) => cssVarName(hex, "--color") },
  { key: "tailwind", label: "Tailwind", value: (hex) => tailwindColorName(hex, 500) },
];

export type CopyFormatKey = "hex" | "rgb" | "hsl" | "hsv" | "cmyk";

/**
 * What a copy of a color puts on the clipboard in the chosen format. Hex
 * text goes as it stands; a color the other notations cannot read does too,
 * rather than a dash.
 */
export function colorCopyText(hex: string, format: CopyFormatKey): string {
  if (format === "hex") return hex;
  const row = colorFormatRows.find((r) => r.key === format);
  const text = row ? row.value(hex) : NO_VALUE;
  return text === NO_VALUE ? hex : text;
}

/** The label of a copy format: "HEX", "RGB", … */
export const copyFormatLabel = (format: CopyFormatKey): string =>
  colorFormatRows.find((r) => r.key === format)?.label ?? format.toUpperCase();

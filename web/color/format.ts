import { hexToRgb, rgbToHsl, type Cmyk, type Hsl, type Hsv, type Rgb } from "./convert";

// Moves the decimal point through the number's shortest decimal text, so that
// ties are judged on the digits the caller wrote: 0.145 is a tie here,
// although 0.145 * 100 gives 14.499999999999998.
function shiftDecimal(x: number, places: number): number {
  const [mantissa, exponent = "0"] = String(x).split("e");
  return Number(`${mantissa}e${Number(exponent) + places}`);
}

/** Two decimal places, exact ties going up (0.125 gives 0.13). */
function roundAlpha(alpha: number): number {
  return shiftDecimal(Math.round(shiftDecimal(alpha, 2)), -2);
}

const hasAlpha = (alpha: number | undefined): alpha is number =>
  alpha !== undefined && alpha < 1;

export function formatRgb({ r, g, b }: Rgb, alpha?: number): string {
  return hasAlpha(alpha)
    ? `rgba(${r}, ${g}, ${b}, ${roundAlpha(alpha)})`
    : `rgb(${r}, ${g}, ${b})`;
}

export function formatHsl({ h, s, l }: Hsl, alpha?: number): string {
  return hasAlpha(alpha)
    ? `hsla(${h}, ${s}%, ${l}%, ${roundAlpha(alpha)})`
    : `hsl(${h}, ${s}%, ${l}%)`;
}

export function formatHsv({ h, s, v }: Hsv): string {
  return `hsv(${h}, ${s}%, ${v}%)`;
}

export function formatCmyk({ c, m, y, k }: Cmyk): string {
  return `cmyk(${c}%, ${m}%, ${y}%, ${k}%)`;
}

/** Takes the text as it is: no validation, no expansion of short forms. */
export function cssVarName(hex: string, prefix = "--color"): string {
  return `${prefix}-${hex.replace("#", "").toLowerCase().slice(0, 6)}`;
}

// Lower thresholds: a hue takes the family of the last row it reaches.
const TAILWIND_FAMILIES: readonly (readonly [number, string])[] = [
  [0, "red"],
  [15, "orange"],
  [45, "amber"],
  [60, "yellow"],
  [90, "lime"],
  [120, "green"],
  [160, "emerald"],
  [180, "teal"],
  [195, "cyan"],
  [210, "sky"],
  [230, "blue"],
  [250, "indigo"],
  [275, "violet"],
  [290, "purple"],
  [320, "fuchsia"],
  [340, "pink"],
  [360, "rose"],
];

/** Hue alone decides, so greys come out as red. */
export function tailwindColorName(hex: string, shade = 500): string {
  const rgb = hexToRgb(hex);
  if (!rgb) return `custom-${shade}`;
  const { h } = rgbToHsl(rgb);
  let family = "red";
  for (const [threshold, name] of TAILWIND_FAMILIES) {
    if (threshold > h) break;
    family = name;
  }
  return `${family}-${shade}`;
}

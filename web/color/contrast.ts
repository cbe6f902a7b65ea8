import { hexToRgb, type Rgb } from "./convert";
import { round } from "./math";

export interface ContrastResult {
  ratio: number;
  aa: boolean;
  aaLarge: boolean;
  aaa: boolean;
  aaaLarge: boolean;
  uiComponent: boolean;
  label: "AAA" | "AA" | "AA Large" | "Fail" | "Invalid";
}

function linearChannel(value: number): number {
  const c = value / 255;
  return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

/** WCAG 2.x relative luminance, 0..1. */
export function relativeLuminance({ r, g, b }: Rgb): number {
  return (
    0.2126 * linearChannel(r) +
    0.7152 * linearChannel(g) +
    0.0722 * linearChannel(b)
  );
}

/** Unrounded, 1..21, symmetric in its arguments. */
export function contrastRatio(a: Rgb, b: Rgb): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

const isLight = ({ r, g, b }: Rgb): boolean =>
  (299 * r + 587 * g + 114 * b) / 1000 > 140;

/** Unparsable text counts as light, so swatches fall back to dark text. */
export function isLightHex(hex: string): boolean {
  const rgb = hexToRgb(hex);
  return rgb ? isLight(rgb) : true;
}

export function bestTextOn(background: string): string {
  const rgb = hexToRgb(background);
  if (!rgb) return "#000000";
  return isLight(rgb) ? "#0a0a0a" : "#ffffff";
}

const INVALID: ContrastResult = {
  ratio: 0,
  aa: false,
  aaLarge: false,
  aaa: false,
  aaaLarge: false,
  uiComponent: false,
  label: "Invalid",
};

export function evaluateContrast(
  foreground: string,
  background: string,
): ContrastResult {
  const fg = hexToRgb(foreground);
  const bg = hexToRgb(background);
  if (!fg || !bg) return { ...INVALID };
  // Grades come from the unrounded ratio: 4.4994 shows as 4.5 but fails AA.
  const r = contrastRatio(fg, bg);
  return {
    ratio: round(100 * r) / 100,
    aa: r >= 4.5,
    aaLarge: r >= 3,
    aaa: r >= 7,
    aaaLarge: r >= 4.5,
    uiComponent: r >= 3,
    label: r >= 7 ? "AAA" : r >= 4.5 ? "AA" : r >= 3 ? "AA Large" : "Fail",
  };
}

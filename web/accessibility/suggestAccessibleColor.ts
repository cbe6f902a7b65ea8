import { contrastRatio, hexToRgb, hslToRgb, relativeLuminance, rgbToHex, rgbToHsl } from "@/color";

export type SuggestionDirection = "auto" | "lighten" | "darken";

const MAX_STEPS = 40;
const STEP = 4;
const MIN_LIGHTNESS = 2;
const MAX_LIGHTNESS = 98;

/**
 * A foreground that reaches the target ratio on the background, found by
 * walking its HSL lightness in fixed steps. The walk is bounded, so the
 * answer may fall short of the target (or even below the starting ratio).
 */
export function suggestAccessibleColor(
  foreground: string,
  background: string,
  target: number,
  direction: SuggestionDirection = "auto",
): string {
  const fg = hexToRgb(foreground);
  const bg = hexToRgb(background);
  if (!fg || !bg) return foreground;
  const way =
    direction === "auto" ? (relativeLuminance(bg) < 0.5 ? "lighten" : "darken") : direction;
  const hsl = rgbToHsl(fg);
  const s = Math.min(100, hsl.s);
  let l = hsl.l;
  let candidate = foreground;
  for (let step = 0; step < MAX_STEPS; step++) {
    const rgb = hexToRgb(candidate);
    if (!rgb || contrastRatio(rgb, bg) >= target) break;
    l = way === "lighten" ? Math.min(MAX_LIGHTNESS, l + STEP) : Math.max(MIN_LIGHTNESS, l - STEP);
    candidate = rgbToHex(hslToRgb({ h: hsl.h, s, l }));
  }
  return candidate;
}

import { contrastRatio, hexToRgb, hslToRgb, rgbToHex, rgbToHsl, type Rgb } from "@/color";

export type SuggestionDirection = "auto" | "lighten" | "darken";

const STEP = 4;
const BLACK: Rgb = { r: 0, g: 0, b: 0 };
const WHITE: Rgb = { r: 255, g: 255, b: 255 };

/**
 * Toward whichever end contrasts more with the background: white text beats
 * black only on backgrounds darker than a luminance of about 0.18.
 */
export function autoDirection(background: Rgb): "lighten" | "darken" {
  return contrastRatio(WHITE, background) > contrastRatio(BLACK, background) ? "lighten" : "darken";
}

/**
 * The first foreground on a walk of its HSL lightness, in steps of 4 down to
 * 0 or up to 100, that truly meets the target ratio on the background; the
 * foreground text itself when it already does. Null when the walk ends short
 * of the target, or when either color does not parse. The walk ends at pure
 * black or white, so whenever black or white text would pass, "auto" finds a
 * color that passes.
 */
export function suggestAccessibleColor(
  foreground: string,
  background: string,
  target: number,
  direction: SuggestionDirection = "auto",
): string | null {
  const fg = hexToRgb(foreground);
  const bg = hexToRgb(background);
  if (!fg || !bg) return null;
  if (contrastRatio(fg, bg) >= target) return foreground;
  const way = direction === "auto" ? autoDirection(bg) : direction;
  const { h, s, l: start } = rgbToHsl(fg);
  for (let l = start; ; ) {
    l = way === "lighten" ? Math.min(100, l + STEP) : Math.max(0, l - STEP);
    const candidate = rgbToHex(hslToRgb({ h, s: Math.min(100, s), l }));
    if (contrastRatio(hexToRgb(candidate)!, bg) >= target) return candidate;
    if (l === 0 || l === 100) return null;
  }
}

/** What the user is told when `suggestAccessibleColor` finds nothing. */
export function noSuggestionText(
  foreground: string,
  background: string,
  target: number,
  direction: SuggestionDirection,
): string {
  if (!hexToRgb(foreground) || !hexToRgb(background)) {
    return "Enter a complete foreground and background color first";
  }
  const ratio = `${target}:1`;
  if (direction === "lighten") return `A lighter foreground cannot reach ${ratio} on this background`;
  if (direction === "darken") return `A darker foreground cannot reach ${ratio} on this background`;
  return `No text color can reach ${ratio} on this background`;
}

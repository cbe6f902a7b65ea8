// Rules of the gradient editor's fields, kept apart from the components.
import type { GradientType } from "@/store/types";

/** "Add stop" is offered up to this many stops; the store itself has no limit. */
export const MAX_OFFERED_STOPS = 10;
/** The store never lets a gradient drop below this. */
export const MIN_STOPS = 2;

export const gradientTypeOptions: readonly { value: GradientType; label: string }[] = [
  { value: "linear", label: "Linear" },
  { value: "radial", label: "Radial" },
  { value: "conic", label: "Conic" },
];

export const isGradientType = (value: string): value is GradientType =>
  gradientTypeOptions.some((option) => option.value === value);

/** "linear" shows as "Linear"; stored text of any kind keeps the rest as it is. */
export const typeLabel = (type: string): string => type.charAt(0).toUpperCase() + type.slice(1);

const PARTIAL_HEX = /^#?[0-9a-fA-F]{0,6}$/;

/**
 * Partial hex entry: the text to store for a typed edit, "#" put in front, or
 * null when the edit is to be dropped. Incomplete values are stored as typed.
 */
export function acceptStopHex(text: string): string | null {
  if (!PARTIAL_HEX.test(text)) return null;
  return text.startsWith("#") ? text : `#${text}`;
}

export { colorInputValue } from "@/color";

// Only these functions may appear in a painted gradient: stored text that
// names others (url(), image-set()) or carries escapes, quotes or slashes
// could make the page fetch something, so it is not painted.
const GRADIENT_FUNCTIONS = new Set([
  "linear-gradient",
  "radial-gradient",
  "conic-gradient",
  "repeating-linear-gradient",
  "repeating-radial-gradient",
  "repeating-conic-gradient",
  "rgb",
  "rgba",
  "hsl",
  "hsla",
]);
const PAINTABLE_CHARACTERS = /^[A-Za-z0-9#%.,()\s+-]*$/;

// A CSS hex color has 3, 4, 6 or 8 digits; "#ab" while a stop is being typed has not.
const HEX_COLORS = /#([0-9A-Za-z]*)/g;
const CSS_HEX = /^(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;

/** A stop's own paint: its color when that is valid CSS, else none at all. */
export function stopColorPaint(hex: string): { backgroundColor: string } {
  const digits = hex.startsWith("#") ? hex.slice(1) : null;
  return { backgroundColor: digits !== null && CSS_HEX.test(digits) ? hex : "transparent" };
}

function isValidBackground(css: string): boolean {
  for (const [, digits] of css.matchAll(HEX_COLORS)) if (!CSS_HEX.test(digits!)) return false;
  // The engine's own verdict where there is one, for everything besides hex colors.
  const engine = globalThis.CSS as typeof CSS | undefined;
  return typeof engine?.supports !== "function" || engine.supports("background-image", css);
}

/**
 * The CSS text as a background image, or undefined when it is not a plain
 * gradient or not valid CSS.
 */
export function paintableGradient(css: string): string | undefined {
  if (!PAINTABLE_CHARACTERS.test(css)) return undefined;
  const names = [...css.matchAll(/([A-Za-z-]+)\(/g)].map((match) => match[1]!.toLowerCase());
  if (names.length === 0 || !names.every((name) => GRADIENT_FUNCTIONS.has(name))) return undefined;
  return isValidBackground(css) ? css : undefined;
}

/**
 * Inline style that paints a gradient's CSS, or explicitly nothing: the engine
 * ignores an invalid inline value and would go on painting the previous one.
 */
export function gradientPaint(css: string): { backgroundImage: string } {
  return { backgroundImage: paintableGradient(css) ?? "none" };
}

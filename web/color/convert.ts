import { clamp, round, wrapHue } from "./math";

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

export interface Hsl {
  h: number;
  s: number;
  l: number;
}

export interface Hsv {
  h: number;
  s: number;
  v: number;
}

export interface Cmyk {
  c: number;
  m: number;
  y: number;
  k: number;
}

const HEX_DIGITS = /^[0-9a-fA-F]{6}$/;
const VALID_HEX = /^#?(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;

export function hexToRgb(hex: string | null | undefined): Rgb | null {
  if (!hex) return null;
  let digits = hex.trim();
  if (digits.startsWith("#")) digits = digits.slice(1);
  if (digits.length === 3) {
    digits = [...digits].map((ch) => ch + ch).join("");
  } else if (digits.length === 8) {
    // The alpha pair is dropped unread, so #aabbcczz still parses.
    digits = digits.slice(0, 6);
  }
  if (!HEX_DIGITS.test(digits)) return null;
  return {
    r: parseInt(digits.slice(0, 2), 16),
    g: parseInt(digits.slice(2, 4), 16),
    b: parseInt(digits.slice(4, 6), 16),
  };
}

// Looked up, not printed: a bulk generation makes tens of thousands of these.
const HEX_PAIRS = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, "0"));

function channelHex(value: number): string {
  // NaN would print as "NaN"; a hex text must stay six digits.
  const byte = Number.isNaN(value) ? 0 : clamp(round(value), 0, 255);
  return HEX_PAIRS[byte]!;
}

export function rgbToHex({ r, g, b }: Rgb, includeHash = true): string {
  const digits = channelHex(r) + channelHex(g) + channelHex(b);
  return includeHash ? `#${digits}` : digits;
}

export function isValidHex(hex: string): boolean {
  return VALID_HEX.test(hex.trim());
}

/**
 * The hex value a typed or pasted text stands for, kept as typed apart from
 * the blanks around it and with "#" put in front; null when it is no valid hex.
 */
export function typedHexValue(text: string): string | null {
  const trimmed = text.trim();
  if (!isValidHex(trimmed)) return null;
  return trimmed.startsWith("#") ? trimmed : `#${trimmed}`;
}

/** A native color input only takes #rrggbb: short and alpha forms are widened or cut, anything else shows black. */
export function colorInputValue(hex: string): string {
  const rgb = hexToRgb(hex);
  return rgb ? rgbToHex(rgb) : "#000000";
}

interface HueParts {
  hue: number;
  max: number;
  min: number;
  delta: number;
}

// Shared by HSL and HSV. Where red ties for the maximum the red formula wins;
// the truncated remainder keeps its sign, so negatives get 360 added.
function hueParts({ r, g, b }: Rgb): HueParts {
  const rn = r / 255;
  const gn = g / 255;
  const bn = b / 255;
  const max = Math.max(rn, gn, bn);
  const min = Math.min(rn, gn, bn);
  const delta = max - min;
  let hue = 0;
  if (delta !== 0) {
    if (max === rn) hue = ((gn - bn) / delta) % 6;
    else if (max === gn) hue = (bn - rn) / delta + 2;
    else hue = (rn - gn) / delta + 4;
    hue *= 60;
    if (hue < 0) hue += 360;
  }
  return { hue, max, min, delta };
}

/** Rounded HSL. The hue may round up to 360 and is left there. */
export function rgbToHsl(rgb: Rgb): Hsl {
  const { hue, max, min, delta } = hueParts(rgb);
  const lightness = (max + min) / 2;
  const saturation =
    delta === 0 ? 0 : delta / (1 - Math.abs(2 * lightness - 1));
  return {
    h: round(hue),
    s: round(100 * saturation),
    l: round(100 * lightness),
  };
}

/** Takes any real hue, saturation and lightness, fractions included. */
export function hslToRgb({ h, s, l }: Hsl): Rgb {
  const hue = wrapHue(h);
  const sat = clamp(s / 100, 0, 1);
  const light = clamp(l / 100, 0, 1);
  const c = (1 - Math.abs(2 * light - 1)) * sat;
  const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
  const m = light - c / 2;
  let rgb: [number, number, number];
  if (hue < 60) rgb = [c, x, 0];
  else if (hue < 120) rgb = [x, c, 0];
  else if (hue < 180) rgb = [0, c, x];
  else if (hue < 240) rgb = [0, x, c];
  else if (hue < 300) rgb = [x, 0, c];
  else rgb = [c, 0, x];
  const [r, g, b] = rgb;
  return {
    r: round((r + m) * 255),
    g: round((g + m) * 255),
    b: round((b + m) * 255),
  };
}

export function rgbToHsv(rgb: Rgb): Hsv {
  const { hue, max, delta } = hueParts(rgb);
  const saturation = max === 0 ? 0 : delta / max;
  return { h: round(hue), s: round(100 * saturation), v: round(100 * max) };
}

export function rgbToCmyk({ r, g, b }: Rgb): Cmyk {
  const rn = r / 255;
  const gn = g / 255;
  const bn = b / 255;
  const k = 1 - Math.max(rn, gn, bn);
  if (k === 1) return { c: 0, m: 0, y: 0, k: 100 };
  const ink = (channel: number) => round(((1 - channel - k) / (1 - k)) * 100);
  return { c: ink(rn), m: ink(gn), y: ink(bn), k: round(100 * k) };
}

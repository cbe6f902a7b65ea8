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

const VALID_HEX = /^#?(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;

// Digit values by character code, -1 for anything else.
const DIGIT_VALUES = new Int8Array(128).fill(-1);
for (let i = 0; i < 16; i++) {
  DIGIT_VALUES["0123456789abcdef".charCodeAt(i)] = i;
  DIGIT_VALUES["0123456789ABCDEF".charCodeAt(i)] = i;
}

/** The six hex digits of `text` from `from` on, as one number; -1 if any is none. */
function sixDigits(text: string, from: number): number {
  let value = 0;
  for (let i = from; i < from + 6; i++) {
    const digit = DIGIT_VALUES[text.charCodeAt(i)] ?? -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

export function hexToRgb(hex: string | null | undefined): Rgb | null {
  if (!hex) return null;
  // "#rrggbb", the form every stored and generated color has, is read as it
  // stands: a bulk run reads ten thousand of them.
  let value = hex.length === 7 && hex.charCodeAt(0) === 35 ? sixDigits(hex, 1) : -1;
  if (value < 0) {
    let digits = hex.trim();
    if (digits.startsWith("#")) digits = digits.slice(1);
    if (digits.length === 3) {
      digits = [...digits].map((ch) => ch + ch).join("");
    } else if (digits.length === 8) {
      // The alpha pair is dropped unread, so #aabbcczz still parses.
      digits = digits.slice(0, 6);
    }
    if (digits.length !== 6) return null;
    value = sixDigits(digits, 0);
    if (value < 0) return null;
  }
  return { r: value >> 16, g: (value >> 8) & 255, b: value & 255 };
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

// Of channels in 0..1, max and delta among them. Where red ties for the
// maximum the red formula wins; the truncated remainder keeps its sign, so
// negatives get 360 added.
function hueOf(rn: number, gn: number, bn: number, max: number, delta: number): number {
  if (delta === 0) return 0;
  let hue;
  if (max === rn) hue = ((gn - bn) / delta) % 6;
  else if (max === gn) hue = (bn - rn) / delta + 2;
  else hue = (rn - gn) / delta + 4;
  hue *= 60;
  return hue < 0 ? hue + 360 : hue;
}

/**
 * rgbToHsl of these channels, written into `out`: a loop over many colors
 * makes no objects for it.
 */
export function rgbToHslInto(r: number, g: number, b: number, out: Hsl): Hsl {
  const max = Math.max(r, g, b) / 255;
  const min = Math.min(r, g, b) / 255;
  const delta = max - min;
  const lightness = (max + min) / 2;
  const saturation = delta === 0 ? 0 : delta / (1 - Math.abs(2 * lightness - 1));
  out.h = round(hueOf(r / 255, g / 255, b / 255, max, delta));
  out.s = round(100 * saturation);
  out.l = round(100 * lightness);
  return out;
}

/** Rounded HSL. The hue may round up to 360 and is left there. */
export function rgbToHsl({ r, g, b }: Rgb): Hsl {
  return rgbToHslInto(r, g, b, { h: 0, s: 0, l: 0 });
}

// Written into `out`: the hex path below makes no objects per color.
function hslInto(h: number, s: number, l: number, out: Rgb): Rgb {
  const hue = wrapHue(h);
  const sat = clamp(s / 100, 0, 1);
  const light = clamp(l / 100, 0, 1);
  const c = (1 - Math.abs(2 * light - 1)) * sat;
  const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
  const m = light - c / 2;
  // By 60° sector; the last one also takes a NaN hue.
  let r = c;
  let g = 0;
  let b = x;
  if (hue < 60) {
    g = x;
    b = 0;
  } else if (hue < 120) {
    r = x;
    g = c;
    b = 0;
  } else if (hue < 180) {
    r = 0;
    g = c;
  } else if (hue < 240) {
    r = 0;
    g = x;
    b = c;
  } else if (hue < 300) {
    r = x;
    b = c;
  }
  out.r = round((r + m) * 255);
  out.g = round((g + m) * 255);
  out.b = round((b + m) * 255);
  return out;
}

/** Takes any real hue, saturation and lightness, fractions included. */
export function hslToRgb({ h, s, l }: Hsl): Rgb {
  return hslInto(h, s, l, { r: 0, g: 0, b: 0 });
}

const scratch: Rgb = { r: 0, g: 0, b: 0 };

/** rgbToHex(hslToRgb({ h, s, l })), for the many-color loops. */
export function hslToHex(h: number, s: number, l: number): string {
  const { r, g, b } = hslInto(h, s, l, scratch);
  return `#${channelHex(r)}${channelHex(g)}${channelHex(b)}`;
}

export function rgbToHsv({ r, g, b }: Rgb): Hsv {
  const max = Math.max(r, g, b) / 255;
  const delta = max - Math.min(r, g, b) / 255;
  const saturation = max === 0 ? 0 : delta / max;
  return { h: round(hueOf(r / 255, g / 255, b / 255, max, delta)), s: round(100 * saturation), v: round(100 * max) };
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

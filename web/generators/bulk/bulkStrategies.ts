// Many colors in one call, by strategy. Pure apart from the random draws.
import { hexToRgb, hslToHex, randomHex, rgbToHex, rgbToHsl, type PercentRange } from "@/color";
import { clamp, round } from "@/color/math";
import { random } from "@/color/random";
import { namedColorTable } from "./namedColors";

export type BulkStrategy = "spectrum" | "random" | "gradient" | "harmony" | "named";

export const MAX_BULK_COLORS = 10_000;

export interface BulkOptions {
  /** Any other text acts as "random". */
  strategy: BulkStrategy | (string & {});
  count: number;
  seed?: string;
  seedColors?: readonly string[];
  harmonyType?: string;
  saturationRange?: PercentRange;
  lightnessRange?: PercentRange;
}

const DEFAULT_SATURATION: PercentRange = [40, 90];
const DEFAULT_LIGHTNESS: PercentRange = [35, 70];

/** The number of colors a call makes: the whole part of `count`, within 1..10,000. */
export function bulkColorCount(count: number): number {
  if (Number.isNaN(count)) return 1;
  return clamp(Math.floor(count), 1, MAX_BULK_COLORS);
}

export function randomHexList(n: number, sRange: PercentRange, lRange: PercentRange): string[] {
  return Array.from({ length: n }, () => randomHex(sRange, lRange));
}

/**
 * The i-th color of a run, asked for in order from 0: random draws happen as
 * the colors are made. A plain function by index, not a generator, because
 * the engine resumes a generator far more slowly than it calls a function.
 */
type ColorAt = (i: number) => string;

const randomColors =
  (sRange: PercentRange, lRange: PercentRange): ColorAt =>
  () =>
    randomHex(sRange, lRange);

const mid = ([lo, hi]: PercentRange): number => (lo + hi) / 2;

/** The smallest integer whose cube is at least n, without float error at perfect cubes. */
function cubeRootCeil(n: number): number {
  let root = Math.round(Math.cbrt(n));
  while (root ** 3 < n) root++;
  while (root > 1 && (root - 1) ** 3 >= n) root--;
  return root;
}

function spectrum(n: number, sat: PercentRange, light: PercentRange): ColorAt {
  if (n <= 36) return (i) => hslToHex((360 / n) * i, mid(sat), mid(light));
  if (n <= 360) return (i) => hslToHex(i, mid(sat), light[0]);
  // Saturation levels, in each lightness levels, in each the hues.
  const levels = cubeRootCeil(n);
  const hues = Math.ceil(n / (levels * levels));
  const satStep = (sat[1] - sat[0]) / Math.max(1, levels - 1);
  const lightStep = (light[1] - light[0]) / Math.max(1, levels - 1);
  return (i) => {
    const j = Math.floor(i / (levels * hues));
    const k = Math.floor(i / hues) % levels;
    return hslToHex((360 / hues) * (i % hues), sat[0] + satStep * j, light[0] + lightStep * k);
  };
}

function gradient(n: number, stops: readonly string[]): ColorAt {
  if (stops.length === 0) return randomColors(DEFAULT_SATURATION, DEFAULT_LIGHTNESS);
  const parsed = stops.map((stop) => {
    const rgb = hexToRgb(stop);
    if (!rgb) throw new Error(`Invalid gradient stop: ${stop}`);
    return rgb;
  });
  if (parsed.length === 1) parsed.push(parsed[0]!);
  const segments = parsed.length - 1;
  // Each segment has as many colors, the last one the remainder too; with
  // fewer colors than segments only the last one has any.
  const perSegment = Math.floor(n / segments);
  return (i) => {
    const j = perSegment === 0 ? segments - 1 : Math.min(Math.floor(i / perSegment), segments - 1);
    const q = i - j * perSegment;
    const len = j === segments - 1 ? perSegment + (n % segments) : perSegment;
    const from = parsed[j]!;
    const to = parsed[j + 1]!;
    const t = len === 1 ? 0 : q / (len - 1);
    const mix = (a: number, b: number) => round(a + (b - a) * t);
    return rgbToHex({ r: mix(from.r, to.r), g: mix(from.g, to.g), b: mix(from.b, to.b) });
  };
}

// Hue, lightness and saturation at position f (0..1) along the run.
type Variation = (f: number, h: number, s: number, l: number) => [h: number, s: number, l: number];

const harmonyVariations: Readonly<Record<string, Variation>> = {
  analogous: (f, h, s, l) => [(h + (f - 0.5) * 90 + 360) % 360, s, clamp(l + (f - 0.5) * 40, 15, 85)],
  monochromatic: (f, h, s) => [h, Math.max(20, s - 30 * Math.abs(f - 0.5)), 10 + 80 * f],
  complementary: (f, h, s, l) => [f < 0.5 ? h : (h + 180) % 360, s, clamp(l + (f - 0.5) * 40, 15, 85)],
  triadic: (f, h, s, l) => [
    (h + (f < 1 / 3 ? 0 : f < 2 / 3 ? 120 : 240)) % 360,
    s,
    clamp(l + (f - 0.5) * 30, 20, 75),
  ],
  tetradic: (f, h, s, l) => [(h + 90 * Math.min(3, Math.floor(f * 4))) % 360, s, clamp(l + (f - 0.5) * 30, 20, 75)],
};

function harmony(n: number, seed: string, type: string): ColorAt {
  const rgb = hexToRgb(seed);
  if (!rgb) return randomColors(DEFAULT_SATURATION, DEFAULT_LIGHTNESS);
  const base = rgbToHsl(rgb);
  // Own members only: "constructor" is no harmony type.
  const vary: Variation = Object.hasOwn(harmonyVariations, type)
    ? harmonyVariations[type]!
    : (_f, h, s, l) => [h, s, l];
  return (i) => {
    const [h, s, l] = vary(i / Math.max(1, n - 1), base.h, base.s, base.l);
    return hslToHex(h, s, l);
  };
}

function named(n: number): ColorAt {
  const hexes = namedColorTable.map((row) => row.hex);
  // Fisher–Yates: every order equally likely.
  for (let i = hexes.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [hexes[i], hexes[j]] = [hexes[j]!, hexes[i]!];
  }
  const taken = hexes.slice(0, n);
  const rest = randomColors(DEFAULT_SATURATION, DEFAULT_LIGHTNESS);
  return (i) => (i < taken.length ? taken[i]! : rest(i));
}

/** Fails only for a gradient stop that is not a hex color. */
export function generateBulkColors(options: BulkOptions): string[] {
  const count = bulkColorCount(options.count);
  const at = colorMaker(options, count);
  const colors: string[] = [];
  for (let i = 0; i < count; i++) colors.push(at(i));
  return colors;
}

/**
 * The same colors, made a slice at a time: after each `sliceMs` of work it
 * awaits `pause`, so a long run never holds the page for a whole frame.
 * Resolves to null once `stillWanted` answers false.
 */
export async function generateBulkColorsInSlices(
  options: BulkOptions,
  { sliceMs, pause, stillWanted = () => true }: { sliceMs: number; pause: () => Promise<void>; stillWanted?: () => boolean },
): Promise<string[] | null> {
  const count = bulkColorCount(options.count);
  const at = colorMaker(options, count);
  const colors: string[] = [];
  for (;;) {
    const until = performance.now() + sliceMs;
    // The clock is read every 64 colors only.
    while (colors.length < count) {
      colors.push(at(colors.length));
      if ((colors.length & 63) === 0 && performance.now() >= until) break;
    }
    if (colors.length === count) return colors;
    await pause();
    if (!stillWanted()) return null;
  }
}

// The strategy's colors of a run of n; the harmony's seed, when none is given, is drawn here.
function colorMaker(options: BulkOptions, n: number): ColorAt {
  const sat = options.saturationRange ?? DEFAULT_SATURATION;
  const light = options.lightnessRange ?? DEFAULT_LIGHTNESS;
  switch (options.strategy) {
    case "spectrum":
      return spectrum(n, sat, light);
    case "gradient":
      return gradient(n, options.seedColors ?? []);
    case "harmony":
      return harmony(n, options.seed ?? randomHex(), options.harmonyType ?? "analogous");
    case "named":
      return named(n);
    default:
      return randomColors(sat, light);
  }
}

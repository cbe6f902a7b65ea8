// The bulk screen's inputs and the small rules that shape them.
import { randomHex, type PercentRange } from "@/color";
import type { PaletteImportData } from "@/store";
import { MAX_BULK_COLORS, type BulkStrategy } from "./bulkStrategies";
import { namedColorTable } from "./namedColors";

export interface BulkInputs {
  strategy: BulkStrategy;
  count: number;
  seed: string;
  seedColors: readonly string[];
  harmonyType: string;
  saturationRange: PercentRange;
  lightnessRange: PercentRange;
}

export const MIN_STOPS = 2;
export const MAX_STOPS = 6;
export const PALETTE_CHUNK = 20;

export const randomSeed = (): string => randomHex([55, 90], [42, 60]);
export const randomStop = (): string => randomHex([55, 90], [40, 65]);

export function initialBulkInputs(): BulkInputs {
  return {
    strategy: "spectrum",
    count: 360,
    seed: randomSeed(),
    seedColors: ["#6366f1", "#06b6d4"],
    harmonyType: "analogous",
    saturationRange: [40, 90],
    lightnessRange: [35, 70],
  };
}

export const strategyOptions: readonly { value: BulkStrategy; label: string }[] = [
  { value: "spectrum", label: "HSL Spectrum (evenly distributed)" },
  { value: "random", label: "Random" },
  { value: "gradient", label: "Gradient Interpolation" },
  { value: "harmony", label: "Harmony Variations" },
  { value: "named", label: `Named Colors (${namedColorTable.length} curated)` },
];

export const isBulkStrategy = (value: string): value is BulkStrategy =>
  strategyOptions.some((option) => option.value === value);

export const harmonyTypeOptions: readonly { value: string; label: string }[] = [
  { value: "analogous", label: "Analogous" },
  { value: "monochromatic", label: "Monochromatic" },
  { value: "complementary", label: "Complementary" },
  { value: "triadic", label: "Triadic" },
  { value: "tetradic", label: "Tetradic" },
];

export const COUNT_STEP = 10;
export const MIN_COUNT_SLIDER = 10;
export const MAX_COUNT_SLIDER = MAX_BULK_COLORS;

export const countPresets: readonly { label: string; value: number }[] = [
  { label: "100", value: 100 },
  { label: "360", value: 360 },
  { label: "1K", value: 1_000 },
  { label: "5K", value: 5_000 },
  { label: "10K", value: 10_000 },
];

export function removeStop(stops: readonly string[], index: number): readonly string[] {
  return stops.length > MIN_STOPS ? stops.filter((_, i) => i !== index) : stops;
}

export function addStop(stops: readonly string[], hex: string): readonly string[] {
  return stops.length < MAX_STOPS ? [...stops, hex] : stops;
}

export function replaceStop(stops: readonly string[], index: number, hex: string): readonly string[] {
  return stops.map((stop, i) => (i === index ? hex : stop));
}

/** The colors as palettes of 20, the first chunk first. */
export function paletteChunks(colors: readonly string[], strategy: string): PaletteImportData[] {
  const total = Math.ceil(colors.length / PALETTE_CHUNK);
  return Array.from({ length: total }, (_, i) => ({
    name: `Bulk ${strategy} ${i + 1}/${total}`,
    type: "custom",
    colors: colors.slice(PALETTE_CHUNK * i, PALETTE_CHUNK * (i + 1)).map((hex) => ({ hex })),
  }));
}

export const grouped = (n: number): string => n.toLocaleString();

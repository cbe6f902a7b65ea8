// Fixed lists the Settings screen shows.
import type { CopyFormat, PaletteType } from "@/store";

export interface Option<T extends string> {
  value: T;
  label: string;
}

export const harmonyOptions: readonly Option<PaletteType>[] = [
  { value: "analogous", label: "Analogous" },
  { value: "monochromatic", label: "Monochromatic" },
  { value: "complementary", label: "Complementary" },
  { value: "triadic", label: "Triadic" },
  { value: "split-complementary", label: "Split Complementary" },
  { value: "tetradic", label: "Tetradic" },
  // The generator answers "custom" with a random rule and base.
  { value: "custom", label: "Random" },
];

export const copyFormatOptions: readonly Option<CopyFormat>[] = [
  { value: "hex", label: "HEX" },
  { value: "rgb", label: "RGB" },
  { value: "hsl", label: "HSL" },
  { value: "hsv", label: "HSV" },
  { value: "cmyk", label: "CMYK" },
];

/** Describes shortcuts other parts of the studio implement; drives nothing. */
export const keyboardShortcuts: readonly { keys: string; desc: string }[] = [
  { keys: "⌘ 1-9, 0, S", desc: "Switch between modules" },
  { keys: "⌘ K", desc: "Open Command Palette" },
  { keys: "Space", desc: "Shuffle palette in Color Generator" },
  { keys: "Esc", desc: "Close dialogs / Command Palette" },
];

export function findOption<T extends string>(
  options: readonly Option<T>[],
  value: string,
): Option<T> | undefined {
  return options.find((o) => o.value === value);
}

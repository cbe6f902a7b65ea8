import type { PaletteType } from "@/store";

export interface HarmonyRuleOption {
  value: PaletteType;
  label: string;
  description: string;
}

/** The select shows all seven; the rule cards the first six. */
export const harmonyRuleOptions: readonly HarmonyRuleOption[] = [
  { value: "analogous", label: "Analogous", description: "Adjacent hues" },
  { value: "monochromatic", label: "Monochromatic", description: "Single hue shades" },
  { value: "complementary", label: "Complementary", description: "Opposite hues" },
  { value: "triadic", label: "Triadic", description: "120° apart" },
  { value: "split-complementary", label: "Split Compl.", description: "Comp. ±30°" },
  { value: "tetradic", label: "Tetradic", description: "Four hues 90° apart" },
  // Not a harmony rule: the generator answers it with a random rule and base.
  { value: "custom", label: "Random", description: "Surprise me" },
];

export const ruleCardOptions = harmonyRuleOptions.slice(0, 6);

export function isHarmonyChoice(value: string): value is PaletteType {
  return harmonyRuleOptions.some((o) => o.value === value);
}

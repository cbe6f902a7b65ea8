import { hexToRgb, hslToRgb, rgbToHex, rgbToHsl, type Hsl } from "./convert";
import { clamp, rotateHue } from "./math";
import { guessColorName } from "./naming";
import { now, random } from "./random";
import { randomHex } from "./randomHex";

export type HarmonyRule =
  | "monochromatic"
  | "analogous"
  | "complementary"
  | "triadic"
  | "split-complementary"
  | "tetradic";

/** Any text is accepted where a rule is asked for; see `generateHarmony`. */
export type RuleText = HarmonyRule | (string & {});

export interface ColorToken {
  id: string;
  hex: string;
  locked: boolean;
  name?: string;
  createdAt: number;
}

export interface BrandColorTriple {
  primary: string;
  secondary: string;
  accent: string;
}

export interface GradientStopPair {
  hex: string;
  position: number;
}

const HARMONY_RULES: readonly HarmonyRule[] = [
  "monochromatic",
  "analogous",
  "complementary",
  "triadic",
  "split-complementary",
  "tetradic",
];

// Base bands for colors the generator invents on its own.
const BASE_SATURATION = [55, 90] as const;
const BASE_LIGHTNESS = [40, 65] as const;

const isHarmonyRule = (rule: string): rule is HarmonyRule =>
  (HARMONY_RULES as readonly string[]).includes(rule);

/** prefix, "_", seven random base-36 characters, last four of the clock. */
export function makeId(prefix = "id"): string {
  // A short fraction such as 0.5 ("0.i") is padded with the zeros it implies.
  const randomPart = random().toString(36).slice(2, 9).padEnd(7, "0");
  const clockPart = Math.floor(now()).toString(36).slice(-4).padStart(4, "0");
  return `${prefix}_${randomPart}${clockPart}`;
}

/** The hex is lower-cased but otherwise kept as given. */
export function makeToken(hex: string, locked = false): ColorToken {
  return {
    id: makeId("tok"),
    hex: hex.toLowerCase(),
    locked,
    name: guessColorName(hex),
    createdAt: now(),
  };
}

const toHex = (hsl: Hsl): string => rgbToHex(hslToRgb(hsl));

// The triadic family spreads lightness around the base by a fixed step;
// count / 2 stays unrounded on purpose.
const spreadLightness = (l: number, i: number, count: number, step: number) =>
  clamp(l + (i - count / 2) * step, 20, 80);

function colorsFor(rule: HarmonyRule, base: Hsl, count: number): string[] {
  const colors: string[] = [];
  for (let i = 0; i < count; i++) {
    colors.push(toHex(harmonyColor(rule, base, i, count)));
  }
  return colors;
}

function harmonyColor(
  rule: HarmonyRule,
  { h, s, l }: Hsl,
  i: number,
  count: number,
): Hsl {
  switch (rule) {
    case "monochromatic": {
      const step = count === 1 ? 0 : 80 / (count - 1);
      const light = clamp(10 + i * step, 8, 94);
      const sat = clamp(s - 0.3 * Math.abs(light - l), 20, 95);
      return { h, s: sat, l: light };
    }
    case "analogous": {
      const start = -((count - 1) / 2) * 30;
      return { h: rotateHue(h, start + i * 30), s, l };
    }
    case "complementary": {
      // The offset follows i itself, not the position within each half.
      const offsets = [-20, 0, 20] as const;
      const hue = i < Math.ceil(count / 2) ? h : rotateHue(h, 180);
      return { h: hue, s, l: clamp(l + offsets[i % 3]!, 15, 85) };
    }
    case "triadic": {
      const hues = [h, rotateHue(h, 120), rotateHue(h, 240)];
      return { h: hues[i % 3]!, s, l: spreadLightness(l, i, count, 6) };
    }
    case "split-complementary": {
      const hues = [h, rotateHue(h, 150), rotateHue(h, 210)];
      return { h: hues[i % 3]!, s, l: spreadLightness(l, i, count, 6) };
    }
    case "tetradic": {
      const hues = [h, rotateHue(h, 90), rotateHue(h, 180), rotateHue(h, 270)];
      return { h: hues[i % 4]!, s, l: spreadLightness(l, i, count, 5) };
    }
  }
}

/**
 * `count` colors by the rule around the base; empty when the base does not
 * parse. Any other rule (such as "custom") picks a rule and a base at random
 * and ignores the given base.
 */
export function generateHarmony(
  base: string,
  rule: RuleText,
  count = 5,
): string[] {
  if (!isHarmonyRule(rule)) {
    const picked = HARMONY_RULES[Math.floor(random() * HARMONY_RULES.length)]!;
    return generateHarmony(randomHex(BASE_SATURATION, BASE_LIGHTNESS), picked, count);
  }
  const rgb = hexToRgb(base);
  if (!rgb) return [];
  return colorsFor(rule, rgbToHsl(rgb), count);
}

/**
 * New colors for the rule; locked tokens keep their positions and the first
 * locked one steers the harmony.
 */
export function regeneratePalette(
  tokens: readonly ColorToken[],
  rule: RuleText,
  count: number,
): ColorToken[] {
  // A locked color that does not parse (imports are not validated) would
  // make the harmony empty and wipe the palette, so it cannot steer.
  const steering = tokens.find((t) => t.locked && hexToRgb(t.hex) !== null);
  const base = steering?.hex ?? randomHex(BASE_SATURATION, BASE_LIGHTNESS);
  return generateHarmony(base, rule, count).map((hex, i) => {
    const old = tokens[i];
    return old?.locked ? { ...old } : makeToken(hex);
  });
}

export function generateBrandColors(): BrandColorTriple {
  const base = randomHex([65, 90], [42, 58]);
  // hexToRgb cannot fail on randomHex output.
  const { h, s, l } = rgbToHsl(hexToRgb(base)!);
  return {
    primary: toHex({ h, s, l }),
    secondary: toHex({
      h: (h + 180) % 360,
      s: Math.max(35, s - 15),
      l: clamp(l - 5, 30, 70),
    }),
    accent: toHex({
      h: (h + 30) % 360,
      s: Math.min(95, s + 10),
      l: Math.min(70, l + 12),
    }),
  };
}

/** Evenly spaced; a single color spans the whole gradient. */
export function paletteToGradientStops(
  colors: readonly string[],
): GradientStopPair[] {
  if (colors.length === 0) return [];
  const [only] = colors;
  if (colors.length === 1) {
    return [
      { hex: only!, position: 0 },
      { hex: only!, position: 100 },
    ];
  }
  const last = colors.length - 1;
  return colors.map((hex, i) => ({ hex, position: Math.round((i / last) * 100) }));
}

// The generator's screen-local state and its transitions. Nothing here touches
// the store; saving is the screen's job.
import { guessColorName, hexToRgb, randomHex, rgbToHex, type ColorToken } from "@/color";
import { generateHarmony, makeToken } from "@/color/generate";
import { MAX_PALETTE_COLORS, type PaletteType, type StudioSettings } from "@/store";
import { isHarmonyChoice } from "./harmonyRules";

export const MIN_SIZE = 3;
export const MAX_SIZE = MAX_PALETTE_COLORS;

export interface GeneratorInputs {
  harmony: PaletteType;
  count: number;
  seed: string;
}

export interface GeneratorState extends GeneratorInputs {
  tokens: ColorToken[];
  paletteName: string;
  /** The inputs from which `tokens` was last regenerated. */
  lastGenerated: GeneratorInputs;
}

/** A new seed color, as the shuffle controls and Space draw it. */
export const drawSeed = (): string => randomHex([55, 90], [42, 60]);

/** A single new color, as "Add" and "Regenerate this color" draw it. */
export const drawColor = (): string => randomHex([55, 90], [40, 65]);

// Settings come from storage; a size or rule outside the controls' range
// would leave the slider or the select showing something else.
function sizeFrom(value: number): number {
  if (!Number.isFinite(value)) return 5;
  return Math.min(MAX_SIZE, Math.max(MIN_SIZE, Math.round(value)));
}

export function initialGeneratorState(
  settings: Pick<StudioSettings, "defaultHarmony" | "defaultPaletteSize">,
  seed: string = drawSeed(),
): GeneratorState {
  const inputs: GeneratorInputs = {
    harmony: isHarmonyChoice(settings.defaultHarmony) ? settings.defaultHarmony : "analogous",
    count: sizeFrom(settings.defaultPaletteSize),
    seed,
  };
  return {
    ...inputs,
    tokens: generateHarmony(seed, inputs.harmony, inputs.count).map((hex) => makeToken(hex)),
    paletteName: "",
    lastGenerated: inputs,
  };
}

/** Locks hold by position: a locked token beyond the new length is dropped. */
export function regenerateTokens(
  tokens: readonly ColorToken[],
  { harmony, count, seed }: GeneratorInputs,
): ColorToken[] {
  return generateHarmony(seed, harmony, count).map((hex, i) => {
    const current = tokens[i];
    return current?.locked ? current : makeToken(hex);
  });
}

const sameInputs = (a: GeneratorInputs, b: GeneratorInputs): boolean =>
  a.harmony === b.harmony && a.count === b.count && a.seed === b.seed;

/** Applies a change of rule, size or seed; the palette follows any real change. */
export function withInputs(
  state: GeneratorState,
  patch: Partial<GeneratorInputs>,
): GeneratorState {
  const inputs: GeneratorInputs = {
    harmony: patch.harmony ?? state.harmony,
    count: patch.count === undefined ? state.count : sizeFrom(patch.count),
    seed: patch.seed ?? state.seed,
  };
  if (sameInputs(inputs, state.lastGenerated)) return { ...state, ...inputs };
  return {
    ...state,
    ...inputs,
    tokens: regenerateTokens(state.tokens, inputs),
    lastGenerated: inputs,
  };
}

export const shuffle = (state: GeneratorState, seed: string = drawSeed()): GeneratorState =>
  withInputs(state, { seed });

const PARTIAL_HEX = /^#?[0-9a-f]{0,6}$/i;

/**
 * The seed that a typed text gives: an optional "#" and up to six hex digits,
 * kept as typed with "#" in front; null when the text breaks that rule.
 */
export function seedFromEntry(text: string): string | null {
  const typed = text.trim();
  if (!PARTIAL_HEX.test(typed)) return null;
  return typed.startsWith("#") ? typed : `#${typed}`;
}

/**
 * The seed to generate from for a typed text: only a color that parses (three
 * or six digits). Anything short of that leaves the palette as it is.
 */
export function parsableSeed(text: string): string | null {
  const seed = seedFromEntry(text);
  return seed !== null && hexToRgb(seed) !== null ? seed : null;
}

/** The color a seed text paints, or none ("transparent") while it does not parse. */
export function seedSwatchColor(text: string): string {
  const rgb = hexToRgb(text);
  return rgb ? rgbToHex(rgb) : "transparent";
}

const editToken = (
  tokens: readonly ColorToken[],
  id: string,
  edit: (token: ColorToken) => ColorToken,
): ColorToken[] => tokens.map((t) => (t.id === id ? edit(t) : t));

export const toggleLock = (tokens: readonly ColorToken[], id: string): ColorToken[] =>
  editToken(tokens, id, (t) => ({ ...t, locked: !t.locked }));

/** Keeps id and lock; the name follows the new color. */
export const replaceToken = (
  tokens: readonly ColorToken[],
  id: string,
  hex: string,
): ColorToken[] =>
  editToken(tokens, id, (t) => ({ ...t, hex: hex.toLowerCase(), name: guessColorName(hex) }));

/** A palette keeps at least two colors. */
export function removeToken(tokens: readonly ColorToken[], id: string): ColorToken[] {
  if (tokens.length <= 2) return [...tokens];
  return tokens.filter((t) => t.id !== id);
}

/** A new token (id and name) in the same place, with the old lock. */
export const regenerateToken = (
  tokens: readonly ColorToken[],
  id: string,
  hex: string = drawColor(),
): ColorToken[] => editToken(tokens, id, (t) => makeToken(hex, t.locked));

/** Null when the palette is full. */
export function addToken(tokens: readonly ColorToken[], hex: string = drawColor()): ColorToken[] | null {
  if (tokens.length >= MAX_PALETTE_COLORS) return null;
  return [...tokens, makeToken(hex)];
}

export const paletteNameForSave = (typed: string, harmony: PaletteType): string =>
  typed.trim() || `Generated ${harmony}`;

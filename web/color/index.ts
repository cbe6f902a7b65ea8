export type { Cmyk, Hsl, Hsv, Rgb } from "./convert";
export {
  colorInputValue,
  hexToRgb,
  hslToHex,
  hslToRgb,
  isValidHex,
  typedHexValue,
  rgbToCmyk,
  rgbToHex,
  rgbToHsl,
  rgbToHsv,
} from "./convert";
export {
  cssVarName,
  formatCmyk,
  formatHsl,
  formatHsv,
  formatRgb,
  tailwindColorName,
} from "./format";
export { guessColorName } from "./naming";
export type { ContrastResult } from "./contrast";
export {
  bestTextOn,
  contrastRatio,
  evaluateContrast,
  isLightHex,
  relativeLuminance,
} from "./contrast";
export { randomHex } from "./randomHex";
export type { PercentRange } from "./randomHex";
export type { BrandColorTriple, ColorToken, HarmonyRule } from "./generate";

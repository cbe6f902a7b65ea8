import { hexToRgb, rgbToHsl } from "./convert";

function greyWord(l: number): string {
  if (l < 12) return "Black";
  if (l > 92) return "White";
  if (l < 35) return "Charcoal";
  if (l < 60) return "Gray";
  if (l < 80) return "Silver";
  return "Mist";
}

// Upper bounds: a hue takes the first row whose bound reaches it.
const HUE_WORDS: readonly (readonly [number, string])[] = [
  [0, "Red"],
  [15, "Vermilion"],
  [30, "Orange"],
  [45, "Amber"],
  [60, "Yellow"],
  [80, "Lime"],
  [110, "Green"],
  [150, "Emerald"],
  [175, "Teal"],
  [195, "Cyan"],
  [210, "Sky"],
  [230, "Blue"],
  [255, "Indigo"],
  [275, "Violet"],
  [295, "Purple"],
  [320, "Magenta"],
  [340, "Pink"],
  [360, "Rose"],
];

function hueWord(h: number): string {
  return HUE_WORDS.find(([bound]) => bound >= h)?.[1] ?? "Red";
}

function modifier(s: number, l: number): string {
  if (l < 25) return "Deep ";
  if (l > 80) return "Pale ";
  if (s < 35) return "Muted ";
  if (s > 80 && l < 55) return "Vivid ";
  return "";
}

export function guessColorName(hex: string): string {
  const rgb = hexToRgb(hex);
  if (!rgb) return "Color";
  const { h, s, l } = rgbToHsl(rgb);
  if (s < 8) return greyWord(l);
  return modifier(s, l) + hueWord(h);
}

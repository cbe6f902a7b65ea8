// The fixed tables of the brand kit builder and the few rules its preview follows.
import { evaluateContrast } from "@/color";
import type { BrandKit, BrandTypography } from "@/store/types";

export type BrandColorKey = "primary" | "secondary" | "accent" | "background" | "surface" | "text";

export interface BrandColorRole {
  key: BrandColorKey;
  label: string;
  desc: string;
}

export const brandColorRoles: readonly BrandColorRole[] = [
  { key: "primary", label: "Primary", desc: "Main brand color — CTAs, links" },
  { key: "secondary", label: "Secondary", desc: "Supporting color — sections, accents" },
  { key: "accent", label: "Accent", desc: "Highlight color — badges, notifications" },
  { key: "background", label: "Background", desc: "Page background" },
  { key: "surface", label: "Surface", desc: "Cards, panels, elevated surfaces" },
  { key: "text", label: "Text", desc: "Body copy color" },
];

export const brandFontOptions: readonly string[] = [
  "Inter",
  "Geist",
  "Roboto",
  "Open Sans",
  "Lato",
  "Montserrat",
  "Poppins",
  "Raleway",
  "Source Sans Pro",
  "Nunito",
  "Playfair Display",
  "Merriweather",
  "Lora",
  "Crimson Pro",
  "JetBrains Mono",
  "Fira Code",
  "IBM Plex Mono",
  "Source Code Pro",
];

export type TypographySlot = keyof BrandTypography;

export const typographySlots: readonly TypographySlot[] = ["heading", "body", "mono"];

type KitColors = Pick<BrandKit, "primary" | "secondary" | "accent">;

export interface BrandGradientPreset {
  label: string;
  gradient: (kit: KitColors) => string;
}

export const brandGradientPresets: readonly BrandGradientPreset[] = [
  { label: "P → A", gradient: (k) => `linear-gradient(135deg, ${k.primary}, ${k.accent})` },
  { label: "P → S", gradient: (k) => `linear-gradient(135deg, ${k.primary}, ${k.secondary})` },
  { label: "S → A", gradient: (k) => `linear-gradient(135deg, ${k.secondary}, ${k.accent})` },
  {
    label: "P → S → A",
    gradient: (k) => `linear-gradient(135deg, ${k.primary}, ${k.secondary}, ${k.accent})`,
  },
];

/** The patch that sets one color role. */
export function rolePatch(key: BrandColorKey, value: string): Partial<BrandKit> {
  const patch: Partial<BrandKit> = {};
  patch[key] = value;
  return patch;
}

const genericFamily: Readonly<Record<TypographySlot, string>> = {
  heading: "system-ui, sans-serif",
  body: "system-ui, sans-serif",
  mono: "monospace",
};

/**
 * A font family name as a CSS font-family value. The name is a quoted CSS
 * string, so stored text of any kind names one family and nothing more.
 */
export function fontFamilyCss(name: string, slot: TypographySlot): string {
  const quoted = name
    .replace(/[\\"]/g, "\\$&")
    .replace(/[\u0000-\u001f\u007f]/g, (ch) => `\\${ch.charCodeAt(0).toString(16)} `);
  return `"${quoted}", ${genericFamily[slot]}`;
}

// The ratio comes rounded to two decimals; the second rounds halves up here,
// where toFixed would round the binary value (1.15 to "1.1").
function oneDecimal(ratio: number): string {
  const hundredths = Math.round(ratio * 100);
  return (Math.floor((hundredths + 5) / 10) / 10).toFixed(1);
}

export interface ContrastBadge {
  aa: boolean;
  text: string;
}

/** The preview's grade of the text color on the background. */
export function contrastBadge(text: string, background: string): ContrastBadge {
  const grade = evaluateContrast(text, background);
  return { aa: grade.aa, text: `${oneDecimal(grade.ratio)}:1 ${grade.aa ? "AA" : "Fail"}` };
}

// Records for the export tests, in the shapes the store makes.
import type { BrandKit, Palette } from "@/store/types";

type ColorSpec = string | readonly [hex: string, name: string];

export function makePalette(name: string, colors: readonly ColorSpec[], type = "custom"): Palette {
  return {
    id: "pal_test",
    name,
    type: type as Palette["type"],
    colors: colors.map((spec, index) => {
      const [hex, colorName] = typeof spec === "string" ? [spec, undefined] : spec;
      return {
        id: `tok_${index}`,
        hex,
        locked: false,
        ...(colorName === undefined ? {} : { name: colorName }),
        createdAt: 0,
      };
    }),
    createdAt: 0,
    updatedAt: 0,
    projectId: null,
    favorite: false,
  };
}

/** Twenty distinct colors around the hue circle, unnamed. */
export const twentyColors: readonly string[] = Array.from({ length: 20 }, (_, i) => {
  const channel = (value: number) => value.toString(16).padStart(2, "0");
  return `#${channel((i * 37) % 256)}${channel((i * 91 + 40) % 256)}${channel(255 - i * 12)}`;
});

export function makeBrandKit(patch: Partial<BrandKit> = {}): BrandKit {
  return {
    id: "kit_test",
    name: "Acme",
    primary: "#6366f1",
    secondary: "#8b5cf6",
    accent: "#06b6d4",
    background: "#0a0a0a",
    surface: "#171717",
    text: "#fafafa",
    typography: { heading: "Geist", body: "Inter", mono: "Geist Mono" },
    gradient: "linear-gradient(135deg, #6366f1, #06b6d4)",
    createdAt: 0,
    updatedAt: 0,
    projectId: null,
    ...patch,
  };
}

import type { Palette, PaletteType } from "@/store/types";

export type TypeFilter = "all" | PaletteType;

export interface PaletteFilters {
  searchText: string;
  typeFilter: TypeFilter;
  favoritesOnly: boolean;
}

export const initialFilters: PaletteFilters = {
  searchText: "",
  typeFilter: "all",
  favoritesOnly: false,
};

export interface TypeOption<T extends string> {
  value: T;
  label: string;
}

/** The edit dialog's choices; the filter puts "All types" before them. */
export const paletteTypeOptions: readonly TypeOption<PaletteType>[] = [
  { value: "analogous", label: "Analogous" },
  { value: "monochromatic", label: "Monochromatic" },
  { value: "complementary", label: "Complementary" },
  { value: "triadic", label: "Triadic" },
  { value: "split-complementary", label: "Split Complementary" },
  { value: "tetradic", label: "Tetradic" },
  { value: "custom", label: "Custom" },
];

export const typeFilterOptions: readonly TypeOption<TypeFilter>[] = [
  { value: "all", label: "All types" },
  ...paletteTypeOptions,
];

export function isTypeFilter(value: string): value is TypeFilter {
  return typeFilterOptions.some((o) => o.value === value);
}

export function isPaletteType(value: string): value is PaletteType {
  return paletteTypeOptions.some((o) => o.value === value);
}

/** "split-complementary" gives "Split-complementary". */
export function capitalise(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** An imported palette may carry a type of its own; it is shown as written. */
export function paletteTypeLabel(type: string): string {
  return paletteTypeOptions.find((o) => o.value === type)?.label ?? capitalise(type);
}

// Each palette's name in lower case, made once per stored palette object (an
// edit makes a new object), so a keystroke does not lower-case every name.
const searchKeys = new WeakMap<Palette, string>();

function searchKey(palette: Palette): string {
  let key = searchKeys.get(palette);
  if (key === undefined) {
    key = palette.name.toLowerCase();
    searchKeys.set(palette, key);
  }
  return key;
}

/** The palettes that pass all three filters, in the store's order. */
export function filterPalettes(
  palettes: readonly Palette[],
  { searchText, typeFilter, favoritesOnly }: PaletteFilters,
): Palette[] {
  const needle = searchText.toLowerCase();
  return palettes.filter(
    (p) =>
      (!favoritesOnly || p.favorite) &&
      (typeFilter === "all" || p.type === typeFilter) &&
      (needle === "" || searchKey(p).includes(needle)),
  );
}

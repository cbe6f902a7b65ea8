// Which history entries the screen shows.
import type { HistoryEntry, HistoryKind } from "@/store/types";

export type HistoryKindFilter = "all" | HistoryKind;

export const kindFilters: readonly { value: HistoryKindFilter; label: string }[] = [
  { value: "all", label: "All" },
  { value: "color", label: "Color" },
  { value: "palette", label: "Palette" },
  { value: "gradient", label: "Gradient" },
];

export interface HistoryFilters {
  search: string;
  favoritesOnly: boolean;
  kind: HistoryKindFilter;
}

export const initialHistoryFilters: HistoryFilters = { search: "", favoritesOnly: false, kind: "all" };

/**
 * The entries that pass all three filters, in the store's order. The search
 * looks at `value` alone: a color's hex, a palette's id, a gradient's CSS.
 */
export function filterHistory(history: readonly HistoryEntry[], filters: HistoryFilters): HistoryEntry[] {
  const needle = filters.search.toLowerCase();
  return history.filter(
    (entry) =>
      (!filters.favoritesOnly || entry.favorite === true) &&
      (filters.kind === "all" || entry.kind === filters.kind) &&
      (needle === "" || entry.value.toLowerCase().includes(needle)),
  );
}

import type { HistoryEntry, StudioState } from "@/store/types";

export const RECENT_COLOR_LIMIT = 12;

/** The newest "color" entries of the history, whichever screen wrote them. */
export function recentColors(history: readonly HistoryEntry[]): HistoryEntry[] {
  const found: HistoryEntry[] = [];
  for (const entry of history) {
    if (entry.kind !== "color") continue;
    found.push(entry);
    if (found.length === RECENT_COLOR_LIMIT) break;
  }
  return found;
}

export const selectRecentColors = (state: StudioState): HistoryEntry[] =>
  recentColors(state.history);

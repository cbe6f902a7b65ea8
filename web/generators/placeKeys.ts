import type { ColorToken } from "@/color";

/** The generator's tile keys for one list of tokens, and the next free key. */
export interface PlaceKeys {
  tokens: readonly ColorToken[];
  keys: readonly string[];
  next: number;
}

// A place keeps its key while its color is replaced where it stands (a
// shuffle, a regenerated color), so the tile there stays; a color that moves
// keeps the key it had, and a new color in a new place gets a new key.
export function nextPlaceKeys(last: PlaceKeys | null, tokens: readonly ColorToken[]): PlaceKeys {
  let next = last?.next ?? 0;
  const before = new Map(last?.tokens.map((t, i) => [t.id, last.keys[i]!]));
  const ids = new Set(tokens.map((t) => t.id));
  const taken = new Set<string>();
  for (const t of tokens) {
    const kept = before.get(t.id);
    if (kept !== undefined) taken.add(kept);
  }
  const keys = tokens.map((t, i) => {
    const kept = before.get(t.id);
    if (kept !== undefined) return kept;
    const there = last?.tokens[i];
    const inherited = there && !ids.has(there.id) ? last.keys[i] : undefined;
    if (inherited !== undefined && !taken.has(inherited)) {
      taken.add(inherited);
      return inherited;
    }
    return `place-${next++}`;
  });
  return { tokens, keys, next };
}

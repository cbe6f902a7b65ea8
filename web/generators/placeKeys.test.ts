import type { ColorToken } from "@/color";
import { nextPlaceKeys } from "./placeKeys";

const token = (id: string): ColorToken => ({ id, hex: "#000000", locked: false, createdAt: 0 });
const tokens = (ids: string) => ids.split(" ").map(token);

describe("nextPlaceKeys", () => {
  const first = nextPlaceKeys(null, tokens("a b c d"));

  it("gives every first color a key of its own", () => {
    expect(first.keys).toEqual(["place-0", "place-1", "place-2", "place-3"]);
  });

  it.each([
    ["a shuffle keeps every place", "e b f g", ["place-0", "place-1", "place-2", "place-3"]],
    ["a regenerated color keeps its place", "a x c d", ["place-0", "place-1", "place-2", "place-3"]],
    ["a removed color takes its place away, the others keep theirs", "a c d", ["place-0", "place-2", "place-3"]],
    ["an added color gets a new place", "a b c d e", ["place-0", "place-1", "place-2", "place-3", "place-4"]],
    ["a color moved elsewhere keeps its own place", "d a b c", ["place-3", "place-0", "place-1", "place-2"]],
    ["a new color where a moved one stood gets a new place", "b x c d", ["place-1", "place-4", "place-2", "place-3"]],
    ["removing and replacing at once keeps the replaced places", "x y", ["place-0", "place-1"]],
  ])("%s", (_what, ids, keys) => {
    expect(nextPlaceKeys(first, tokens(ids)).keys).toEqual(keys);
  });

  it("never gives one key to two places", () => {
    let keys = first;
    for (const ids of ["e f", "e f g h i", "i h g f e", "j k l m n o", "o"]) {
      keys = nextPlaceKeys(keys, tokens(ids));
      expect(new Set(keys.keys).size).toBe(keys.keys.length);
    }
  });
});

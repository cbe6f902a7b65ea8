import type { HistoryEntry } from "@/store/types";
import { filterHistory, initialHistoryFilters, type HistoryFilters } from "./historyFilters";

const entry = (id: string, kind: HistoryEntry["kind"], value: string, favorite?: boolean): HistoryEntry => ({
  id,
  kind,
  value,
  meta: { name: "Named FF" },
  createdAt: 0,
  ...(favorite === undefined ? {} : { favorite }),
});

const history: HistoryEntry[] = [
  entry("c1", "color", "#ff0000", true),
  entry("c2", "color", "#00FFaa"),
  entry("c3", "color", "#123456", false),
  entry("p1", "palette", "pal_abc123xyz"),
  entry("p2", "palette", "pal_ffq00001", true),
  entry("g1", "gradient", "linear-gradient(135deg, #FF0000 0%, #0000ff 100%)", true),
];

describe("filterHistory", () => {
  it.each<[string, Partial<HistoryFilters>, string[]]>([
    ["nothing set", {}, ["c1", "c2", "c3", "p1", "p2", "g1"]],
    ["a search in any case, on values only", { search: "FF" }, ["c1", "c2", "p2", "g1"]],
    ["a search for a palette id", { search: "abc123" }, ["p1"]],
    ["a search for a name, which is not searched", { search: "named" }, []],
    ["a search inside gradient CSS", { search: "135deg" }, ["g1"]],
    ["one kind", { kind: "color" }, ["c1", "c2", "c3"]],
    ["favourites, where an absent mark is no favourite", { favoritesOnly: true }, ["c1", "p2", "g1"]],
    ["all three at once", { search: "ff", kind: "color", favoritesOnly: true }, ["c1"]],
    ["a kind with no entries", { kind: "gradient", search: "zz" }, []],
  ])("keeps the store's order for %s", (_case, filters, ids) => {
    expect(filterHistory(history, { ...initialHistoryFilters, ...filters }).map((e) => e.id)).toEqual(ids);
  });
});

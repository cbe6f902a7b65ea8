// The workspace read from a backup goes straight into the store and on to
// every screen; one malformed record would break them all, so it is checked
// before the user is asked to replace anything.
import { DEFAULT_SETTINGS } from "@/store";
import type { StudioSnapshot } from "@/store/types";

type Check = (value: Record<string, unknown>) => string | null;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === "string";
// Ids key lists and select options; an empty one cannot stand in either.
const isId = (value: unknown): value is string => isText(value) && value !== "";

/** The first field of `names` that is not text, or null. */
const textFields =
  (...names: string[]): Check =>
  (record) =>
    names.find((name) => !isText(record[name])) ?? null;

function listOf(value: unknown, check: Check): string | null {
  if (!Array.isArray(value)) return "is not a list";
  for (const [index, item] of value.entries()) {
    if (!isRecord(item)) return `has an entry ${index + 1} that is not a record`;
    const bad = check(item);
    if (bad !== null) return `has an entry ${index + 1} with an unreadable ${bad}`;
  }
  return null;
}

const all =
  (...checks: Check[]): Check =>
  (record) => {
    for (const check of checks) {
      const bad = check(record);
      if (bad !== null) return bad;
    }
    return null;
  };

const nested =
  (name: string, check: Check): Check =>
  (record) =>
    listOf(record[name], check) === null ? null : name;

const withId: Check = (record) => (isId(record.id) ? null : "id");
const token = all(withId, textFields("hex"));
const stop: Check = (s) =>
  token(s) ?? (Number.isFinite(s.position) ? null : "position");

const listChecks: Record<"palettes" | "gradients" | "projects" | "brandKits" | "history", Check> = {
  palettes: all(withId, textFields("name"), nested("colors", token)),
  gradients: all(withId, textFields("name", "type"), nested("stops", stop)),
  projects: all(withId, textFields("name", "color")),
  brandKits: all(
    withId,
    textFields("name", "primary", "secondary", "accent", "background", "surface", "text", "gradient"),
    (k) => (isRecord(k.typography) && !textFields("heading", "body", "mono")(k.typography) ? null : "typography"),
  ),
  history: all(withId, textFields("kind", "value"), (e) => (isRecord(e.meta) ? null : "meta")),
};

const damaged = (what: string): Error => new Error(`Invalid backup file — ${what}`);

/**
 * The parts of a backed-up workspace, checked. Missing parts stay missing (the
 * store's restore fills them); settings missing a field get its default.
 */
export function readSnapshot(value: unknown): Partial<StudioSnapshot> {
  if (!isRecord(value)) throw damaged("the workspace inside is not a record");
  const snapshot: Partial<StudioSnapshot> = {};
  for (const [name, check] of Object.entries(listChecks) as [keyof typeof listChecks, Check][]) {
    const list = value[name];
    if (list == null) continue;
    const bad = listOf(list, check);
    if (bad !== null) throw damaged(`the ${name} list ${bad}`);
    (snapshot as Record<string, unknown>)[name] = list;
  }
  if (value.settings != null) {
    if (!isRecord(value.settings)) throw damaged("the settings are not a record");
    snapshot.settings = { ...DEFAULT_SETTINGS, ...value.settings } as StudioSnapshot["settings"];
  }
  if (value.theme != null) {
    if (value.theme !== "dark" && value.theme !== "light") throw damaged("unknown theme");
    snapshot.theme = value.theme;
  }
  if (value.activeProjectId != null) {
    if (!isText(value.activeProjectId)) throw damaged("unreadable active project");
    snapshot.activeProjectId = value.activeProjectId;
  }
  return snapshot;
}

import { DEFAULT_SETTINGS } from "@/store";
import { readSnapshot } from "./snapshotCheck";

const palette = { id: "pal_1", name: "Sea", colors: [{ id: "tok_1", hex: "#112233" }] };
const gradient = { id: "grad_1", name: "G", type: "linear", stops: [{ id: "s", hex: "#fff", position: 0 }] };
const kit = {
  id: "kit_1", name: "K", primary: "#1", secondary: "#2", accent: "#3", background: "#4",
  surface: "#5", text: "#6", gradient: "g", typography: { heading: "A", body: "B", mono: "C" },
};

describe("readSnapshot", () => {
  it("keeps sound parts as they are and leaves missing parts missing", () => {
    const value = { palettes: [palette], gradients: [gradient], brandKits: [kit], history: null, theme: "light" };
    const snapshot = readSnapshot(value);
    expect(snapshot).toEqual({ palettes: [palette], gradients: [gradient], brandKits: [kit], theme: "light" });
    expect(snapshot.palettes![0]).toBe(palette);
  });

  it("fills settings fields that an older backup lacks with their defaults", () => {
    expect(readSnapshot({ settings: { accentColor: "#ff0000" } }).settings).toEqual({
      ...DEFAULT_SETTINGS,
      accentColor: "#ff0000",
    });
  });

  it.each<[string, unknown, string]>([
    ["a list", [], "the workspace inside is not a record"],
    ["palettes that are no list", { palettes: "x" }, "the palettes list is not a list"],
    ["a palette that is no record", { palettes: [palette, 3] }, "the palettes list has an entry 2 that is not a record"],
    ["a palette with an empty id", { palettes: [{ ...palette, id: "" }] }, "has an entry 1 with an unreadable id"],
    ["a palette without a name", { palettes: [{ ...palette, name: undefined }] }, "has an entry 1 with an unreadable name"],
    ["a color without hex", { palettes: [{ ...palette, colors: [{ id: "t" }] }] }, "has an entry 1 with an unreadable colors"],
    ["a stop without a position", { gradients: [{ ...gradient, stops: [{ id: "s", hex: "#fff" }] }] }, "unreadable stops"],
    ["a project without a color", { projects: [{ id: "p", name: "P" }] }, "the projects list has an entry 1 with an unreadable color"],
    ["a kit without fonts", { brandKits: [{ ...kit, typography: { heading: "A" } }] }, "unreadable typography"],
    ["history without meta", { history: [{ id: "h", kind: "color", value: "#fff" }] }, "unreadable meta"],
    ["settings that are text", { settings: "dark" }, "the settings are not a record"],
    ["an unknown theme", { theme: "blue" }, "unknown theme"],
    ["a numeric active project", { activeProjectId: 4 }, "unreadable active project"],
  ])("refuses %s", (_case, value, message) => {
    expect(() => readSnapshot(value)).toThrow(message);
    expect(() => readSnapshot(value)).toThrow(/^Invalid backup file — /);
  });
});

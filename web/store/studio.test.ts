import { setClock } from "@/color/random";
import { MAX_HISTORY, initialStudioState, newStopPosition, useStudio } from "./studio";
import type { GradientStop, HistoryInput, Palette, StudioSnapshot } from "./types";

let clock = 1_000;
const tick = (ms = 1_000): number => (clock += ms);
const state = () => useStudio.getState();

beforeEach(() => {
  clock = 1_000;
  setClock(() => clock);
  useStudio.setState(initialStudioState());
});

afterAll(() => setClock(null));

function countChanges(run: () => void): number {
  let n = 0;
  const stop = useStudio.subscribe(() => n++);
  run();
  stop();
  return n;
}

const palette = (id: string) => state().palettes.find((p) => p.id === id)!;
const gradient = (id: string) => state().gradients.find((g) => g.id === id)!;

function paletteWithColors(count: number): string {
  const id = state().createPalette("P", "analogous", count);
  expect(palette(id).colors).toHaveLength(count);
  return id;
}

describe("a new workspace", () => {
  it("starts on the dashboard, dark, empty, with default settings", () => {
    const s = state();
    expect(s.activeModule).toBe("dashboard");
    expect(s.activeProjectId).toBeNull();
    expect(s.theme).toBe("dark");
    for (const list of [s.palettes, s.gradients, s.projects, s.brandKits, s.history]) {
      expect(list).toEqual([]);
    }
    expect(s.settings).toEqual({
      defaultPaletteSize: 5,
      defaultHarmony: "analogous",
      copyFormat: "hex",
      showHexOnSwatch: true,
      reduceMotion: false,
      accentColor: "#6366f1",
    });
    expect(Object.keys(s.settings)).toEqual([
      "defaultPaletteSize",
      "defaultHarmony",
      "copyFormat",
      "showHexOnSwatch",
      "reduceMotion",
      "accentColor",
    ]);
  });
});

describe("palettes", () => {
  it("createPalette with no arguments: analogous, five colors, Palette 1, first, with a history entry", () => {
    const older = state().createPalette("older");
    tick();
    const id = state().createPalette();
    const p = palette(id);
    expect(state().palettes[0]).toBe(p);
    expect(p.name).toBe("Palette 2");
    expect(p.type).toBe("analogous");
    expect(p.colors).toHaveLength(5);
    expect(p.colors.every((t) => /^#[0-9a-f]{6}$/.test(t.hex) && !t.locked)).toBe(true);
    expect(p.createdAt).toBe(clock);
    expect(p.updatedAt).toBe(p.createdAt);
    expect(p.projectId).toBeNull();
    expect(p.favorite).toBe(false);
    expect(p.id).toMatch(/^pal_[0-9a-z]{11}$/);
    expect(Object.keys(p)).toEqual([
      "id", "name", "type", "colors", "createdAt", "updatedAt", "projectId", "favorite",
    ]);
    expect(state().history[0]).toMatchObject({ kind: "palette", value: id, meta: { name: "Palette 2" } });
    expect(state().history[1]).toMatchObject({ value: older });
  });

  it("names by the count of palettes before the call, whatever their names", () => {
    state().createPalette("x");
    state().createPalette("y");
    expect(palette(state().createPalette()).name).toBe("Palette 3");
    expect(palette(state().createPalette("")).name).toBe("");
  });

  it("takes type, count and project", () => {
    const p = palette(state().createPalette("T", "triadic", 3, "prj_1"));
    expect(p).toMatchObject({ type: "triadic", projectId: "prj_1" });
    expect(p.colors).toHaveLength(3);
  });

  it("listeners see the palette before its history entry", () => {
    const seen: [number, number][] = [];
    const stop = useStudio.subscribe((s) => seen.push([s.palettes.length, s.history.length]));
    state().createPalette();
    stop();
    expect(seen).toEqual([[1, 0], [1, 1]]);
  });

  it("duplicatePalette copies with new ids and ' (copy)', and writes no history", () => {
    const id = paletteWithColors(3);
    state().toggleColorLock(id, palette(id).colors[1]!.id);
    state().updatePalette(id, { favorite: true, projectId: "prj_a" });
    const historyBefore = state().history;
    tick();
    state().duplicatePalette(id);
    const [copy, original] = state().palettes as [Palette, Palette];
    expect(original.id).toBe(id);
    expect(copy.id).not.toBe(id);
    expect(copy.name).toBe("P (copy)");
    expect(copy).toMatchObject({ type: original.type, projectId: "prj_a", favorite: true });
    expect(copy.createdAt).toBe(clock);
    expect(copy.updatedAt).toBe(clock);
    copy.colors.forEach((t, i) => {
      const o = original.colors[i]!;
      expect(t.id).not.toBe(o.id);
      expect(t.id).toMatch(/^tok_/);
      expect({ ...t, id: o.id }).toEqual(o);
    });
    expect(state().history).toBe(historyBefore);
  });

  it("duplicates of an unknown id do nothing at all", () => {
    const before = state();
    expect(countChanges(() => {
      expect(state().duplicatePalette("nope")).toBeUndefined();
      state().duplicateGradient("nope");
    })).toBe(0);
    expect(state()).toBe(before);
  });

  it("replaceColor lower-cases, drops the name and locks", () => {
    const id = paletteWithColors(2);
    const [token, other] = palette(id).colors;
    tick();
    state().replaceColor(id, token!.id, "#ABCDEF");
    const replaced = palette(id).colors[0]!;
    expect(replaced).toEqual({ id: token!.id, hex: "#abcdef", locked: true, createdAt: token!.createdAt });
    expect("name" in replaced).toBe(false);
    expect(Object.keys(replaced)).toEqual(["id", "hex", "locked", "createdAt"]);
    expect(palette(id).colors[1]).toBe(other);
  });

  it("addColorToPalette stops at 20", () => {
    const id = paletteWithColors(19);
    state().addColorToPalette(id);
    expect(palette(id).colors).toHaveLength(20);
    const full = palette(id);
    tick();
    expect(countChanges(() => state().addColorToPalette(id))).toBe(1);
    expect(palette(id)).toBe(full);
  });

  it("removeColorFromPalette may empty a palette; regenerating it without a count keeps it empty", () => {
    const id = paletteWithColors(1);
    state().removeColorFromPalette(id, palette(id).colors[0]!.id);
    expect(palette(id).colors).toEqual([]);
    state().regeneratePaletteById(id);
    expect(palette(id).colors).toEqual([]);
    state().regeneratePaletteById(id, 4);
    expect(palette(id).colors).toHaveLength(4);
  });

  it("regeneratePaletteById keeps locked colors in place", () => {
    const id = paletteWithColors(3);
    const [first, , third] = palette(id).colors;
    state().toggleColorLock(id, first!.id);
    state().toggleColorLock(id, third!.id);
    state().regeneratePaletteById(id);
    const colors = palette(id).colors;
    expect(colors).toHaveLength(3);
    expect(colors[0]).toEqual({ ...first, locked: true });
    expect(colors[2]).toEqual({ ...third, locked: true });
  });

  it.each([
    [0, 2, ["b", "c", "a", "d"]],
    [3, 0, ["d", "a", "b", "c"]],
    [1, 1, ["a", "b", "c", "d"]],
    [0, 99, ["b", "c", "d", "a"]],
  ])("reorderColors from %i to %i", (from, to, order) => {
    const id = paletteWithColors(4);
    const ids = palette(id).colors.map((t) => t.id);
    const byLetter = Object.fromEntries(["a", "b", "c", "d"].map((l, i) => [l, ids[i]]));
    state().reorderColors(id, from, to);
    expect(palette(id).colors.map((t) => t.id)).toEqual(order.map((l) => byLetter[l]));
  });

  it("reorderColors with a from index past the end keeps every color", () => {
    const id = paletteWithColors(3);
    const before = palette(id).colors;
    state().reorderColors(id, 7, 0);
    expect(palette(id).colors).toEqual(before);
  });

  it("edits build new records and keep the untouched ones", () => {
    const a = state().createPalette("a");
    const b = state().createPalette("b");
    const oldA = palette(a);
    const oldB = palette(b);
    const oldList = state().palettes;
    state().updatePalette(a, { name: "A" });
    expect(state().palettes).not.toBe(oldList);
    expect(palette(b)).toBe(oldB);
    expect(palette(a)).not.toBe(oldA);
    expect(oldA.name).toBe("a");
  });

  it("updatePalette merges whatever the patch holds", () => {
    const id = state().createPalette("x");
    state().updatePalette(id, { name: "y", extra: 1 } as Partial<Palette>);
    expect(palette(id)).toMatchObject({ name: "y", extra: 1 });
  });

  it("deletePalette removes it", () => {
    const id = state().createPalette();
    state().deletePalette(id);
    expect(state().palettes).toEqual([]);
  });
});

describe("stamping", () => {
  // action, whether it sets updatedAt to now
  const paletteCases: [string, boolean, (id: string, tokenId: string) => void][] = [
    ["updatePalette", true, (id) => state().updatePalette(id, { name: "n" })],
    ["toggleColorLock", true, (id, t) => state().toggleColorLock(id, t)],
    ["toggleColorLock of an unknown token", true, (id) => state().toggleColorLock(id, "tok_none")],
    ["replaceColor", true, (id, t) => state().replaceColor(id, t, "#000000")],
    ["replaceColor of an unknown token", true, (id) => state().replaceColor(id, "tok_none", "#000000")],
    ["removeColorFromPalette", true, (id, t) => state().removeColorFromPalette(id, t)],
    ["addColorToPalette", true, (id) => state().addColorToPalette(id)],
    ["reorderColors", true, (id) => state().reorderColors(id, 0, 1)],
    ["regeneratePaletteById", true, (id) => state().regeneratePaletteById(id)],
    ["togglePaletteFavorite", false, (id) => state().togglePaletteFavorite(id)],
  ];

  it.each(paletteCases)("%s stamps: %s", (_name, stamps, act) => {
    const id = paletteWithColors(3);
    const createdAt = palette(id).createdAt;
    tick();
    act(id, palette(id).colors[0]!.id);
    expect(palette(id).updatedAt).toBe(stamps ? clock : createdAt);
  });

  it("updateProject, updateBrandKit and regenerateBrandKit stamp", () => {
    const prj = state().createProject("p");
    const kit = state().createBrandKit();
    const kit2 = state().createBrandKit();
    tick();
    state().updateProject(prj, { notes: "n" });
    state().updateBrandKit(kit, { name: "k" });
    state().regenerateBrandKit(kit2);
    expect(state().projects[0]!.updatedAt).toBe(clock);
    expect(state().brandKits.map((k) => k.updatedAt)).toEqual([clock, clock]);
  });

  it("gradient edits carry no timestamp", () => {
    const id = state().createGradient();
    const before = gradient(id);
    tick();
    state().updateGradient(id, { angle: 45 });
    state().updateGradientStop(id, before.stops[0]!.id, { position: 140 });
    expect(gradient(id)).toEqual({
      ...before,
      angle: 45,
      stops: [{ ...before.stops[0]!, position: 140 }, before.stops[1]],
    });
  });
});

describe("every call is a change", () => {
  const calls: [string, () => void][] = [
    ["setActiveModule to the same module", () => state().setActiveModule("dashboard")],
    ["setTheme to the same theme", () => state().setTheme("dark")],
    ["deletePalette of an unknown id", () => state().deletePalette("x")],
    ["updatePalette of an unknown id", () => state().updatePalette("x", { name: "n" })],
    ["toggleColorLock of an unknown palette", () => state().toggleColorLock("x", "y")],
    ["addColorToPalette of an unknown palette", () => state().addColorToPalette("x")],
    ["regeneratePaletteById of an unknown id", () => state().regeneratePaletteById("x")],
    ["removeGradientStop of an unknown gradient", () => state().removeGradientStop("x", "y")],
    ["updateProject of an unknown id", () => state().updateProject("x", {})],
    ["deleteProject of an unknown id", () => state().deleteProject("x")],
    ["regenerateBrandKit of an unknown id", () => state().regenerateBrandKit("x")],
    ["toggleHistoryFavorite of an unknown id", () => state().toggleHistoryFavorite("x")],
    ["clearHistory of an empty history", () => state().clearHistory()],
    ["updateSettings with an empty patch", () => state().updateSettings({})],
  ];

  it.each(calls)("%s notifies once", (_name, call) => {
    expect(countChanges(call)).toBe(1);
  });

  it("selector subscriptions fire only when the selection changes", () => {
    const seen: [string, string][] = [];
    const stop = useStudio.subscribe((s) => s.theme, (theme, previous) => seen.push([theme, previous]));
    state().setTheme("dark");
    state().toggleTheme();
    state().setActiveModule("palettes");
    stop();
    expect(seen).toEqual([["light", "dark"]]);
  });
});

describe("theme", () => {
  it.each([
    ["dark", "light"],
    ["light", "dark"],
    ["sepia", "dark"],
  ])("toggleTheme from %s gives %s", (from, to) => {
    useStudio.setState({ theme: from as "dark" });
    state().toggleTheme();
    expect(state().theme).toBe(to);
  });
});

describe("gradients", () => {
  it("createGradient: linear, 135 degrees, stops at 0 and 100, first", () => {
    state().createGradient("old");
    tick();
    const id = state().createGradient();
    const g = gradient(id);
    expect(state().gradients[0]).toBe(g);
    expect(g).toMatchObject({ name: "New Gradient", type: "linear", angle: 135, createdAt: clock });
    expect(g.stops.map((s) => s.position)).toEqual([0, 100]);
    expect(g.stops.every((s) => /^stop_/.test(s.id) && /^#[0-9a-f]{6}$/.test(s.hex))).toBe(true);
    expect(Object.keys(g)).toEqual(["id", "name", "type", "angle", "stops", "createdAt"]);
  });

  it.each([
    [[0, 100], 50],
    [[0, 50, 100], 25],
    [[0, 25, 50, 100], 38],
    [[100, 0, 50, 25], 38],
    [[10], 50],
    [[], 50],
  ])("a new stop among %j goes to %i", (positions, expected) => {
    const stops: GradientStop[] = positions.map((position, i) => ({ id: `s${i}`, hex: "#000", position }));
    expect(newStopPosition(stops)).toBe(expected);
  });

  it("addGradientStop appends in insertion order", () => {
    const id = state().createGradient();
    state().addGradientStop(id);
    state().addGradientStop(id);
    expect(gradient(id).stops.map((s) => s.position)).toEqual([0, 100, 50, 25]);
  });

  it("removeGradientStop keeps at least two stops", () => {
    const id = state().createGradient();
    const [first] = gradient(id).stops;
    state().removeGradientStop(id, first!.id);
    expect(gradient(id).stops).toHaveLength(2);
    state().addGradientStop(id);
    state().removeGradientStop(id, first!.id);
    expect(gradient(id).stops.map((s) => s.position)).toEqual([100, 50]);
  });

  it("duplicateGradient gives new stop ids and the time of the copy", () => {
    const id = state().createGradient("G");
    tick();
    state().duplicateGradient(id);
    const [copy, original] = state().gradients;
    expect(copy!.name).toBe("G (copy)");
    expect(copy!.createdAt).toBe(clock);
    expect(copy!.stops.map((s) => s.hex)).toEqual(original!.stops.map((s) => s.hex));
    copy!.stops.forEach((s, i) => expect(s.id).not.toBe(original!.stops[i]!.id));
  });

  it("hex of a stop is kept as typed", () => {
    const id = state().createGradient();
    state().updateGradientStop(id, gradient(id).stops[0]!.id, { hex: "#ABCDEF" });
    expect(gradient(id).stops[0]!.hex).toBe("#ABCDEF");
  });
});

describe("projects", () => {
  it("createProject leaves client out when none is given and draws a color when none is given", () => {
    const a = state().createProject("A");
    const b = state().createProject("B", "Client", "#112233");
    const [pb, pa] = state().projects;
    expect(pa!.id).toBe(a);
    expect(Object.keys(pa!)).toEqual(["id", "name", "color", "createdAt", "updatedAt"]);
    expect(pa!.color).toMatch(/^#[0-9a-f]{6}$/);
    expect(pb).toEqual({ id: b, name: "B", client: "Client", color: "#112233", createdAt: clock, updatedAt: clock });
    expect(Object.keys(pb!)).toEqual(["id", "name", "client", "color", "createdAt", "updatedAt"]);
  });

  it("deleteProject frees its palettes but not its brand kits, and keeps the active project", () => {
    const prj = state().createProject("P");
    const other = state().createProject("Q");
    const inside = state().createPalette("in", "analogous", 2, prj);
    const elsewhere = state().createPalette("out", "analogous", 2, other);
    const kit = state().createBrandKit("K", prj);
    state().setActiveProject(prj);
    const untouched = palette(elsewhere);
    state().deleteProject(prj);
    expect(state().projects.map((p) => p.id)).toEqual([other]);
    expect(palette(inside).projectId).toBeNull();
    expect(palette(elsewhere)).toBe(untouched);
    expect(state().brandKits.find((k) => k.id === kit)!.projectId).toBe(prj);
    expect(state().activeProjectId).toBe(prj);
  });
});

describe("brand kits", () => {
  it("createBrandKit fills the fixed roles and the gradient from primary and accent", () => {
    const id = state().createBrandKit();
    const kit = state().brandKits[0]!;
    expect(kit.id).toBe(id);
    expect(kit).toMatchObject({
      name: "New Brand Kit",
      background: "#0a0a0a",
      surface: "#161616",
      text: "#fafafa",
      typography: { heading: "Inter", body: "Inter", mono: "JetBrains Mono" },
      projectId: null,
      createdAt: clock,
      updatedAt: clock,
    });
    expect(kit.gradient).toBe(`linear-gradient(135deg, ${kit.primary}, ${kit.accent})`);
    expect(Object.keys(kit)).toEqual([
      "id", "name", "primary", "secondary", "accent", "background", "surface", "text",
      "typography", "gradient", "createdAt", "updatedAt", "projectId",
    ]);
  });

  it("regenerateBrandKit renews the three colors and the gradient only", () => {
    const id = state().createBrandKit("K", "prj_x");
    state().updateBrandKit(id, { text: "#000000" });
    const before = state().brandKits[0]!;
    state().regenerateBrandKit(id);
    const after = state().brandKits[0]!;
    expect(after.gradient).toBe(`linear-gradient(135deg, ${after.primary}, ${after.accent})`);
    const { primary, secondary, accent, gradient: g, updatedAt, ...rest } = after;
    const { primary: p0, secondary: s0, accent: a0, gradient: g0, updatedAt: u0, ...rest0 } = before;
    expect(rest).toEqual(rest0);
  });

  it("deleteBrandKit removes it", () => {
    const id = state().createBrandKit();
    state().deleteBrandKit(id);
    expect(state().brandKits).toEqual([]);
  });
});

describe("history", () => {
  const entry = (value: string): HistoryInput => ({ kind: "color", value, meta: { source: "test" } });

  it("pushHistory adds id and createdAt after the caller's fields, newest first", () => {
    state().pushHistory(entry("#111111"));
    state().pushHistory(entry("#222222"));
    const [newest] = state().history;
    expect(newest).toEqual({ kind: "color", value: "#222222", meta: { source: "test" }, id: newest!.id, createdAt: clock });
    expect(Object.keys(newest!)).toEqual(["kind", "value", "meta", "id", "createdAt"]);
    expect(newest!.id).toMatch(/^his_/);
  });

  it("keeps 200 after each push; a restored longer list stays until the next push", () => {
    for (let i = 0; i < 200; i++) state().pushHistory(entry(`#${i}`));
    state().pushHistory(entry("new"));
    expect(state().history).toHaveLength(MAX_HISTORY);
    expect(state().history[0]!.value).toBe("new");
    expect(state().history.at(-1)!.value).toBe("#1");

    const long = Array.from({ length: 250 }, (_, i) => ({ ...entry(`r${i}`), id: `his_${i}`, createdAt: i }));
    state().replaceAllState({ history: long });
    expect(state().history).toHaveLength(250);
    state().pushHistory(entry("after"));
    expect(state().history).toHaveLength(200);
  });

  it("toggleHistoryFavorite treats absent as false; delete and clear remove", () => {
    state().pushHistory(entry("a"));
    state().pushHistory(entry("b"));
    const [b, a] = state().history;
    state().toggleHistoryFavorite(a!.id);
    expect(state().history[1]!.favorite).toBe(true);
    state().toggleHistoryFavorite(a!.id);
    expect(state().history[1]!.favorite).toBe(false);
    expect("favorite" in state().history[0]!).toBe(false);
    state().deleteHistoryEntry(b!.id);
    expect(state().history.map((e) => e.value)).toEqual(["a"]);
    state().clearHistory();
    expect(state().history).toEqual([]);
  });
});

describe("settings", () => {
  it("updateSettings merges into the settings", () => {
    state().updateSettings({ copyFormat: "rgb" });
    state().updateSettings({ reduceMotion: true });
    expect(state().settings).toMatchObject({ copyFormat: "rgb", reduceMotion: true, defaultPaletteSize: 5 });
  });
});

describe("importPaletteData", () => {
  it("defaults to 'Imported' and the local date, type custom, source import", () => {
    const id = state().importPaletteData({ colors: [{ hex: "#AABBCC", name: "Sky" }, { hex: "#123456" }] });
    const p = palette(id);
    expect(state().palettes[0]).toBe(p);
    expect(p.name).toBe(`Imported ${new Date(clock).toLocaleDateString()}`);
    expect(p).toMatchObject({ type: "custom", projectId: null, favorite: false, createdAt: clock, updatedAt: clock });
    expect(p.colors.map((t) => t.hex)).toEqual(["#aabbcc", "#123456"]);
    expect(p.colors[0]!.name).toBe("Sky");
    expect("name" in p.colors[1]!).toBe(false);
    expect(state().history[0]).toMatchObject({ kind: "palette", value: id, meta: { name: p.name, source: "import" } });
  });

  it("keeps the given name and type, and takes any number of colors", () => {
    const colors = Array.from({ length: 30 }, () => ({ hex: "#000000" }));
    const p = palette(state().importPaletteData({ name: "Mine", type: "tetradic", colors }));
    expect(p).toMatchObject({ name: "Mine", type: "tetradic" });
    expect(p.colors).toHaveLength(30);
  });

  it.each([
    ["an entry without hex", [{ hex: "#000000" }, { name: "x" }]],
    ["a null entry", [null]],
    ["a numeric hex", [{ hex: 123 }]],
  ])("fails on %s before anything is added", (_name, colors) => {
    const before = state();
    expect(() => state().importPaletteData({ colors } as never)).toThrow();
    expect(state()).toBe(before);
  });
});

describe("replaceAllState", () => {
  const full: StudioSnapshot = {
    palettes: [],
    gradients: [],
    projects: [],
    brandKits: [],
    history: [],
    settings: { defaultPaletteSize: 8 } as never,
    theme: "light",
    activeProjectId: "prj_1",
  };

  it("replaces the persisted fields in one change and leaves the screen", () => {
    state().createPalette();
    state().setActiveModule("export");
    expect(countChanges(() => state().replaceAllState(full))).toBe(1);
    const s = state();
    expect(s.palettes).toEqual([]);
    expect(s.history).toEqual([]);
    expect(s.theme).toBe("light");
    expect(s.activeProjectId).toBe("prj_1");
    expect(s.activeModule).toBe("export");
    // Taken whole: no merge with the defaults.
    expect(s.settings).toEqual({ defaultPaletteSize: 8 });
  });

  it("falls back for what the snapshot lacks", () => {
    state().updateSettings({ copyFormat: "cmyk" });
    const settings = state().settings;
    state().setTheme("light");
    state().createPalette();
    state().replaceAllState({});
    const s = state();
    expect(s.settings).toBe(settings);
    expect(s.theme).toBe("dark");
    expect(s.activeProjectId).toBeNull();
    expect(s.palettes).toEqual([]);
  });
});

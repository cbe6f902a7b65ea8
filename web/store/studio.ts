// The studio store: the one owner of the workspace in memory. Screens read it
// through selectors and change it only through these actions.
import { create } from "zustand";
import { subscribeWithSelector } from "zustand/middleware";
import { randomHex } from "@/color";
import {
  generateBrandColors,
  generateHarmony,
  makeId,
  makeToken,
  regeneratePalette,
} from "@/color/generate";
import { now } from "@/color/random";
import type {
  BrandKit,
  ColorToken,
  Gradient,
  GradientStop,
  HistoryEntry,
  HistoryInput,
  ModuleKey,
  Palette,
  PaletteImportData,
  PaletteType,
  Project,
  StudioSettings,
  StudioSnapshot,
  StudioState,
  StudioTheme,
} from "./types";

export const MAX_PALETTE_COLORS = 20;
export const MAX_HISTORY = 200;

export interface StudioActions {
  setActiveModule(module: ModuleKey): void;
  setActiveProject(projectId: string | null): void;
  setTheme(theme: StudioTheme): void;
  toggleTheme(): void;

  createPalette(
    name?: string,
    type?: PaletteType,
    count?: number,
    projectId?: string | null,
  ): string;
  duplicatePalette(paletteId: string): void;
  deletePalette(paletteId: string): void;
  updatePalette(paletteId: string, patch: Partial<Palette>): void;
  regeneratePaletteById(paletteId: string, count?: number): void;
  toggleColorLock(paletteId: string, tokenId: string): void;
  replaceColor(paletteId: string, tokenId: string, hex: string): void;
  addColorToPalette(paletteId: string): void;
  removeColorFromPalette(paletteId: string, tokenId: string): void;
  reorderColors(paletteId: string, fromIndex: number, toIndex: number): void;
  togglePaletteFavorite(paletteId: string): void;

  createGradient(name?: string): string;
  duplicateGradient(gradientId: string): void;
  deleteGradient(gradientId: string): void;
  updateGradient(gradientId: string, patch: Partial<Gradient>): void;
  addGradientStop(gradientId: string): void;
  removeGradientStop(gradientId: string, stopId: string): void;
  updateGradientStop(gradientId: string, stopId: string, patch: Partial<GradientStop>): void;

  createProject(name: string, client?: string, color?: string): string;
  updateProject(projectId: string, patch: Partial<Project>): void;
  deleteProject(projectId: string): void;

  createBrandKit(name?: string, projectId?: string | null): string;
  updateBrandKit(brandKitId: string, patch: Partial<BrandKit>): void;
  deleteBrandKit(brandKitId: string): void;
  regenerateBrandKit(brandKitId: string): void;

  pushHistory(entry: HistoryInput): void;
  clearHistory(): void;
  toggleHistoryFavorite(entryId: string): void;
  deleteHistoryEntry(entryId: string): void;

  updateSettings(patch: Partial<StudioSettings>): void;
  importPaletteData(data: PaletteImportData): string;
  replaceAllState(snapshot: Partial<StudioSnapshot>): void;
}

export type StudioStore = StudioState & StudioActions;

export const DEFAULT_SETTINGS: StudioSettings = {
  defaultPaletteSize: 5,
  defaultHarmony: "analogous",
  copyFormat: "hex",
  showHexOnSwatch: true,
  reduceMotion: false,
  accentColor: "#6366f1",
};

export function initialStudioState(): StudioState {
  return {
    activeModule: "dashboard",
    activeProjectId: null,
    theme: "dark",
    palettes: [],
    gradients: [],
    projects: [],
    brandKits: [],
    history: [],
    settings: { ...DEFAULT_SETTINGS },
  };
}

/** The persisted fields, in their stored order. */
export function takeSnapshot(state: StudioState): StudioSnapshot {
  return {
    palettes: state.palettes,
    gradients: state.gradients,
    projects: state.projects,
    brandKits: state.brandKits,
    history: state.history,
    settings: state.settings,
    theme: state.theme,
    activeProjectId: state.activeProjectId,
  };
}

/** The store fields a snapshot replaces; absent parts fall back as on load. */
export function snapshotFields(
  snapshot: Partial<StudioSnapshot>,
  currentSettings: StudioSettings,
): Omit<StudioState, "activeModule"> {
  const list = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);
  return {
    palettes: list(snapshot.palettes),
    gradients: list(snapshot.gradients),
    projects: list(snapshot.projects),
    brandKits: list(snapshot.brandKits),
    history: list(snapshot.history),
    settings: snapshot.settings ?? currentSettings,
    theme: snapshot.theme ?? "dark",
    activeProjectId: snapshot.activeProjectId ?? null,
  };
}

const brandGradient = (primary: string, accent: string): string =>
  `linear-gradient(135deg, ${primary}, ${accent})`;

/** Round of the mean of the two middle positions; 50 with fewer than two stops. */
export function newStopPosition(stops: readonly GradientStop[]): number {
  const sorted = stops.map((s) => s.position).sort((a, b) => a - b);
  if (sorted.length < 2) return 50;
  const mid = Math.floor(sorted.length / 2);
  return Math.round((sorted[mid - 1]! + sorted[mid]!) / 2);
}

function withoutName(token: ColorToken): ColorToken {
  const { name: _dropped, ...rest } = token;
  return rest;
}

export const useStudio = create<StudioStore>()(
  subscribeWithSelector((set, get) => {
    // Every action notifies, even when nothing matched: auto-save counts on it.
    const touch = (): void => set({});

    const mapPalette = (id: string, edit: (p: Palette) => Palette): void =>
      set({ palettes: get().palettes.map((p) => (p.id === id ? edit(p) : p)) });

    // Token edits stamp the palette even when the token id matched nothing.
    const editTokens = (id: string, edit: (colors: ColorToken[]) => ColorToken[]): void =>
      mapPalette(id, (p) => ({ ...p, colors: edit(p.colors), updatedAt: now() }));

    const mapGradient = (id: string, edit: (g: Gradient) => Gradient): void =>
      set({ gradients: get().gradients.map((g) => (g.id === id ? edit(g) : g)) });

    const mapBrandKit = (id: string, edit: (k: BrandKit) => BrandKit): void =>
      set({ brandKits: get().brandKits.map((k) => (k.id === id ? edit(k) : k)) });

    const actions: StudioActions = {
      setActiveModule: (activeModule) => set({ activeModule }),
      setActiveProject: (activeProjectId) => set({ activeProjectId }),
      setTheme: (theme) => set({ theme }),
      toggleTheme: () => set({ theme: get().theme === "dark" ? "light" : "dark" }),

      createPalette(name, type = "analogous", count = 5, projectId = null) {
        const base = randomHex([55, 90], [42, 60]);
        const at = now();
        const palette: Palette = {
          id: makeId("pal"),
          name: name ?? `Palette ${get().palettes.length + 1}`,
          type,
          colors: generateHarmony(base, type, count).map((hex) => makeToken(hex)),
          createdAt: at,
          updatedAt: at,
          projectId,
          favorite: false,
        };
        set({ palettes: [palette, ...get().palettes] });
        get().pushHistory({ kind: "palette", value: palette.id, meta: { name: palette.name } });
        return palette.id;
      },

      duplicatePalette(paletteId) {
        const source = get().palettes.find((p) => p.id === paletteId);
        if (!source) return;
        const at = now();
        const copy: Palette = {
          ...source,
          id: makeId("pal"),
          name: `${source.name} (copy)`,
          colors: source.colors.map((t) => ({ ...t, id: makeId("tok") })),
          createdAt: at,
          updatedAt: at,
        };
        set({ palettes: [copy, ...get().palettes] });
      },

      deletePalette: (paletteId) =>
        set({ palettes: get().palettes.filter((p) => p.id !== paletteId) }),

      updatePalette: (paletteId, patch) =>
        mapPalette(paletteId, (p) => ({ ...p, ...patch, updatedAt: now() })),

      regeneratePaletteById: (paletteId, count) =>
        mapPalette(paletteId, (p) => ({
          ...p,
          colors: regeneratePalette(p.colors, p.type, count ?? p.colors.length),
          updatedAt: now(),
        })),

      toggleColorLock: (paletteId, tokenId) =>
        editTokens(paletteId, (colors) =>
          colors.map((t) => (t.id === tokenId ? { ...t, locked: !t.locked } : t)),
        ),

      replaceColor: (paletteId, tokenId, hex) =>
        editTokens(paletteId, (colors) =>
          colors.map((t) =>
            t.id === tokenId ? { ...withoutName(t), hex: hex.toLowerCase(), locked: true } : t,
          ),
        ),

      addColorToPalette(paletteId) {
        const palette = get().palettes.find((p) => p.id === paletteId);
        if (!palette || palette.colors.length >= MAX_PALETTE_COLORS) return touch();
        editTokens(paletteId, (colors) => [...colors, makeToken(randomHex([55, 90], [40, 65]))]);
      },

      removeColorFromPalette: (paletteId, tokenId) =>
        editTokens(paletteId, (colors) => colors.filter((t) => t.id !== tokenId)),

      reorderColors: (paletteId, fromIndex, toIndex) =>
        editTokens(paletteId, (colors) => {
          // A from index past the list would insert a hole; leave the order.
          if (!Number.isInteger(fromIndex) || fromIndex < 0 || fromIndex >= colors.length) {
            return colors;
          }
          const next = [...colors];
          const [moved] = next.splice(fromIndex, 1);
          next.splice(toIndex, 0, moved!);
          return next;
        }),

      togglePaletteFavorite: (paletteId) =>
        mapPalette(paletteId, (p) => ({ ...p, favorite: !p.favorite })),

      createGradient(name = "New Gradient") {
        const gradient: Gradient = {
          id: makeId("grad"),
          name,
          type: "linear",
          angle: 135,
          stops: [
            { id: makeId("stop"), hex: randomHex([65, 90], [40, 60]), position: 0 },
            { id: makeId("stop"), hex: randomHex([65, 90], [40, 60]), position: 100 },
          ],
          createdAt: now(),
        };
        set({ gradients: [gradient, ...get().gradients] });
        return gradient.id;
      },

      duplicateGradient(gradientId) {
        const source = get().gradients.find((g) => g.id === gradientId);
        if (!source) return;
        const copy: Gradient = {
          ...source,
          id: makeId("grad"),
          name: `${source.name} (copy)`,
          stops: source.stops.map((s) => ({ ...s, id: makeId("stop") })),
          createdAt: now(),
        };
        set({ gradients: [copy, ...get().gradients] });
      },

      deleteGradient: (gradientId) =>
        set({ gradients: get().gradients.filter((g) => g.id !== gradientId) }),

      updateGradient: (gradientId, patch) => mapGradient(gradientId, (g) => ({ ...g, ...patch })),

      addGradientStop: (gradientId) =>
        mapGradient(gradientId, (g) => ({
          ...g,
          stops: [
            ...g.stops,
            {
              id: makeId("stop"),
              hex: randomHex([60, 90], [40, 70]),
              position: newStopPosition(g.stops),
            },
          ],
        })),

      removeGradientStop: (gradientId, stopId) =>
        mapGradient(gradientId, (g) =>
          g.stops.length > 2 ? { ...g, stops: g.stops.filter((s) => s.id !== stopId) } : g,
        ),

      updateGradientStop: (gradientId, stopId, patch) =>
        mapGradient(gradientId, (g) => ({
          ...g,
          stops: g.stops.map((s) => (s.id === stopId ? { ...s, ...patch } : s)),
        })),

      createProject(name, client, color) {
        const at = now();
        const project: Project = {
          id: makeId("prj"),
          name,
          ...(client === undefined ? {} : { client }),
          color: color ?? randomHex([55, 85], [42, 60]),
          createdAt: at,
          updatedAt: at,
        };
        set({ projects: [project, ...get().projects] });
        return project.id;
      },

      updateProject: (projectId, patch) =>
        set({
          projects: get().projects.map((p) =>
            p.id === projectId ? { ...p, ...patch, updatedAt: now() } : p,
          ),
        }),

      deleteProject: (projectId) =>
        set({
          projects: get().projects.filter((p) => p.id !== projectId),
          palettes: get().palettes.map((p) =>
            p.projectId === projectId ? { ...p, projectId: null } : p,
          ),
        }),

      createBrandKit(name = "New Brand Kit", projectId = null) {
        const { primary, secondary, accent } = generateBrandColors();
        const at = now();
        const kit: BrandKit = {
          id: makeId("kit"),
          name,
          primary,
          secondary,
          accent,
          background: "#0a0a0a",
          surface: "#161616",
          text: "#fafafa",
          typography: { heading: "Inter", body: "Inter", mono: "JetBrains Mono" },
          gradient: brandGradient(primary, accent),
          createdAt: at,
          updatedAt: at,
          projectId,
        };
        set({ brandKits: [kit, ...get().brandKits] });
        return kit.id;
      },

      updateBrandKit: (brandKitId, patch) =>
        mapBrandKit(brandKitId, (k) => ({ ...k, ...patch, updatedAt: now() })),

      deleteBrandKit: (brandKitId) =>
        set({ brandKits: get().brandKits.filter((k) => k.id !== brandKitId) }),

      regenerateBrandKit: (brandKitId) =>
        mapBrandKit(brandKitId, (k) => {
          const { primary, secondary, accent } = generateBrandColors();
          return {
            ...k,
            primary,
            secondary,
            accent,
            gradient: brandGradient(primary, accent),
            updatedAt: now(),
          };
        }),

      pushHistory(entry) {
        set({ history: withHistoryEntry(get().history, entry, now()) });
      },

      clearHistory: () => set({ history: [] }),

      toggleHistoryFavorite: (entryId) =>
        set({
          history: get().history.map((e) =>
            e.id === entryId ? { ...e, favorite: !(e.favorite ?? false) } : e,
          ),
        }),

      deleteHistoryEntry: (entryId) =>
        set({ history: get().history.filter((e) => e.id !== entryId) }),

      updateSettings: (patch) => set({ settings: { ...get().settings, ...patch } }),

      importPaletteData(data) {
        const palette = paletteFromImport(data, now());
        set({ palettes: [palette, ...get().palettes] });
        get().pushHistory(importEntry(palette));
        return palette.id;
      },

      replaceAllState: (snapshot) => set(snapshotFields(snapshot, get().settings)),
    };

    return { ...initialStudioState(), ...actions };
  }),
);

/** `history` with the entry recorded at its head, as the store records it. */
export function withHistoryEntry(history: readonly HistoryEntry[], entry: HistoryInput, at: number): HistoryEntry[] {
  const added: HistoryEntry = { ...entry, id: makeId("his"), createdAt: at };
  return [added, ...history].slice(0, MAX_HISTORY);
}

/** The history entry an imported palette is recorded with. */
export function importEntry(palette: Palette): HistoryInput {
  return { kind: "palette", value: palette.id, meta: { name: palette.name, source: "import" } };
}

/**
 * The palette an import makes. Every color is checked before anything is
 * built, so a bad file leaves no trace.
 */
export function paletteFromImport(data: PaletteImportData, at: number): Palette {
  if (!Array.isArray(data.colors)) throw new Error("Palette colors must be a list");
  data.colors.forEach((c, i) => {
    if (c === null || typeof c !== "object" || typeof c.hex !== "string") {
      throw new Error(`Color ${i + 1} has no hex text`);
    }
  });
  return {
    id: makeId("pal"),
    name: data.name ?? `Imported ${new Date(at).toLocaleDateString()}`,
    type: (data.type ?? "custom") as PaletteType,
    colors: data.colors.map((c) => {
      const token = makeToken(c.hex);
      return typeof c.name === "string" ? { ...token, name: c.name } : withoutName(token);
    }),
    createdAt: at,
    updatedAt: at,
    projectId: null,
    favorite: false,
  };
}

function findById<T extends { id: string }>(list: readonly T[], id: string | null | undefined): T | null {
  if (!id) return null;
  return list.find((item) => item.id === id) ?? null;
}

export function useActivePalette(id: string | null | undefined): Palette | null {
  return useStudio((s) => findById(s.palettes, id));
}

export function useActiveGradient(id: string | null | undefined): Gradient | null {
  return useStudio((s) => findById(s.gradients, id));
}

export function useActiveBrandKit(id: string | null | undefined): BrandKit | null {
  return useStudio((s) => findById(s.brandKits, id));
}

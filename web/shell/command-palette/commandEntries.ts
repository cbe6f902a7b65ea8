import { defaultFilter } from "cmdk";
import type { LucideIcon } from "lucide-react";
import { FileDown, Lock, Palette, Plus } from "lucide-react";
import { recordAudit } from "@/store";
import type { ModuleKey } from "@/store/types";
import { notify } from "@/shell/ui";
import { moduleIcon } from "../modules";

/** What an entry's action may do; the palette binds it to the stores. */
export interface CommandContext {
  /** Switches the module and closes the palette. */
  openModule(key: ModuleKey): void;
  close(): void;
  createPalette(): string;
  createGradient(): string;
  createBrandKit(): string;
  toggleTheme(): void;
  lockStudio(): Promise<void>;
}

export type CommandGroupName = "Navigate" | "Create" | "Preferences" | "Security" | "Export";

export interface CommandEntry {
  id: string;
  label: string;
  icon: LucideIcon;
  group: CommandGroupName;
  hint?: string;
  keywords?: readonly string[];
  action(ctx: CommandContext): void;
}

// A failed audit write is not the user's concern here.
const ignore = (): void => undefined;

const navigate = (
  id: string,
  label: string,
  key: ModuleKey,
  keywords?: readonly string[],
): CommandEntry => ({
  id,
  label,
  icon: moduleIcon(key),
  group: "Navigate",
  ...(keywords && { keywords }),
  action: (ctx) => ctx.openModule(key),
});

// No entry opens the bulk generator: the sidebar and its shortcut do.
export const commandEntries: readonly CommandEntry[] = [
  navigate("nav-dashboard", "Dashboard", "dashboard"),
  navigate("nav-generator", "Color Generator", "generator", ["random", "harmony"]),
  navigate("nav-palettes", "Palette Manager", "palettes"),
  navigate("nav-gradient", "Gradient Studio", "gradient"),
  navigate("nav-brand", "Brand Kit Builder", "brand"),
  navigate("nav-picker", "Color Picker", "picker", ["eyedropper", "image"]),
  navigate("nav-accessibility", "Accessibility Checker", "accessibility", ["wcag", "contrast"]),
  navigate("nav-projects", "Projects", "projects"),
  navigate("nav-history", "History", "history"),
  navigate("nav-export", "Export Center", "export"),
  navigate("nav-security", "Security Center", "security"),
  navigate("nav-settings", "Settings", "settings"),
  {
    id: "action-new-palette",
    label: "New Palette",
    icon: Plus,
    group: "Create",
    action(ctx) {
      const id = ctx.createPalette();
      notify.success("Palette created");
      recordAudit("palette.create", id).catch(ignore);
      ctx.openModule("palettes");
    },
  },
  {
    id: "action-new-gradient",
    label: "New Gradient",
    icon: Plus,
    group: "Create",
    action(ctx) {
      ctx.createGradient();
      notify.success("Gradient created");
      ctx.openModule("gradient");
    },
  },
  {
    id: "action-new-brandkit",
    label: "New Brand Kit",
    icon: Plus,
    group: "Create",
    action(ctx) {
      ctx.createBrandKit();
      notify.success("Brand kit created");
      ctx.openModule("brand");
    },
  },
  {
    id: "action-toggle-theme",
    label: "Toggle Theme",
    icon: Palette,
    group: "Preferences",
    hint: "Dark / Light",
    action(ctx) {
      ctx.toggleTheme();
      ctx.close();
    },
  },
  {
    id: "action-lock",
    label: "Lock Studio",
    icon: Lock,
    group: "Security",
    hint: "Unlock required to continue",
    action(ctx) {
      // lockStudio queues its own entry first; the audit log keeps call order.
      ctx.lockStudio().catch(ignore);
      recordAudit("storage.lock", "via command palette").catch(ignore);
      ctx.close();
      notify.success("Studio locked");
    },
  },
  {
    id: "action-export",
    label: "Open Export Center",
    icon: FileDown,
    group: "Export",
    action: (ctx) => ctx.openModule("export"),
  },
];

/** What the filter matches: label, hint and keywords, blank-separated. */
export function filterText(entry: CommandEntry): string {
  return `${entry.label} ${entry.hint ?? ""} ${(entry.keywords ?? []).join(" ")}`;
}

/** The groups in the order in which they first occur in the list. */
export function groupEntries(
  entries: readonly CommandEntry[],
): [CommandGroupName, CommandEntry[]][] {
  const groups = new Map<CommandGroupName, CommandEntry[]>();
  for (const entry of entries) {
    const list = groups.get(entry.group) ?? [];
    list.push(entry);
    groups.set(entry.group, list);
  }
  return [...groups];
}

type EntryGroups = [CommandGroupName, CommandEntry[]][];

/**
 * The groups ordered by their best-matching entry, best first (list order on
 * ties and for an empty search). The command menu ranks items inside a group
 * itself, but its own reordering of groups finds no group to move.
 */
export function orderGroups(groups: EntryGroups, search: string): EntryGroups {
  if (search.trim() === "") return groups;
  const best = (entries: CommandEntry[]) =>
    Math.max(0, ...entries.map((e) => defaultFilter(filterText(e), search)));
  return groups
    .map((group, index) => ({ group, index, score: best(group[1]) }))
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .map(({ group }) => group);
}

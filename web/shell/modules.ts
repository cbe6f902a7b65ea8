// The thirteen modules of the studio, shared by the sidebar, the dashboard and
// the command palette.
import type { LucideIcon } from "lucide-react";
import {
  Accessibility,
  Blend,
  Download,
  FolderKanban,
  Grid3x3,
  History,
  LayoutDashboard,
  Package,
  Pipette,
  Settings,
  Shield,
  Sparkles,
  SwatchBook,
} from "lucide-react";
import type { ModuleKey } from "@/store/types";

export type ModuleGroup = "studio" | "library" | "tools" | "system";

export interface StudioModule {
  key: ModuleKey;
  label: string;
  icon: LucideIcon;
  /** One character; matched case-insensitively with Ctrl or Cmd. */
  shortcut: string;
  group: ModuleGroup;
}

export const studioModules: readonly StudioModule[] = [
  { key: "dashboard", label: "Dashboard", icon: LayoutDashboard, shortcut: "1", group: "studio" },
  { key: "generator", label: "Color Generator", icon: Sparkles, shortcut: "2", group: "studio" },
  { key: "bulk", label: "Bulk Generator", icon: Grid3x3, shortcut: "B", group: "studio" },
  { key: "palettes", label: "Palette Manager", icon: SwatchBook, shortcut: "3", group: "studio" },
  { key: "gradient", label: "Gradient Studio", icon: Blend, shortcut: "4", group: "studio" },
  { key: "brand", label: "Brand Kit Builder", icon: Package, shortcut: "5", group: "studio" },
  { key: "picker", label: "Color Picker", icon: Pipette, shortcut: "6", group: "tools" },
  { key: "accessibility", label: "Accessibility", icon: Accessibility, shortcut: "7", group: "tools" },
  { key: "projects", label: "Projects", icon: FolderKanban, shortcut: "8", group: "library" },
  { key: "history", label: "History", icon: History, shortcut: "9", group: "library" },
  { key: "export", label: "Export Center", icon: Download, shortcut: "0", group: "library" },
  { key: "security", label: "Security Center", icon: Shield, shortcut: "S", group: "system" },
  { key: "settings", label: "Settings", icon: Settings, shortcut: ",", group: "system" },
];

export const moduleGroups: Readonly<Record<ModuleGroup, string>> = {
  studio: "Studio",
  library: "Library",
  tools: "Tools",
  system: "System",
};

/** The order in which the sidebar shows the groups. */
export const sidebarGroupOrder: readonly ModuleGroup[] = ["studio", "tools", "library", "system"];

const byKey = new Map(studioModules.map((m) => [m.key as string, m]));

/** The module row of a key, or undefined for a text that is no module key. */
export function findModule(key: string): StudioModule | undefined {
  return byKey.get(key);
}

/** The icon of a module key; every caller passes a real key. */
export function moduleIcon(key: ModuleKey): LucideIcon {
  return byKey.get(key)!.icon;
}

/** Every value that is not one of the other twelve keys shows the dashboard. */
export function resolveModule(key: string): ModuleKey {
  return byKey.has(key) ? (key as ModuleKey) : "dashboard";
}

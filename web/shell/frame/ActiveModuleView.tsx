import { lazy, Suspense, type ComponentType } from "react";
import { useStudio } from "@/store";
import type { ModuleKey } from "@/store/types";
import { DashboardScreen } from "../dashboard/DashboardScreen";
import { resolveModule } from "../modules";

// Every screen but the first one is its own chunk, fetched on first use, so
// the start-up script holds only the frame and the dashboard.
const screen = <K extends string>(load: () => Promise<Record<K, ComponentType>>, name: K) =>
  lazy(() => load().then((m) => ({ default: m[name] })));

/** The screen of each module. */
export const moduleScreens: Readonly<Record<ModuleKey, ComponentType>> = {
  dashboard: DashboardScreen,
  generator: screen(() => import("@/generators/ColorGeneratorScreen"), "ColorGeneratorScreen"),
  bulk: screen(() => import("@/generators/bulk/BulkGeneratorScreen"), "BulkGeneratorScreen"),
  palettes: screen(() => import("@/palettes/manager/PaletteManagerScreen"), "PaletteManagerScreen"),
  gradient: screen(() => import("@/gradients/GradientStudioScreen"), "GradientStudioScreen"),
  brand: screen(() => import("@/brand/BrandKitBuilderScreen"), "BrandKitBuilderScreen"),
  picker: screen(() => import("@/picker/ColorPickerScreen"), "ColorPickerScreen"),
  accessibility: screen(() => import("@/accessibility/AccessibilityCheckerScreen"), "AccessibilityCheckerScreen"),
  projects: screen(() => import("@/library/projects/ProjectsScreen"), "ProjectsScreen"),
  history: screen(() => import("@/library/history/HistoryScreen"), "HistoryScreen"),
  export: screen(() => import("@/library/export/ExportCenterScreen"), "ExportCenterScreen"),
  security: screen(() => import("@/settings/security/SecurityCenterScreen"), "SecurityCenterScreen"),
  settings: screen(() => import("@/settings/preferences/SettingsScreen"), "SettingsScreen"),
};

declare global {
  interface Window {
    /**
     * End-to-end hook: while true, whatever screen this view renders next
     * throws during render, so the crash screen can be shown on demand.
     */
    __pigmoraTestThrow?: boolean;
  }
}

function TestCrash(): never {
  throw new Error("Test crash requested");
}

const testThrowRequested = (): boolean =>
  typeof window !== "undefined" && window.__pigmoraTestThrow === true;

/** The active module's screen; unknown keys show the dashboard. */
export function ActiveModuleView() {
  const activeModule = useStudio((s) => s.activeModule);
  const key = resolveModule(activeModule);
  const Screen = testThrowRequested() ? TestCrash : moduleScreens[key];
  // A boundary of its own per module (the key also remounts the screen on
  // every switch, dropping its local state): the screen left goes at once.
  // Under one shared boundary React keeps it mounted, hidden and with its
  // effects running, until the next screen's chunk has loaded. The module's
  // element appears with its screen, so nothing finds one not there yet.
  return (
    <Suspense key={key} fallback={<div className="h-full w-full" aria-busy="true" />}>
      <div data-module={key} className="studio-pane h-full w-full">
        <Screen />
      </div>
    </Suspense>
  );
}

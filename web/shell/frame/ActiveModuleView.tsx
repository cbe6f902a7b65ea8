import type { ComponentType } from "react";
import { AccessibilityCheckerScreen } from "@/accessibility";
import { BrandKitBuilderScreen } from "@/brand";
import { BulkGeneratorScreen, ColorGeneratorScreen } from "@/generators";
import { GradientStudioScreen } from "@/gradients";
import { ExportCenterScreen } from "@/library/export";
import { HistoryScreen } from "@/library/history";
import { ProjectsScreen } from "@/library/projects";
import { PaletteManagerScreen } from "@/palettes/manager";
import { ColorPickerScreen } from "@/picker";
import { SecurityCenterScreen, SettingsScreen } from "@/settings";
import { useStudio } from "@/store";
import type { ModuleKey } from "@/store/types";
import { DashboardScreen } from "../dashboard/DashboardScreen";
import { resolveModule } from "../modules";

/** The screen of each module. */
export const moduleScreens: Readonly<Record<ModuleKey, ComponentType>> = {
  dashboard: DashboardScreen,
  generator: ColorGeneratorScreen,
  bulk: BulkGeneratorScreen,
  palettes: PaletteManagerScreen,
  gradient: GradientStudioScreen,
  brand: BrandKitBuilderScreen,
  picker: ColorPickerScreen,
  accessibility: AccessibilityCheckerScreen,
  projects: ProjectsScreen,
  history: HistoryScreen,
  export: ExportCenterScreen,
  security: SecurityCenterScreen,
  settings: SettingsScreen,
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
  // The key remounts the screen on every switch, dropping its local state.
  return (
    <div key={key} data-module={key} className="h-full w-full">
      <Screen />
    </div>
  );
}

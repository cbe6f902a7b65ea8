import { useEffect } from "react";
import { BRAND, useStudio } from "@/store";
import type { ModuleKey } from "@/store/types";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/shell/ui";
import { moduleGroups, sidebarGroupOrder, studioModules, type StudioModule } from "../modules";
import { LogoTile } from "./LogoTile";
import { moduleForShortcut } from "./shortcuts";

function useModuleCounts(): Partial<Record<ModuleKey, number>> {
  const palettes = useStudio((s) => s.palettes.length);
  const gradients = useStudio((s) => s.gradients.length);
  const projects = useStudio((s) => s.projects.length);
  return { palettes, gradient: gradients, projects };
}

function useModuleShortcuts(open: (key: ModuleKey) => void): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const key = moduleForShortcut(event);
      if (key === null) return;
      event.preventDefault();
      open(key);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [open]);
}

function NavItem({ module, active, count, onOpen }: {
  module: StudioModule;
  active: boolean;
  count: number | undefined;
  onOpen: (key: ModuleKey) => void;
}) {
  const Icon = module.icon;
  const counted = count !== undefined && count > 0;
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          className="studio-nav-item flex w-full items-center gap-2 rounded-md px-2.5 py-1.5 text-sm text-sidebar-foreground/80 transition-colors hover:bg-sidebar-accent hover:text-sidebar-accent-foreground"
          data-active={active ? "true" : "false"}
          data-module-key={module.key}
          aria-current={active ? "page" : undefined}
          onClick={() => onOpen(module.key)}
        >
          <Icon className="studio-nav-icon size-4 shrink-0" />
          <span className="min-w-0 flex-1 truncate text-left">{module.label}</span>
          {counted && (
            <span
              data-slot="nav-count"
              className="shrink-0 rounded bg-foreground/5 px-1.5 py-0.5 font-mono text-[10px] text-muted-foreground"
            >
              {count}
            </span>
          )}
          {/* Beside a count the hint would cut the label at the narrowest window; the tooltip has it. */}
          <kbd className={`hidden font-mono text-[9px] text-muted-foreground ${counted ? "xl:inline" : "lg:inline"}`}>
            ⌘{module.shortcut}
          </kbd>
        </button>
      </TooltipTrigger>
      <TooltipContent side="right">
        {module.label}
        <span className="ml-2 text-primary-foreground/70">⌘{module.shortcut}</span>
      </TooltipContent>
    </Tooltip>
  );
}

/** The module list on the left, with the module shortcuts. */
export function Sidebar() {
  const activeModule = useStudio((s) => s.activeModule);
  const setActiveModule = useStudio((s) => s.setActiveModule);
  const counts = useModuleCounts();
  useModuleShortcuts(setActiveModule);

  return (
    <aside className="studio-pane flex h-full w-56 shrink-0 flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground">
      <div className="flex items-center gap-2.5 border-b border-sidebar-border px-4 py-3">
        <LogoTile size={28} />
        <div className="min-w-0">
          <div className="truncate text-xs font-bold">{BRAND.company}</div>
          <div className="truncate text-[10px] text-muted-foreground">
            {BRAND.product} v{BRAND.version}
          </div>
        </div>
      </div>

      <TooltipProvider delayDuration={400}>
        <nav aria-label="Modules" className="studio-scroll flex-1 overflow-y-auto px-2 py-3">
          {sidebarGroupOrder.map((group) => (
            <div key={group} className="mb-4 last:mb-0">
              <div className="mb-1 px-2.5 text-[10px] font-semibold tracking-wider text-muted-foreground uppercase">
                {moduleGroups[group]}
              </div>
              {studioModules
                .filter((m) => m.group === group)
                .map((m) => (
                  <NavItem
                    key={m.key}
                    module={m}
                    active={m.key === activeModule}
                    count={counts[m.key]}
                    onOpen={setActiveModule}
                  />
                ))}
            </div>
          ))}
        </nav>
      </TooltipProvider>

      <div className="border-t border-sidebar-border px-4 py-3 text-[10px] text-muted-foreground">
        <div className="flex items-center justify-between">
          <span>Encrypted storage</span>
          <span className="font-mono text-emerald-500">● AES-GCM</span>
        </div>
        <div className="mt-1 text-[9px]">{BRAND.copyright}</div>
      </div>
    </aside>
  );
}

import { useEffect } from "react";
import { Minus, Moon, Square, Sun, X } from "lucide-react";
import { BRAND, useStudio } from "@/store";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/shell/ui";

// Decorative only: the window keeps its native frame for these actions.
const windowDots = [
  { fill: "bg-[#ff5f57]", title: "Close", Glyph: X },
  { fill: "bg-[#febc2e]", title: "Minimize", Glyph: Minus },
  { fill: "bg-[#28c840]", title: "Maximize", Glyph: Square },
] as const;

/** "palettes" -> "Palettes": the key itself, not the module's label. */
export function moduleWord(key: string): string {
  return key.charAt(0).toUpperCase() + key.slice(1);
}

function useDocumentTheme(theme: string): void {
  useEffect(() => {
    const root = document.documentElement;
    root.classList.remove("dark", "light");
    root.classList.add(theme);
    // Nothing removes it again: the lock screen keeps the last theme.
  }, [theme]);
}

/** The bar across the top: window dots, where the user is, the theme toggle. */
export function TitleBar() {
  const theme = useStudio((s) => s.theme);
  const activeModule = useStudio((s) => s.activeModule);
  const toggleTheme = useStudio((s) => s.toggleTheme);
  useDocumentTheme(theme);
  const dark = theme === "dark";

  return (
    <header className="studio-drag studio-glass relative z-50 flex h-9 items-center justify-between border-b border-sidebar-border bg-sidebar select-none">
      <div className="studio-no-drag studio-window-controls">
        {windowDots.map(({ fill, title, Glyph }) => (
          <span
            key={title}
            title={title}
            className={`studio-window-dot group flex items-center justify-center ${fill}`}
          >
            <Glyph className="size-2 text-black/60 opacity-0 group-hover:opacity-100" strokeWidth={3} />
          </span>
        ))}
      </div>

      <div
        data-slot="title-bar-location"
        className="absolute left-1/2 flex -translate-x-1/2 items-center gap-1.5 text-xs font-semibold tracking-wide"
      >
        <span className="text-foreground">{BRAND.company}</span>
        <span className="text-muted-foreground/50">/</span>
        <span className="text-muted-foreground">{BRAND.product}</span>
        <span className="text-muted-foreground/50">/</span>
        <span className="text-muted-foreground" data-slot="title-bar-module">
          {moduleWord(activeModule)}
        </span>
      </div>

      <div className="studio-no-drag flex items-center gap-2 px-3">
        <TooltipProvider delayDuration={300}>
          <Tooltip>
            <TooltipTrigger asChild>
              <button
                type="button"
                aria-label="Toggle theme"
                onClick={toggleTheme}
                className="flex size-6 items-center justify-center rounded-md text-muted-foreground transition-colors hover:bg-sidebar-accent hover:text-foreground"
              >
                {dark ? (
                  <Sun className="size-3.5" data-icon="sun" />
                ) : (
                  <Moon className="size-3.5" data-icon="moon" />
                )}
              </button>
            </TooltipTrigger>
            <TooltipContent side="bottom">Toggle {dark ? "light" : "dark"} mode</TooltipContent>
          </Tooltip>
        </TooltipProvider>
        <div className="hidden items-center gap-1.5 text-[10px] text-muted-foreground md:flex">
          <span className="size-1.5 rounded-full bg-emerald-500" />
          <span>v{BRAND.version} · offline</span>
        </div>
      </div>
    </header>
  );
}

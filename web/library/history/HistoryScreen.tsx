import { useCallback, useMemo, useState } from "react";
import { AnimatePresence } from "motion/react";
import { HistoryIcon, SearchIcon, StarIcon, Trash2Icon } from "lucide-react";
import type { ColorToken } from "@/color";
import { useStudio } from "@/store";
import { Button, Input, notify } from "@/shell/ui";
import { ANIMATED_LIST_LIMIT } from "@/shell/motion/listMotion";
import { PopOutWhenLeaving } from "@/shell/motion/PopOutWhenLeaving";
import { PageHeader } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import { HistoryRow } from "./HistoryRow";
import { filterHistory, initialHistoryFilters, kindFilters, type HistoryFilters } from "./historyFilters";

const noColors: readonly ColorToken[] = [];

export function HistoryScreen() {
  const history = useStudio((s) => s.history);
  const palettes = useStudio((s) => s.palettes);
  const clearHistory = useStudio((s) => s.clearHistory);
  const toggleHistoryFavorite = useStudio((s) => s.toggleHistoryFavorite);
  const deleteHistoryEntry = useStudio((s) => s.deleteHistoryEntry);
  const setActiveModule = useStudio((s) => s.setActiveModule);

  const [filters, setFilters] = useState<HistoryFilters>(initialHistoryFilters);
  const setFilter = <K extends keyof HistoryFilters>(key: K, value: HistoryFilters[K]) =>
    setFilters((f) => ({ ...f, [key]: value }));

  const shown = useMemo(() => filterHistory(history, filters), [history, filters]);
  const paletteColors = useMemo(() => new Map(palettes.map((p) => [p.id, p.colors])), [palettes]);
  const viewPalettes = useCallback(() => setActiveModule("palettes"), [setActiveModule]);

  function clearAll() {
    clearHistory();
    notify.success("History cleared");
  }

  return (
    <div data-testid="history-screen" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[64rem] p-6">
        <PageHeader
          title="History"
          description="Every color, palette, and gradient you've generated. Search, favorite, restore."
          icon={HistoryIcon}
          actions={
            <Button
              variant="outline"
              size="sm"
              data-testid="history-clear"
              disabled={history.length === 0}
              onClick={clearAll}
              className="text-destructive hover:text-destructive"
            >
              <Trash2Icon />
              Clear all
            </Button>
          }
        />

        <div className="mb-4 flex flex-wrap items-center gap-2">
          <div className="relative min-w-[200px] flex-1">
            <SearchIcon
              aria-hidden
              className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
            />
            <Input
              aria-label="Search history"
              data-testid="history-search"
              placeholder="Search history…"
              className="pl-9"
              value={filters.search}
              onChange={(event) => setFilter("search", event.target.value)}
            />
          </div>
          <div role="group" aria-label="Kind" className="flex rounded-md bg-muted p-0.5">
            {kindFilters.map(({ value, label }) => (
              <button
                key={value}
                type="button"
                aria-pressed={filters.kind === value}
                data-testid={`history-kind-${value}`}
                onClick={() => setFilter("kind", value)}
                className={cn(
                  "rounded-sm px-3 py-1 text-xs font-medium text-muted-foreground transition-colors",
                  filters.kind === value && "bg-background text-foreground shadow-sm",
                )}
              >
                {label}
              </button>
            ))}
          </div>
          <Button
            variant={filters.favoritesOnly ? "default" : "outline"}
            size="sm"
            aria-pressed={filters.favoritesOnly}
            data-testid="history-favorites"
            onClick={() => setFilter("favoritesOnly", !filters.favoritesOnly)}
          >
            <StarIcon className={cn(filters.favoritesOnly && "fill-current")} />
            Favorites
          </Button>
        </div>

        {shown.length === 0 ? (
          <div
            data-testid="history-empty"
            className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
          >
            <HistoryIcon aria-hidden className="size-8 text-muted-foreground" />
            <p className="text-sm font-semibold">No history yet</p>
            <p className="text-xs text-muted-foreground">Generate colors and palettes to populate your history.</p>
          </div>
        ) : (
          <div data-testid="history-list" className="flex flex-col gap-2">
            <AnimatePresence mode="sync">
              {shown.map((entry) => (
                <PopOutWhenLeaving key={entry.id}>
                  <HistoryRow
                    entry={entry}
                    paletteColors={entry.kind === "palette" ? (paletteColors.get(entry.value) ?? noColors) : noColors}
                    onToggleFavorite={toggleHistoryFavorite}
                    onDelete={deleteHistoryEntry}
                    onViewPalettes={viewPalettes}
                    slides={shown.length <= ANIMATED_LIST_LIMIT}
                  />
                </PopOutWhenLeaving>
              ))}
            </AnimatePresence>
          </div>
        )}
      </div>
    </div>
  );
}

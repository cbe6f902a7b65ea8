import { useCallback, useDeferredValue, useMemo, useRef, useState } from "react";
import { PlusIcon, SearchIcon, StarIcon, SwatchBookIcon, Trash2Icon } from "lucide-react";
import { useStudio } from "@/store";
import type { Palette } from "@/store/types";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  notify,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import { PaletteCard } from "./PaletteCard";
import { PaletteEditor } from "./PaletteEditor";
import { PaletteGrid } from "./PaletteGrid";
import {
  filterPalettes,
  initialFilters,
  isTypeFilter,
  typeFilterOptions,
  type PaletteFilters,
} from "./paletteFilters";

export function PaletteManagerScreen() {
  const palettes = useStudio((s) => s.palettes);
  const projects = useStudio((s) => s.projects);
  const createPalette = useStudio((s) => s.createPalette);
  const deletePalette = useStudio((s) => s.deletePalette);
  const duplicatePalette = useStudio((s) => s.duplicatePalette);
  const regeneratePaletteById = useStudio((s) => s.regeneratePaletteById);
  const togglePaletteFavorite = useStudio((s) => s.togglePaletteFavorite);

  const [filters, setFilters] = useState<PaletteFilters>(initialFilters);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [deletingId, setDeletingId] = useState<string | null>(null);

  // The field shows each keystroke at once; the cards follow when the page has time.
  const listFilters = useDeferredValue(filters);
  const shown = useMemo(() => filterPalettes(palettes, listFilters), [palettes, listFilters]);
  const projectNames = useMemo(() => new Map(projects.map((p) => [p.id, p.name])), [projects]);

  // A palette deleted while its dialog is open closes that dialog.
  const editing = editingId === null ? undefined : palettes.find((p) => p.id === editingId);
  const deleting = deletingId === null ? undefined : palettes.find((p) => p.id === deletingId);
  if (editingId !== null && editing === undefined) setEditingId(null);
  if (deletingId !== null && deleting === undefined) setDeletingId(null);
  // The last palette shown stays in the dialog while it fades out.
  const [inEditor, setInEditor] = useState<Palette | undefined>(undefined);
  if (editing !== undefined && editing !== inEditor) setInEditor(editing);

  const setFilter = <K extends keyof PaletteFilters>(key: K, value: PaletteFilters[K]) =>
    setFilters((f) => ({ ...f, [key]: value }));

  function newPalette() {
    const id = createPalette(undefined, "analogous", 5, null);
    notify.success("New palette created");
    setEditingId(id);
  }

  function confirmDelete() {
    if (deleting === undefined) return;
    deletePalette(deleting.id);
    setDeletingId(null);
    notify.success("Palette deleted");
  }

  const cardActions = useMemo(
    () => ({
      onOpen: setEditingId,
      onToggleFavorite: togglePaletteFavorite,
      onShuffle: (id: string) => regeneratePaletteById(id),
      onDuplicate: duplicatePalette,
      onDelete: setDeletingId,
    }),
    [togglePaletteFavorite, regeneratePaletteById, duplicatePalette],
  );

  const card = useCallback(
    (palette: Palette, animated: boolean) => (
      <PaletteCard
        key={palette.id}
        palette={palette}
        projectName={palette.projectId === null ? undefined : projectNames.get(palette.projectId)}
        animated={animated}
        {...cardActions}
      />
    ),
    [projectNames, cardActions],
  );
  const scroller = useRef<HTMLDivElement>(null);

  const newButton = (testId: string) => (
    <Button size="sm" data-testid={testId} onClick={newPalette}>
      <PlusIcon />
      New Palette
    </Button>
  );

  return (
    <div ref={scroller} data-testid="palette-manager" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[1280px] p-6">
        <PageHeader
          title="Palette Manager"
          description="Create, organize, lock, and export professional color palettes."
          icon={SwatchBookIcon}
          actions={newButton("palette-new")}
        />

        <div className="mb-4 flex flex-wrap items-center gap-2">
          <div className="relative min-w-[200px] flex-1">
            <SearchIcon className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" />
            <Input
              aria-label="Search palettes"
              data-testid="palette-search"
              placeholder="Search palettes…"
              className="h-9 pl-9"
              value={filters.searchText}
              onChange={(event) => setFilter("searchText", event.target.value)}
            />
          </div>
          <Select
            value={filters.typeFilter}
            onValueChange={(value) => {
              if (isTypeFilter(value)) setFilter("typeFilter", value);
            }}
          >
            <SelectTrigger aria-label="Type" data-testid="palette-type-filter" className="h-9 w-40">
              <SelectValue placeholder="Type" />
            </SelectTrigger>
            <SelectContent>
              {typeFilterOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Button
            variant={filters.favoritesOnly ? "default" : "outline"}
            aria-pressed={filters.favoritesOnly}
            data-testid="palette-favorites-filter"
            className="h-9"
            onClick={() => setFilter("favoritesOnly", !filters.favoritesOnly)}
          >
            <StarIcon className={cn(filters.favoritesOnly && "fill-current")} />
            Favorites
          </Button>
        </div>

        {shown.length === 0 ? (
          <div
            data-testid="palette-empty"
            className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
          >
            <SwatchBookIcon className="size-8 text-muted-foreground" />
            <p className="text-sm font-semibold">No palettes found</p>
            <p className="text-xs text-muted-foreground">
              {palettes.length === 0
                ? "Create your first palette to get started."
                : "Try adjusting your filters."}
            </p>
            <div className="mt-2">{newButton("palette-empty-new")}</div>
          </div>
        ) : (
          <PaletteGrid shown={shown} scroller={scroller} card={card} />
        )}
      </div>

      <Dialog open={editing !== undefined} onOpenChange={(open) => !open && setEditingId(null)}>
        {inEditor !== undefined && (
          <PaletteEditor palette={inEditor} onDone={() => setEditingId(null)} />
        )}
      </Dialog>

      <Dialog open={deleting !== undefined} onOpenChange={(open) => !open && setDeletingId(null)}>
        <DialogContent data-testid="palette-delete-dialog" className="max-w-sm">
          <DialogHeader>
            <DialogTitle>Delete palette?</DialogTitle>
            <DialogDescription>
              This action cannot be undone. The palette will be permanently removed from your local
              storage.
            </DialogDescription>
          </DialogHeader>
          <DialogFooter>
            <Button variant="outline" data-testid="palette-delete-cancel" onClick={() => setDeletingId(null)}>
              Cancel
            </Button>
            <Button variant="destructive" data-testid="palette-delete-confirm" onClick={confirmDelete}>
              <Trash2Icon />
              Delete
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </div>
  );
}

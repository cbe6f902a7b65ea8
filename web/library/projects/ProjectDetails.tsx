import { memo, useCallback } from "react";
import { BlendIcon, FolderIcon, PackageIcon, PaletteIcon, Trash2Icon } from "lucide-react";
import { useStudio } from "@/store";
import type { Palette, Project } from "@/store/types";
import { Button, Input, Textarea } from "@/shell/ui";
import { cn } from "@/lib/utils";

interface ProjectDetailsProps {
  project: Project;
  palettes: readonly Palette[];
  brandKitCount: number;
  onDeleted: () => void;
}

// Looks like plain text until hovered or focused.
const quietField =
  "h-auto border-transparent bg-transparent px-1 shadow-none hover:border-input focus-visible:border-input dark:bg-transparent";

function CountTile({ label, count, testId }: { label: string; count: number; testId: string }) {
  return (
    <div className="rounded-lg border bg-card p-3">
      <div data-testid={testId} className="font-mono text-2xl font-bold">
        {count}
      </div>
      <div className="text-[10px] tracking-wider text-muted-foreground uppercase">{label}</div>
    </div>
  );
}

// A row draws again only when its palette changes, not on each keystroke in
// the project's fields.
const ProjectPaletteRow = memo(function ProjectPaletteRow({
  palette,
  onOpen,
}: {
  palette: Palette;
  onOpen: () => void;
}) {
  return (
    <button
      type="button"
      data-testid="project-palette-row"
      data-palette-id={palette.id}
      onClick={onOpen}
      className="flex w-full items-center gap-3 rounded-lg border p-2 text-left transition-colors hover:bg-accent/50"
    >
      <span data-testid="project-palette-strip" className="flex shrink-0 overflow-hidden rounded-sm">
        {palette.colors.slice(0, 6).map((color) => (
          <span
            key={color.id}
            data-hex={color.hex}
            className="h-6 w-4"
            style={{ backgroundColor: color.hex }}
          />
        ))}
      </span>
      <span className="min-w-0 flex-1 truncate text-sm" title={palette.name}>
        {palette.name}
      </span>
      <span className="shrink-0 text-[10px] text-muted-foreground capitalize">{palette.type}</span>
    </button>
  );
});

export function ProjectDetails({ project, palettes, brandKitCount, onDeleted }: ProjectDetailsProps) {
  const updateProject = useStudio((s) => s.updateProject);
  const deleteProject = useStudio((s) => s.deleteProject);
  const createPalette = useStudio((s) => s.createPalette);
  const createBrandKit = useStudio((s) => s.createBrandKit);
  const createGradient = useStudio((s) => s.createGradient);
  const setActiveModule = useStudio((s) => s.setActiveModule);
  const setActiveProject = useStudio((s) => s.setActiveProject);
  const { id } = project;
  const openPalettes = useCallback(() => setActiveModule("palettes"), [setActiveModule]);

  function remove() {
    deleteProject(id);
    onDeleted();
  }

  function addPalette() {
    createPalette(undefined, "analogous", 5, id);
    setActiveModule("palettes");
  }

  function addBrandKit() {
    createBrandKit(undefined, id);
    setActiveModule("brand");
  }

  function addGradient() {
    // A gradient has no project field; the active project is all that links them.
    createGradient();
    setActiveModule("gradient");
    setActiveProject(id);
  }

  return (
    <div data-testid="project-details" className="flex flex-col gap-4 rounded-xl border bg-card p-5">
      <div className="flex items-start gap-3">
        <span
          data-testid="project-details-tile"
          className="flex size-12 shrink-0 items-center justify-center rounded-lg"
          style={{ backgroundColor: project.color }}
        >
          <FolderIcon aria-hidden className="size-5 text-white" />
        </span>
        <div className="min-w-0 flex-1">
          <Input
            aria-label="Project name"
            data-testid="project-name-input"
            value={project.name}
            onChange={(event) => updateProject(id, { name: event.target.value })}
            className={cn(quietField, "py-0.5 text-lg font-semibold")}
          />
          <Input
            aria-label="Client"
            data-testid="project-client-input"
            placeholder="Client name"
            value={project.client ?? ""}
            onChange={(event) => updateProject(id, { client: event.target.value })}
            className={cn(quietField, "mt-1 py-0.5 text-xs text-muted-foreground")}
          />
        </div>
        <Button
          variant="outline"
          size="sm"
          aria-label="Delete project"
          title="Delete project"
          data-testid="project-delete"
          onClick={remove}
          className="text-destructive hover:text-destructive"
        >
          <Trash2Icon />
        </Button>
      </div>

      <label className="flex flex-col gap-2">
        <span className="text-sm font-medium">Notes</span>
        <Textarea
          data-testid="project-notes"
          placeholder="Project brief, brand guidelines, links…"
          value={project.notes ?? ""}
          onChange={(event) => updateProject(id, { notes: event.target.value })}
          className="min-h-20"
        />
      </label>

      <div className="grid grid-cols-3 gap-3">
        <CountTile label="Palettes" count={palettes.length} testId="project-count-palettes" />
        <CountTile label="Brand Kits" count={brandKitCount} testId="project-count-brand-kits" />
        {/* Gradients carry no project, so none can be counted here. */}
        <CountTile label="Gradients" count={0} testId="project-count-gradients" />
      </div>

      <div className="flex flex-wrap gap-2">
        <Button variant="outline" size="sm" data-testid="project-add-palette" onClick={addPalette}>
          <PaletteIcon />
          Add palette
        </Button>
        <Button variant="outline" size="sm" data-testid="project-add-brand-kit" onClick={addBrandKit}>
          <PackageIcon />
          Add brand kit
        </Button>
        <Button variant="outline" size="sm" data-testid="project-add-gradient" onClick={addGradient}>
          <BlendIcon />
          Add gradient
        </Button>
      </div>

      {palettes.length > 0 && (
        <section data-testid="project-palettes" className="flex flex-col gap-2">
          <h2 className="text-sm font-medium">Palettes in this project</h2>
          {palettes.map((palette) => (
            <ProjectPaletteRow key={palette.id} palette={palette} onOpen={openPalettes} />
          ))}
        </section>
      )}
    </div>
  );
}

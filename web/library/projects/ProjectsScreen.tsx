import { useMemo, useState, type ReactNode } from "react";
import { FolderKanbanIcon, PlusIcon } from "lucide-react";
import { useStudio } from "@/store";
import { Button, notify } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { NewProjectDialog, type ProjectDraft } from "./NewProjectDialog";
import { ProjectDetails } from "./ProjectDetails";
import { ProjectList } from "./ProjectList";
import { brandKitsOfProject, drawProjectColor, palettesOfProject } from "./projectFields";

function EmptyCard({ title, hint, testId, children }: {
  title: string;
  hint: string;
  testId: string;
  children?: ReactNode;
}) {
  return (
    <div
      data-testid={testId}
      className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
    >
      <FolderKanbanIcon aria-hidden className="size-8 text-muted-foreground" />
      <p className="text-sm font-semibold">{title}</p>
      <p className="text-xs text-muted-foreground">{hint}</p>
      {children}
    </div>
  );
}

export function ProjectsScreen() {
  const projects = useStudio((s) => s.projects);
  const palettes = useStudio((s) => s.palettes);
  const brandKits = useStudio((s) => s.brandKits);
  const createProject = useStudio((s) => s.createProject);

  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [draft, setDraft] = useState<ProjectDraft>(() => ({
    name: "",
    client: "",
    color: drawProjectColor(),
  }));

  const selected = useMemo(
    () => (selectedId === null ? undefined : projects.find((p) => p.id === selectedId)),
    [projects, selectedId],
  );
  // Keyed by the id: a keystroke in the project's name makes a new project
  // but leaves its palettes as they were.
  const shownId = selected?.id;
  const projectPalettes = useMemo(
    () => (shownId === undefined ? [] : palettesOfProject(palettes, shownId)),
    [palettes, shownId],
  );
  const brandKitCount = useMemo(
    () => (shownId === undefined ? 0 : brandKitsOfProject(brandKits, shownId).length),
    [brandKits, shownId],
  );

  function create() {
    const name = draft.name.trim();
    if (name === "") {
      notify.error("Project name is required");
      return;
    }
    const client = draft.client.trim();
    const id = createProject(name, client === "" ? undefined : client, draft.color);
    setDraft({ name: "", client: "", color: drawProjectColor() });
    setDialogOpen(false);
    setSelectedId(id);
    notify.success(`Project "${name}" created`);
  }

  const newButton = (testId: string) => (
    <Button size="sm" data-testid={testId} onClick={() => setDialogOpen(true)}>
      <PlusIcon />
      New Project
    </Button>
  );

  return (
    <div data-testid="projects-screen" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[72rem] p-6">
        <PageHeader
          title="Projects"
          description="Organize palettes, gradients, and brand kits by client or project."
          icon={FolderKanbanIcon}
          actions={newButton("projects-new")}
        />

        {projects.length === 0 ? (
          <EmptyCard
            testId="projects-empty"
            title="No projects yet"
            hint="Group palettes and brand kits by client or campaign."
          >
            <div className="mt-2">{newButton("projects-empty-new")}</div>
          </EmptyCard>
        ) : (
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
            <div className="lg:col-span-1">
              <ProjectList projects={projects} selectedId={selected?.id ?? null} onSelect={setSelectedId} />
            </div>
            {/* Stays in view while a long list scrolls under it; scrolls itself when taller than the window. */}
            <div
              data-testid="project-details-column"
              className="studio-scroll lg:sticky lg:top-6 lg:col-span-2 lg:max-h-[calc(100vh-36px-3rem)] lg:self-start lg:overflow-y-auto"
            >
              {selected ? (
                <ProjectDetails
                  key={selected.id}
                  project={selected}
                  palettes={projectPalettes}
                  brandKitCount={brandKitCount}
                  onDeleted={() => setSelectedId(null)}
                />
              ) : (
                <EmptyCard
                  testId="projects-no-selection"
                  title="Select a project"
                  hint="Choose a project from the list to view its details."
                />
              )}
            </div>
          </div>
        )}
      </div>

      <NewProjectDialog
        open={dialogOpen}
        onOpenChange={setDialogOpen}
        draft={draft}
        onDraftChange={(patch) => setDraft((d) => ({ ...d, ...patch }))}
        onCreate={create}
      />
    </div>
  );
}

import { memo } from "react";
import { motion } from "motion/react";
import { FolderIcon } from "lucide-react";
import type { Project } from "@/store/types";
import { ANIMATED_LIST_LIMIT } from "@/shell/motion/listMotion";
import { cn } from "@/lib/utils";
import { useRelativeTime } from "../shared/studioClock";
import { hasClient } from "./projectFields";

interface ProjectListProps {
  projects: readonly Project[];
  selectedId: string | null;
  onSelect: (id: string) => void;
}

const rowMotion = {
  initial: { opacity: 0, y: 4 },
  animate: { opacity: 1, y: 0 },
  transition: { duration: 0.18 },
} as const;

function RelativeTime({ time }: { time: number }) {
  return useRelativeTime(time);
}

// A row draws again only when its own project or its selection changes: a
// keystroke in one project's name redraws that row, not the list.
const ProjectRow = memo(function ProjectRow({
  project,
  selected,
  slides,
  onSelect,
}: {
  project: Project;
  selected: boolean;
  slides: boolean;
  onSelect: (id: string) => void;
}) {
  return (
    <motion.button
      {...rowMotion}
      layout={slides}
      type="button"
      data-testid="project-row"
      data-project-id={project.id}
      aria-pressed={selected}
      onClick={() => onSelect(project.id)}
      className={cn(
        "flex w-full items-center gap-3 rounded-lg border bg-card p-3 text-left transition-colors hover:bg-accent/50",
        selected && "border-highlight bg-highlight/5 hover:bg-highlight/10",
      )}
    >
      <span
        data-testid="project-row-tile"
        className="flex size-10 shrink-0 items-center justify-center rounded-md"
        style={{ backgroundColor: project.color }}
      >
        <FolderIcon aria-hidden className="size-4 text-white" />
      </span>
      <span className="min-w-0 flex-1">
        <span data-testid="project-row-name" title={project.name} className="block truncate text-sm font-semibold">
          {project.name}
        </span>
        <span data-testid="project-row-meta" className="block truncate text-xs text-muted-foreground">
          {hasClient(project) && `${project.client} · `}
          <RelativeTime time={project.createdAt} />
        </span>
      </span>
    </motion.button>
  );
});

export function ProjectList({ projects, selectedId, onSelect }: ProjectListProps) {
  // Sliding measures every row per change: a long list keeps its rows still.
  const slides = projects.length <= ANIMATED_LIST_LIMIT;
  return (
    <div data-testid="project-list" className="flex flex-col gap-2">
      {projects.map((project) => (
        <ProjectRow
          key={project.id}
          project={project}
          selected={project.id === selectedId}
          slides={slides}
          onSelect={onSelect}
        />
      ))}
    </div>
  );
}

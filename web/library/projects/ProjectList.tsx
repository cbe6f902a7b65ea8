import { motion } from "motion/react";
import { FolderIcon } from "lucide-react";
import type { Project } from "@/store/types";
import { cn } from "@/lib/utils";
import { useRelativeTime } from "../shared/studioClock";
import { hasClient } from "./projectFields";

interface ProjectListProps {
  projects: readonly Project[];
  selectedId: string | null;
  onSelect: (id: string) => void;
}

const rowMotion = {
  layout: true,
  initial: { opacity: 0, y: 4 },
  animate: { opacity: 1, y: 0 },
  transition: { duration: 0.18 },
} as const;

function RelativeTime({ time }: { time: number }) {
  return useRelativeTime(time);
}

export function ProjectList({ projects, selectedId, onSelect }: ProjectListProps) {
  return (
    <div data-testid="project-list" className="flex flex-col gap-2">
      {projects.map((project) => {
        const selected = project.id === selectedId;
        return (
          <motion.button
            {...rowMotion}
            key={project.id}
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
              <span
                data-testid="project-row-name"
                title={project.name}
                className="block truncate text-sm font-semibold"
              >
                {project.name}
              </span>
              <span data-testid="project-row-meta" className="block truncate text-xs text-muted-foreground">
                {hasClient(project) && `${project.client} · `}
                <RelativeTime time={project.createdAt} />
              </span>
            </span>
          </motion.button>
        );
      })}
    </div>
  );
}

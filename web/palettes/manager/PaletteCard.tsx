import { memo } from "react";
import { motion, useIsPresent } from "motion/react";
import { CopyIcon, FolderKanbanIcon, RefreshCwIcon, StarIcon, Trash2Icon } from "lucide-react";
import type { Palette } from "@/store/types";
import { Button } from "@/shell/ui";
import { cn } from "@/lib/utils";
import { INVALID_SWATCH_CLASS, invalidColorTexts, isColorText, notAColorText } from "@/shell/widgets";
import { capitalise } from "./paletteFilters";

export interface PaletteCardActions {
  onOpen: (id: string) => void;
  onToggleFavorite: (id: string) => void;
  onShuffle: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
}

interface PaletteCardProps extends PaletteCardActions {
  palette: Palette;
  projectName: string | undefined;
  /** Enters, leaves and slides; off in a long list, where it would lay out every card per change. */
  animated?: boolean;
}

/** Shown, never stored, for a palette whose name is blank. */
export const UNTITLED = "Untitled";

const cardMotion = {
  layout: true,
  initial: { opacity: 0, y: 8 },
  animate: { opacity: 1, y: 0, scale: 1 },
  exit: { opacity: 0, scale: 0.96 },
  transition: { duration: 0.18 },
} as const;

export const PaletteCard = memo(function PaletteCard({
  palette,
  projectName,
  onOpen,
  onToggleFavorite,
  onShuffle,
  onDuplicate,
  onDelete,
  animated = true,
}: PaletteCardProps) {
  // A card on its way out stays in the page for its exit; it is no longer a palette.
  const present = useIsPresent();
  const { id, name, colors } = palette;
  const invalidCount = invalidColorTexts(colors).length;
  // A blank name would leave nothing to click and shift the row.
  const untitled = name.trim() === "";
  const title = untitled ? UNTITLED : name;
  const Card = animated ? motion.article : "article";

  return (
    <Card
      {...(animated ? cardMotion : {})}
      data-testid={present ? "palette-card" : undefined}
      data-palette-id={id}
      data-palette-name={name}
      aria-label={`Palette ${title}`}
      aria-hidden={present ? undefined : true}
      inert={!present}
      className="flex flex-col gap-3 rounded-xl border bg-card p-4"
    >
      <div className="flex min-w-0 items-center gap-2">
        <button
          type="button"
          title="Toggle favorite"
          aria-label="Toggle favorite"
          aria-pressed={palette.favorite}
          data-testid="palette-favorite"
          onClick={() => onToggleFavorite(id)}
          className="shrink-0 rounded-sm text-muted-foreground transition-colors hover:text-yellow-400"
        >
          <StarIcon className={cn("size-4", palette.favorite && "fill-yellow-400 text-yellow-400")} />
        </button>
        <button
          type="button"
          data-testid="palette-open"
          data-untitled={untitled || undefined}
          title={untitled ? undefined : name}
          onClick={() => onOpen(id)}
          className={cn(
            "min-w-0 truncate text-left text-sm font-semibold hover:underline",
            untitled && "font-normal text-muted-foreground italic",
          )}
        >
          {title}
        </button>
        {projectName !== undefined && (
          <span
            data-testid="palette-project"
            className="flex min-w-0 shrink items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-[10px] text-muted-foreground"
          >
            <FolderKanbanIcon className="size-3 shrink-0" />
            <span className="truncate" title={projectName}>
              {projectName}
            </span>
          </span>
        )}
        <span
          data-testid="palette-type"
          className="ml-auto shrink-0 text-[10px] text-muted-foreground"
        >
          {capitalise(palette.type)}
        </span>
      </div>

      <button
        type="button"
        aria-label={`Edit colors of ${title}`}
        data-testid="palette-strip"
        onClick={() => onOpen(id)}
        className="flex h-20 w-full overflow-hidden rounded-lg border"
      >
        {colors.map((color) => {
          const invalid = !isColorText(color.hex);
          return (
            <span
              key={color.id}
              data-hex={color.hex}
              data-locked={color.locked}
              data-invalid={invalid || undefined}
              title={invalid ? notAColorText(color.hex) : undefined}
              className={cn("relative h-full flex-1", invalid && INVALID_SWATCH_CLASS)}
              style={{ backgroundColor: color.hex }}
            >
              {color.locked && (
                <span aria-hidden className="absolute top-1 right-1 size-1.5 rounded-full bg-white/80" />
              )}
            </span>
          );
        })}
      </button>

      <div className="flex items-center gap-1">
        <span className="mr-auto flex min-w-0 items-baseline gap-2 text-xs text-muted-foreground">
          <span data-testid="palette-count">{colors.length} colors</span>
          {invalidCount > 0 && (
            <span data-testid="palette-invalid-count" className="truncate text-red-400">
              {invalidCount} not {invalidCount === 1 ? "a color" : "colors"}
            </span>
          )}
        </span>
        <Button
          variant="ghost"
          size="sm"
          title="Regenerate (respecting locked colors)"
          data-testid="palette-shuffle"
          onClick={() => onShuffle(id)}
        >
          <RefreshCwIcon />
          Shuffle
        </Button>
        <Button variant="ghost" size="sm" data-testid="palette-duplicate" onClick={() => onDuplicate(id)}>
          <CopyIcon />
          Dup
        </Button>
        <Button
          variant="ghost"
          size="sm"
          title="Delete palette"
          aria-label="Delete palette"
          data-testid="palette-delete"
          onClick={() => onDelete(id)}
          className="text-red-400 hover:text-red-300"
        >
          <Trash2Icon />
        </Button>
      </div>
    </Card>
  );
});

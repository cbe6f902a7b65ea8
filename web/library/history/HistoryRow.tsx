import { memo, type Ref } from "react";
import { motion, useIsPresent, useReducedMotionConfig } from "motion/react";
import { BlendIcon, PaletteIcon, StarIcon, XIcon } from "lucide-react";
import type { ColorToken } from "@/color";
import type { HistoryEntry } from "@/store/types";
import { Button } from "@/shell/ui";
import { useStudio } from "@/store";
import { colorCopyText, CopyButton } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import { useRelativeTime } from "../shared/studioClock";

interface HistoryRowProps {
  entry: HistoryEntry;
  /** The colors of the palette a palette entry names; empty once it is gone. */
  paletteColors: readonly ColorToken[];
  onToggleFavorite: (id: string) => void;
  onDelete: (id: string) => void;
  onViewPalettes: () => void;
  /** Slides into its new place; off in a long list. */
  slides?: boolean;
  ref?: Ref<HTMLDivElement>;
}

const rowMotion = {
  layout: true,
  initial: { opacity: 0, y: 4 },
  animate: { opacity: 1, y: 0, x: 0 },
  exit: { opacity: 0, x: -10 },
  transition: { duration: 0.18 },
} as const;

// Shown while the pointer is over the row, and while it holds keyboard focus.
const onHover = "opacity-0 transition-opacity group-hover:opacity-100 group-focus-within:opacity-100";

function Picture({ entry, paletteColors }: Pick<HistoryRowProps, "entry" | "paletteColors">) {
  if (entry.kind === "color") {
    return (
      <span
        data-testid="history-swatch"
        className="size-10 shrink-0 rounded-md border"
        style={{ backgroundColor: entry.value }}
      />
    );
  }
  if (entry.kind === "palette") {
    return (
      <span data-testid="history-strip" className="flex h-6 shrink-0 overflow-hidden rounded-sm">
        {paletteColors.slice(0, 5).map((color) => (
          <span key={color.id} data-hex={color.hex} className="h-6 w-4" style={{ backgroundColor: color.hex }} />
        ))}
      </span>
    );
  }
  return (
    <span
      data-testid="history-gradient"
      className="h-6 w-10 shrink-0 rounded-sm border"
      style={{ background: entry.value }}
    />
  );
}

function Text({ entry }: { entry: HistoryEntry }) {
  const time = useRelativeTime(entry.createdAt);
  // Records restored from older files may lack their meta.
  const meta = entry.meta ?? {};
  if (entry.kind === "color") {
    return (
      <>
        <span data-testid="history-title" className="block truncate font-mono text-sm">
          {entry.value.toUpperCase()}
        </span>
        <span data-testid="history-subtitle" className="block truncate text-xs text-muted-foreground">
          {meta.source ? `${time} · ${meta.source}` : time}
        </span>
      </>
    );
  }
  if (entry.kind === "palette") {
    return (
      <>
        <span data-testid="history-title" className="flex min-w-0 items-center gap-1.5 text-sm">
          <PaletteIcon aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
          {/* A palette saved with an empty name still needs a visible label. */}
          <span className="truncate">{meta.name || "Palette"}</span>
        </span>
        <span data-testid="history-subtitle" className="block truncate text-xs text-muted-foreground">
          {time}
        </span>
      </>
    );
  }
  return (
    <>
      <span data-testid="history-title" className="flex min-w-0 items-center gap-1.5 text-sm">
        <BlendIcon aria-hidden className="size-3.5 shrink-0 text-muted-foreground" />
        <span className="truncate">Gradient</span>
      </span>
      <span
        data-testid="history-subtitle"
        title={entry.value}
        className="block truncate font-mono text-xs text-muted-foreground"
      >
        {entry.value}
      </span>
    </>
  );
}

// A row draws again only when its own entry changes: a favourite toggled in
// one row does not redraw the others.
export const HistoryRow = memo(function HistoryRow({
  entry,
  paletteColors,
  onToggleFavorite,
  onDelete,
  onViewPalettes,
  slides = true,
  ref,
}: HistoryRowProps) {
  // A row on its way out stays in the page for its exit; it is no entry any more.
  const present = useIsPresent();
  // With reduced motion a row is drawn where it ends, not faded in a frame later.
  const still = useReducedMotionConfig() === true;
  const favorite = entry.favorite === true;
  const copyFormat = useStudio((s) => s.settings.copyFormat);
  // A color goes in the chosen copy format; a gradient's CSS text as it stands.
  const copyText = entry.kind === "color" ? colorCopyText(entry.value, copyFormat) : entry.value;
  return (
    <motion.div
      {...rowMotion}
      initial={still ? false : rowMotion.initial}
      layout={slides}
      ref={ref}
      data-testid={present ? "history-row" : undefined}
      data-entry-id={entry.id}
      data-kind={entry.kind}
      aria-hidden={present ? undefined : true}
      inert={!present}
      className="group flex items-center gap-3 rounded-lg border bg-card p-3"
    >
      <button
        type="button"
        aria-label="Toggle favorite"
        title="Toggle favorite"
        aria-pressed={favorite}
        data-testid="history-favorite"
        onClick={() => onToggleFavorite(entry.id)}
        className="shrink-0 rounded-sm"
      >
        <StarIcon
          aria-hidden
          className={cn("size-4", favorite ? "fill-yellow-400 text-yellow-400" : "text-muted-foreground")}
        />
      </button>
      <Picture entry={entry} paletteColors={paletteColors} />
      <div className="min-w-0 flex-1">
        <Text entry={entry} />
      </div>
      <span data-testid="history-action" className={cn("shrink-0", onHover)}>
        {entry.kind === "palette" ? (
          <Button variant="ghost" size="sm" data-testid="history-view" onClick={onViewPalettes}>
            View
          </Button>
        ) : (
          <CopyButton value={copyText} iconOnly className="p-1.5" />
        )}
      </span>
      <Button
        variant="ghost"
        size="sm"
        aria-label="Delete entry"
        title="Delete entry"
        data-testid="history-delete"
        onClick={() => onDelete(entry.id)}
        className={cn("size-7 p-0", onHover)}
      >
        <XIcon />
      </Button>
    </motion.div>
  );
});

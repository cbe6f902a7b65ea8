import type { ComponentType } from "react";
import { PlusIcon, RefreshCwIcon } from "lucide-react";
import { cn } from "@/lib/utils";
import { tileSize, type TileSize } from "./tile-size";

interface TileProps {
  onClick: () => void;
  size?: TileSize;
  className?: string;
}

function DashedTile({
  onClick,
  size = "md",
  className,
  icon: Icon,
  text,
}: TileProps & { icon: ComponentType<{ className?: string }>; text: string }) {
  return (
    <button
      type="button"
      onClick={() => onClick()}
      className={cn(
        tileSize({ size }),
        "flex flex-col items-center justify-center gap-1 rounded-lg border-2 border-dashed text-muted-foreground transition-colors hover:border-primary hover:bg-primary/5 hover:text-primary",
        className,
      )}
    >
      <Icon className="size-5" />
      <span className="text-[10px] tracking-wider uppercase">{text}</span>
    </button>
  );
}

/** The dashed tile at the end of a row of swatches that adds a color. */
export function AddColorTile(props: TileProps) {
  return <DashedTile {...props} icon={PlusIcon} text="Add" />;
}

/** The dashed tile that shuffles the unlocked colors of a row. */
export function ShuffleTile(props: TileProps) {
  return <DashedTile {...props} icon={RefreshCwIcon} text="Shuffle" />;
}

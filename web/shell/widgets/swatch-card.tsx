import type { ComponentProps, ComponentType, MouseEvent } from "react";
import { EllipsisIcon, LockIcon, LockOpenIcon, Trash2Icon } from "lucide-react";
import { colorInputValue, guessColorName, isLightHex, type ColorToken } from "@/color";
import { Popover, PopoverContent, PopoverTrigger } from "@/shell/ui";
import { cn } from "@/lib/utils";
import { ColorFormatList } from "./color-format-list";
import { INVALID_SWATCH_CLASS, isColorText, notAColorText } from "./invalid-color";
import { tileSize, type TileSize } from "./tile-size";

interface SwatchCardProps {
  color: Pick<ColorToken, "id" | "hex" | "locked" | "name">;
  onLockToggle?: () => void;
  onReplace?: (hex: string) => void;
  onRemove?: () => void;
  /** Accepted for callers that pass it; the card has no pick action. */
  onPick?: () => void;
  size?: TileSize;
  showInfo?: boolean;
  /** The hex line of the info; the name stays ("Show HEX on swatches"). */
  showHex?: boolean;
  className?: string;
}

function stop(event: MouseEvent) {
  event.stopPropagation();
}

export function SwatchCard({
  color,
  onLockToggle,
  onReplace,
  onRemove,
  size = "md",
  showInfo = true,
  showHex = true,
  className,
}: SwatchCardProps) {
  const invalid = !isColorText(color.hex);
  // No color behind the text: the dark studio shows through.
  const light = !invalid && isLightHex(color.hex);
  const name = color.name || (invalid ? notAColorText(color.hex) : guessColorName(color.hex));
  const ink = light ? "text-black" : "text-white";

  return (
    <div
      className={cn(
        tileSize({ size }),
        "group relative rounded-lg outline-highlight/40 hover:outline-2",
        invalid && INVALID_SWATCH_CLASS,
        className,
      )}
      style={{ backgroundColor: color.hex }}
      data-invalid={invalid || undefined}
      title={invalid ? notAColorText(color.hex) : undefined}
    >
      <div className="absolute inset-x-0 top-0 flex items-center justify-between p-2 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
        <div>
          {onLockToggle && (
            <ToolButton
              light={light}
              title={color.locked ? "Unlock color" : "Lock color"}
              icon={color.locked ? LockIcon : LockOpenIcon}
              onClick={() => onLockToggle()}
            />
          )}
        </div>
        <div className="flex items-center gap-1">
          {onRemove && (
            <ToolButton light={light} title="Remove color" icon={Trash2Icon} onClick={() => onRemove()} />
          )}
          <Popover>
            <PopoverTrigger asChild>
              <ToolButton light={light} title="Adjust color" icon={EllipsisIcon} />
            </PopoverTrigger>
            <PopoverContent
              align="start"
              className="studio-no-drag flex w-64 flex-col gap-2 p-3"
              onClick={stop}
            >
              <div className="text-xs font-semibold">{name}</div>
              <div className="h-16 rounded-md border" style={{ backgroundColor: color.hex }} />
              <input
                type="color"
                aria-label="Color"
                value={colorInputValue(color.hex)}
                onChange={(event) => onReplace?.(event.target.value)}
                className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
              />
              <ColorFormatList hex={color.hex} compact editableHex={false} />
            </PopoverContent>
          </Popover>
        </div>
      </div>

      {color.locked && (
        <LockIcon
          aria-hidden
          className={cn(
            "absolute top-2 right-2 size-3 opacity-70 transition-opacity group-focus-within:opacity-0 group-hover:opacity-0",
            ink,
          )}
        />
      )}

      {showInfo && (
        <div className={cn("absolute inset-x-0 bottom-0 p-2", ink)}>
          {showHex && (
            <div data-slot="swatch-hex" className="font-mono text-xs font-semibold">
              {color.hex.toUpperCase()}
            </div>
          )}
          <div className={cn("truncate text-[10px]", light ? "text-black/70" : "text-white/70")}>
            {name}
          </div>
        </div>
      )}
    </div>
  );
}

type ToolButtonProps = ComponentProps<"button"> & {
  light: boolean;
  title: string;
  icon: ComponentType<{ className?: string }>;
};

// Spreads the rest so that a popover trigger can put its handlers and ref on it.
function ToolButton({ light, title, icon: Icon, onClick, className, ...props }: ToolButtonProps) {
  return (
    <button
      type="button"
      title={title}
      {...props}
      onClick={(event) => {
        // Clicks on the toolbar must not reach a clickable card around the swatch.
        event.stopPropagation();
        onClick?.(event);
      }}
      className={cn(
        "rounded-md p-1.5 transition-colors",
        light
          ? "bg-black/10 text-black hover:bg-black/20"
          : "bg-white/10 text-white hover:bg-white/20",
        className,
      )}
    >
      <Icon className="size-3" />
    </button>
  );
}

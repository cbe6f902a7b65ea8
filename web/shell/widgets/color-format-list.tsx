import { useRef, useState, type KeyboardEvent } from "react";
import { hexToRgb, isValidHex, rgbToHsl, typedHexValue } from "@/color";
import { Input } from "@/shell/ui";
import { cn } from "@/lib/utils";
import { colorFormatRows } from "./color-format-rows";
import { CopyButton } from "./copy-button";

interface ColorFormatListProps {
  hex: string;
  className?: string;
  onChange?: (hex: string) => void;
  editableHex?: boolean;
  compact?: boolean;
}

const FALLBACK_HEX = "#000000";

export function ColorFormatList({
  hex,
  className,
  onChange,
  editableHex = true,
  compact = false,
}: ColorFormatListProps) {
  const shown = isValidHex(hex) ? hex : FALLBACK_HEX;
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(hex);
  // Escape leaves edit mode without the commit that a blur would make.
  const cancelled = useRef(false);

  function startEdit() {
    cancelled.current = false;
    setDraft(hex);
    setEditing(true);
  }

  function commit() {
    const typed = typedHexValue(draft);
    if (!cancelled.current && onChange && typed !== null) onChange(typed);
    setEditing(false);
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key === "Enter") {
      event.currentTarget.blur();
    } else if (event.key === "Escape") {
      cancelled.current = true;
      setDraft(hex);
      setEditing(false);
    }
  }

  const rgb = hexToRgb(shown) ?? { r: 0, g: 0, b: 0 };
  const lightness = rgbToHsl(rgb).l;

  return (
    <div className={cn("flex flex-col gap-0.5", className)}>
      {colorFormatRows.map((row) => {
        const value = row.value(shown);
        const isHexEdit = row.key === "hex" && editing;
        return (
          <div
            key={row.key}
            className="group flex items-center gap-2 rounded-md px-2 py-1 transition-colors hover:bg-accent/40"
          >
            <span className="w-16 shrink-0 text-[10px] font-semibold tracking-wider text-muted-foreground uppercase">
              {row.label}
            </span>
            {isHexEdit ? (
              <Input
                autoFocus
                aria-label="HEX value"
                value={draft}
                onChange={(event) => setDraft(event.target.value)}
                onBlur={commit}
                onKeyDown={onKeyDown}
                className="h-6 flex-1 px-2 font-mono text-xs"
              />
            ) : (
              <span
                title={value}
                onDoubleClick={row.key === "hex" && editableHex ? startEdit : undefined}
                className={cn(
                  "min-w-0 flex-1 truncate font-mono text-xs",
                  row.key === "hex" && editableHex && "cursor-text",
                )}
              >
                {value}
              </span>
            )}
            <CopyButton
              value={value}
              iconOnly
              className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
            />
          </div>
        );
      })}
      {!compact && (
        <div className="mt-2 grid grid-cols-2 gap-3 border-t pt-2 text-[10px] text-muted-foreground">
          <ChannelBar letter="R" fraction={rgb.r / 255} fill="bg-red-500" text={String(rgb.r)} />
          <ChannelBar
            letter="L"
            fraction={lightness / 100}
            fill="bg-yellow-500"
            text={`${lightness}%`}
          />
        </div>
      )}
    </div>
  );
}

function ChannelBar({
  letter,
  fraction,
  fill,
  text,
}: {
  letter: string;
  fraction: number;
  fill: string;
  text: string;
}) {
  return (
    <div className="flex items-center gap-2">
      <span>{letter}</span>
      <div className="h-1 flex-1 overflow-hidden rounded-full bg-muted">
        <div className={cn("h-full rounded-full", fill)} style={{ width: `${fraction * 100}%` }} />
      </div>
      <span className="font-mono">{text}</span>
    </div>
  );
}

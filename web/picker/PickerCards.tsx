// The picker's cards. They hold no state: the screen passes what they show.
import { HeartIcon } from "lucide-react";
import { guessColorName, hexToRgb, isLightHex, rgbToHex, typedHexValue } from "@/color";
import type { HistoryEntry } from "@/store/types";
import { Button, Input } from "@/shell/ui";
import { ColorFormatList, useDraftField } from "@/shell/widgets";
import { cn } from "@/lib/utils";

export const card = "rounded-xl border bg-card p-4";
export const caption = "mb-3 text-xs font-semibold tracking-wider text-muted-foreground uppercase";

/** The native color input takes only six lower-case digits. */
const nativeValue = (hex: string): string => {
  const rgb = hexToRgb(hex);
  return rgb ? rgbToHex(rgb) : "#000000";
};

export function CurrentColorCard({
  current,
  hover,
  onChange,
}: {
  current: string;
  hover: string | null;
  onChange: (hex: string) => void;
}) {
  return (
    <div className="overflow-hidden rounded-xl border bg-card">
      <div data-testid="picker-current" className="relative h-48" style={{ backgroundColor: current }}>
        {hover !== null && (
          <span
            data-testid="picker-hover"
            className="absolute right-2 bottom-2 rounded-md bg-black/60 px-2 py-0.5 font-mono text-[10px] text-white backdrop-blur-sm"
          >
            hover: {hover.toUpperCase()}
          </span>
        )}
      </div>
      <div className="flex flex-col gap-2 p-4">
        <div data-testid="picker-name" className="font-semibold">
          {guessColorName(current)}
        </div>
        <ColorFormatList hex={current} onChange={onChange} />
      </div>
    </div>
  );
}

export function ManualEntryCard({
  current,
  onChange,
  onSave,
}: {
  current: string;
  onChange: (hex: string) => void;
  onSave: () => void;
}) {
  return (
    <div className={card}>
      <div className={caption}>Pick a color</div>
      <div className="flex items-center gap-3">
        <input
          type="color"
          aria-label="Color"
          data-testid="picker-native"
          value={nativeValue(current)}
          onChange={(event) => onChange(event.target.value)}
          className="h-12 w-20 shrink-0 cursor-pointer rounded-md border bg-transparent"
        />
        <HexEntry current={current} onChange={onChange} />
        <Button variant="outline" data-testid="picker-save" onClick={onSave}>
          <HeartIcon />
          Save
        </Button>
      </div>
    </div>
  );
}

function HexEntry({ current, onChange }: { current: string; onChange: (hex: string) => void }) {
  const field = useDraftField({ value: current, toStored: typedHexValue, commit: onChange });
  return (
    <Input aria-label="Hex value" data-testid="picker-hex-input" spellCheck={false} className="font-mono" {...field} />
  );
}

export function RecentColorsCard({
  entries,
  onUse,
  onDelete,
}: {
  entries: readonly HistoryEntry[];
  onUse: (hex: string) => void;
  onDelete: (entryId: string) => void;
}) {
  return (
    <div className={card} data-testid="picker-recent">
      <div className={caption}>Recent colors</div>
      {entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">No colors picked yet.</p>
      ) : (
        <div className="flex flex-wrap gap-1.5">
          {entries.map((entry) => (
            <button
              key={entry.id}
              type="button"
              data-testid="picker-recent-swatch"
              data-hex={entry.value}
              title={`${entry.value} — click to use, right-click to delete`}
              onClick={() => onUse(entry.value)}
              onContextMenu={(event) => {
                event.preventDefault();
                onDelete(entry.id);
              }}
              className="relative size-10 rounded-md border transition-transform hover:scale-110"
              style={{ backgroundColor: entry.value }}
            >
              {entry.favorite === true && (
                <HeartIcon
                  data-testid="picker-recent-favorite"
                  className="absolute -top-1 -right-1 size-3 fill-yellow-400 text-yellow-400"
                />
              )}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function ExtractedPaletteCard({
  colors,
  onUse,
}: {
  colors: readonly string[];
  onUse: (hex: string) => void;
}) {
  return (
    <div className={card} data-testid="picker-extracted">
      <div className={caption}>Extracted palette ({colors.length} colors)</div>
      <div className="grid grid-cols-4 gap-2">
        {colors.map((hex, index) => (
          <button
            // Two buckets can share a rounded mean, so the hex alone is no key.
            key={`${index}-${hex}`}
            type="button"
            data-testid="picker-extracted-swatch"
            title={hex}
            onClick={() => onUse(hex)}
            className="relative aspect-square rounded-md border transition-transform hover:scale-105"
            style={{ backgroundColor: hex }}
          >
            <span
              className={cn(
                "absolute inset-x-0 bottom-1 text-center font-mono text-[9px]",
                isLightHex(hex) ? "text-black/80" : "text-white/80",
              )}
            >
              {hex.toUpperCase()}
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}

export function PreviewCard({ current }: { current: string }) {
  const ink = isLightHex(current) ? "#0a0a0a" : "#ffffff";
  return (
    <div className={card}>
      <div className={caption}>UI Preview</div>
      <div
        data-testid="picker-preview"
        className="flex flex-col gap-2 rounded-lg p-5"
        style={{ backgroundColor: current, color: ink }}
      >
        <div className="text-lg font-bold">Live preview</div>
        <p className="text-xs opacity-80">
          See how {current.toUpperCase()} behaves as a background with text on top.
        </p>
        <div className="mt-1 flex gap-2">
          <button
            type="button"
            className="rounded-md px-3 py-1.5 text-xs font-medium"
            style={{ backgroundColor: ink, color: current }}
          >
            Button
          </button>
          <button
            type="button"
            className="rounded-md border px-3 py-1.5 text-xs font-medium"
            style={{ borderColor: ink, color: ink }}
          >
            Outline
          </button>
        </div>
      </div>
    </div>
  );
}

// Up to 10,000 swatches in one scrolling grid. The hover label is a CSS
// pseudo-element, so each swatch is a single element.
import { memo, useMemo } from "react";
import { isLightHex } from "@/color";
import { cn } from "@/lib/utils";
import { bulkColorsToJson } from "./bulkExports";
import { grouped } from "./bulkInputs";

const swatchClasses =
  "relative h-12 w-full overflow-hidden rounded-sm transition-transform hover:z-10 hover:scale-110 " +
  "after:pointer-events-none after:absolute after:inset-0 after:flex after:items-center after:justify-center " +
  "after:bg-black/40 after:font-mono after:text-[9px] after:font-bold after:opacity-0 after:content-[attr(data-digits)] " +
  "hover:after:opacity-100 focus-visible:after:opacity-100";
const onLight = cn(swatchClasses, "after:text-black");
const onDark = cn(swatchClasses, "after:text-white");

export const BulkSwatchGrid = memo(function BulkSwatchGrid({
  colors,
  onCopy,
  showHex = true,
}: {
  colors: readonly string[];
  onCopy: (hex: string) => void;
  /** The hover label ("Show HEX on swatches"); the tooltip keeps the hex. */
  showHex?: boolean;
}) {
  // The JSON file's real size: about 150 bytes a color. The text is ASCII, so
  // its length is its size in bytes.
  const jsonKb = useMemo(() => Math.round(bulkColorsToJson(colors).length / 1024), [colors]);
  return (
    <div className="studio-fade rounded-xl border bg-card p-4" data-testid="bulk-results">
      <div
        data-testid="bulk-grid"
        className="studio-scroll grid max-h-[600px] grid-cols-[repeat(auto-fill,minmax(48px,1fr))] gap-1 overflow-y-auto p-1"
      >
        {colors.map((hex, i) => {
          const upper = hex.toUpperCase();
          return (
            <button
              key={i}
              type="button"
              title={`${i + 1}: ${upper}`}
              data-testid="bulk-swatch"
              data-hex={hex}
              data-digits={showHex ? upper.slice(1) : undefined}
              className={isLightHex(hex) ? onLight : onDark}
              style={{ backgroundColor: hex }}
              onClick={() => onCopy(upper)}
            />
          );
        })}
      </div>
      <div className="mt-3 flex items-center justify-between text-xs text-muted-foreground">
        <span>Click any swatch to copy its hex code</span>
        <span data-testid="bulk-summary">
          {grouped(colors.length)} colors · ~{jsonKb} KB as JSON
        </span>
      </div>
    </div>
  );
});

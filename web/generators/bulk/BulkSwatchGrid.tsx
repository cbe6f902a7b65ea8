// Up to 10,000 swatches in one scrolling grid. Only the rows in view (plus a
// margin) are in the document, so opening, hovering and scrolling cost the
// same for 100 colors as for 10,000. The hover label is a CSS pseudo-element
// of the hovered swatch alone, so each swatch is a single plain box.
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type MouseEvent } from "react";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { isLightHex } from "@/color";
import { useFrameAfter } from "@/shell/widgets";
import { bulkJsonLength } from "./bulkExports";
import { grouped } from "./bulkInputs";

// The hex label and the swatch's own layer (.bulk-swatch in globals.css) exist
// only while it is hovered or focused: a row entering on a scroll step then
// changes colors and attributes, with no text to lay out.
const swatchClasses = "bulk-swatch h-12 w-full rounded-sm transition-transform hover:scale-110";

// Swatches are at least 48 px wide with 4 px gaps, 48 px high.
const MIN_SWATCH = 48;
const GAP = 4;
const ROW = MIN_SWATCH + GAP;
// The grid's own padding (p-1) on each side.
const PAD = 4;
// The grid's tallest; in a smaller window the column shrinks it to fit.
const MAX_GRID_HEIGHT = 600;
// Rows kept beyond the visible ones on each side, so a quick scroll or the
// grown hovered swatch never shows a gap.
const OVERSCAN_ROWS = 6;

/**
 * The slot (the React key, and so the elements) of each row drawn: a row
 * that stays keeps its slot, a row that enters takes one that a leaving row
 * freed, so a scroll step changes a few attributes instead of building rows.
 */
export function reuseSlots(previous: ReadonlyMap<number, number>, rows: readonly number[]): Map<number, number> {
  const next = new Map<number, number>();
  for (const row of rows) {
    const slot = previous.get(row);
    if (slot !== undefined) next.set(row, slot);
  }
  const taken = new Set(next.values());
  const free = [...previous.values()].filter((slot) => !taken.has(slot)).sort((a, b) => a - b);
  let fresh = Math.max(-1, ...previous.values()) + 1;
  for (const row of rows) {
    if (!next.has(row)) next.set(row, free.shift() ?? fresh++);
  }
  return next;
}

/** Columns that fit a grid of this inner width, as CSS auto-fill would lay them out. */
export function bulkColumns(innerWidth: number): number {
  return Math.max(1, Math.floor((innerWidth + GAP) / (MIN_SWATCH + GAP)));
}

const Swatch = memo(function Swatch({
  hex,
  index,
  showHex,
}: {
  hex: string;
  index: number;
  showHex: boolean;
}) {
  const upper = hex.toUpperCase();
  return (
    <button
      type="button"
      title={`${index + 1}: ${upper}`}
      data-testid="bulk-swatch"
      data-index={index}
      data-hex={hex}
      data-digits={showHex ? upper.slice(1) : undefined}
      data-tone={isLightHex(hex) ? "light" : "dark"}
      className={swatchClasses}
      style={{ backgroundColor: hex }}
    />
  );
});

// A row redraws only when it enters the range or its own colors change, not on
// every scroll step.
const SwatchRow = memo(function SwatchRow({
  index,
  top,
  columns,
  colors,
  showHex,
}: {
  index: number;
  top: number;
  columns: number;
  colors: readonly string[];
  showHex: boolean;
}) {
  const start = index * columns;
  const end = Math.min(start + columns, colors.length);
  const cells = [];
  // Keyed by column: a row given another index keeps its buttons.
  for (let i = start; i < end; i++) {
    cells.push(<Swatch key={i - start} hex={colors[i]!} index={i} showHex={showHex} />);
  }
  // Its size fixed and its layout contained, so a change inside a row lays out
  // that row alone; not its paint, which would clip the grown hovered swatch.
  return (
    <div
      className="absolute inset-x-1 grid h-12 auto-rows-[3rem] gap-1 [contain:size_layout_style]"
      style={{
        top: 0,
        transform: `translateY(${top}px)`,
        gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
      }}
    >
      {cells}
    </div>
  );
});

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
  const scroller = useRef<HTMLDivElement>(null);
  const [columns, setColumns] = useState(1);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => setColumns(bulkColumns(element.clientWidth - 2 * PAD));
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // The row holding the focused swatch stays in the document while it scrolls
  // out of view, so the keyboard focus is never dropped to the page.
  const focusedRow = useRef<number | null>(null);
  // The rows drawn last, by slot (see reuseSlots).
  const slots = useRef<ReadonlyMap<number, number>>(new Map());
  const rangeExtractor = useCallback((range: Range) => {
    const rows = new Set(defaultRangeExtractor(range));
    // While the margin waits (no overscan), margin rows already drawn stay
    // and take the new colors: taking them out and drawing them again a
    // frame later cost the first frame more than it saved.
    if (range.overscan === 0) {
      for (const row of defaultRangeExtractor({ ...range, overscan: OVERSCAN_ROWS })) {
        if (slots.current.has(row)) rows.add(row);
      }
    }
    const focused = focusedRow.current;
    if (focused !== null && focused < range.count) rows.add(focused);
    return [...rows].sort((a, b) => a - b);
  }, []);

  // New colors are drawn first for the rows in the document, any rows they
  // add beyond the view a frame later, so the first frame after a generation
  // stays short.
  const withMargin = useFrameAfter(colors);
  // The size counts every color's export text (a few ms for 10,000): it
  // follows with the margin, not in the frame that shows the new grid.
  const jsonKb = useMemo(() => (withMargin ? Math.round(bulkJsonLength(colors) / 1024) : null), [colors, withMargin]);

  const rowCount = Math.ceil(colors.length / columns);
  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW,
    overscan: withMargin ? OVERSCAN_ROWS : 0,
    paddingStart: PAD,
    paddingEnd: PAD - GAP,
    rangeExtractor,
    // Until the grid is measured, show the first screenful.
    initialRect: { width: 0, height: 600 },
    // Scroll steps are batched into the next render instead of each forcing
    // a synchronous one while the engine is still painting the last.
    useFlushSync: false,
  });

  const items = virtualizer.getVirtualItems();
  slots.current = reuseSlots(
    slots.current,
    items.map((row) => row.index),
  );

  const columnsRef = useRef(columns);
  columnsRef.current = columns;
  const onFocus = useCallback((event: FocusEvent<HTMLDivElement>) => {
    const index = Number((event.target as HTMLElement).dataset.index);
    if (Number.isInteger(index)) focusedRow.current = Math.floor(index / columnsRef.current);
  }, []);
  const onBlur = useCallback(() => {
    focusedRow.current = null;
  }, []);
  // One listener for the grid: a swatch that changes color on a scroll step
  // has no handler of its own to replace.
  const onClick = useCallback(
    (event: MouseEvent<HTMLDivElement>) => {
      const swatch = (event.target as HTMLElement).closest<HTMLElement>("[data-testid=bulk-swatch]");
      if (swatch?.dataset.hex) onCopy(swatch.dataset.hex.toUpperCase());
    },
    [onCopy],
  );

  return (
    <div
      className="studio-fade flex min-h-40 flex-col rounded-xl border bg-card p-4"
      data-testid="bulk-results"
    >
      {/* Its height set here and its contents contained, so a row entering on
          a scroll step lays out the grid alone, not the page around it. */}
      <div
        ref={scroller}
        data-testid="bulk-grid"
        className="studio-scroll relative min-h-0 overflow-y-auto [contain:strict]"
        style={{ height: Math.min(MAX_GRID_HEIGHT, virtualizer.getTotalSize()) }}
        onFocus={onFocus}
        onBlur={onBlur}
        onClick={onClick}
      >
        <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {items.map((row) => (
            <SwatchRow
              key={slots.current.get(row.index)}
              index={row.index}
              top={row.start}
              columns={columns}
              colors={colors}
              showHex={showHex}
            />
          ))}
        </div>
      </div>
      <div className="mt-3 flex shrink-0 items-center justify-between text-xs text-muted-foreground">
        <span>Click any swatch to copy its hex code</span>
        <span data-testid="bulk-summary">
          {grouped(colors.length)} colors{jsonKb !== null && ` · ~${jsonKb} KB as JSON`}
        </span>
      </div>
    </div>
  );
});

// The palette cards. A short list animates each card in, out and into its new
// place. A long one keeps only the rows in view (plus a margin) in the page
// and does not animate: sliding hundreds of cards lays out every one of them
// per change, so a keystroke would cost more with every palette.
import { useLayoutEffect, useState, type ReactNode, type RefObject } from "react";
import { AnimatePresence } from "motion/react";
import { useVirtualizer } from "@tanstack/react-virtual";
import type { Palette } from "@/store/types";
import { ANIMATED_LIST_LIMIT } from "@/shell/motion/listMotion";
import { useFrameAfter } from "@/shell/widgets";
// The medium breakpoint, where the grid gets its second column.
const TWO_COLUMNS = "(min-width: 768px)";
const GAP = 12;
// A card: header, 80 px strip and actions with their gaps and padding.
const ESTIMATED_ROW = 190;
const OVERSCAN_ROWS = 3;

function useColumns(): number {
  const query = () => (typeof window !== "undefined" && window.matchMedia?.(TWO_COLUMNS).matches ? 2 : 1);
  const [columns, setColumns] = useState(query);
  useLayoutEffect(() => {
    const list = window.matchMedia?.(TWO_COLUMNS);
    if (!list) return;
    const change = () => setColumns(list.matches ? 2 : 1);
    change();
    list.addEventListener?.("change", change);
    return () => list.removeEventListener?.("change", change);
  }, []);
  return columns;
}

interface PaletteGridProps {
  shown: readonly Palette[];
  /** The screen's scrolling element, which the long list scrolls with. */
  scroller: RefObject<HTMLDivElement | null>;
  card: (palette: Palette, animated: boolean) => ReactNode;
}

function WindowedGrid({ shown, scroller, card }: PaletteGridProps) {
  const columns = useColumns();
  const [grid, setGrid] = useState<HTMLDivElement | null>(null);
  const [offset, setOffset] = useState(0);
  // Where the grid starts inside the scrolled content.
  useLayoutEffect(() => {
    const outer = scroller.current;
    if (!grid || !outer) return;
    const measure = () =>
      setOffset(grid.getBoundingClientRect().top - outer.getBoundingClientRect().top + outer.scrollTop);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(outer);
    return () => observer.disconnect();
  }, [grid, scroller]);

  // A new list (a search, a filter: another length) draws the rows in view
  // first and the margin a frame later; an edit to a card keeps the margin.
  const withMargin = useFrameAfter(shown.length);

  const virtualizer = useVirtualizer({
    count: Math.ceil(shown.length / columns),
    getScrollElement: () => scroller.current,
    estimateSize: () => ESTIMATED_ROW,
    gap: GAP,
    overscan: withMargin ? OVERSCAN_ROWS : 0,
    scrollMargin: offset,
    initialRect: { width: 0, height: scroller.current?.clientHeight || 900 },
    // Scroll steps and measured rows are drawn in the next render, not each
    // in one of their own.
    useFlushSync: false,
  });

  // Its height is set from the rows, so nothing inside sizes it: rows added or
  // taken away out of view (the margin a frame after a search) then repaint
  // only themselves, not the whole screen, which held a key pressed meanwhile.
  return (
    <div
      ref={setGrid}
      data-testid="palette-grid"
      className="relative w-full [contain:strict]"
      style={{ height: virtualizer.getTotalSize() }}
    >
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          data-index={row.index}
          ref={virtualizer.measureElement}
          className="absolute inset-x-0 top-0 grid gap-3"
          style={{
            transform: `translateY(${row.start - offset}px)`,
            gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
          }}
        >
          {shown.slice(row.index * columns, row.index * columns + columns).map((palette) => card(palette, false))}
        </div>
      ))}
    </div>
  );
}

export function PaletteGrid(props: PaletteGridProps) {
  if (props.shown.length > ANIMATED_LIST_LIMIT) return <WindowedGrid {...props} />;
  return (
    <div data-testid="palette-grid" className="grid grid-cols-1 gap-3 md:grid-cols-2">
      <AnimatePresence mode="popLayout">{props.shown.map((palette) => props.card(palette, true))}</AnimatePresence>
    </div>
  );
}

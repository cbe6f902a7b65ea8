import { memo } from "react";
import { evaluateContrast, type ContrastResult } from "@/color";

/** The better of white and black behind the color; black wins a tie. */
export function bestContrast(hex: string): ContrastResult {
  const onWhite = evaluateContrast(hex, "#ffffff");
  const onBlack = evaluateContrast(hex, "#000000");
  return onWhite.ratio > onBlack.ratio ? onWhite : onBlack;
}

/**
 * A two-decimal ratio with one decimal, an exact half going up. Worked in
 * hundredths, since binary fractions make toFixed round 1.15 down.
 */
export function formatRatio(ratio: number): string {
  const tenths = Math.floor((Math.round(ratio * 100) + 5) / 10);
  return `${(tenths / 10).toFixed(1)}:1`;
}

/** The badge's text, or null when the better contrast is below AA. */
export function contrastBadgeText(hex: string): string | null {
  const best = bestContrast(hex);
  return best.aa ? formatRatio(best.ratio) : null;
}

export const ContrastBadge = memo(function ContrastBadge({ hex }: { hex: string }) {
  const text = contrastBadgeText(hex);
  if (text === null) return null;
  return (
    <span
      data-testid="contrast-badge"
      className="pointer-events-none absolute right-2 bottom-2 rounded-full bg-black/50 px-1.5 py-0.5 font-mono text-[9px] text-white backdrop-blur-sm"
    >
      {text}
    </span>
  );
});

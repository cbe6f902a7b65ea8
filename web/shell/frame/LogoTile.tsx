import { useId } from "react";
import { BRAND } from "@/store";

/** The monogram, drawn in a 24 x 24 box; the page icon uses the same outline. */
export const MONOGRAM_PATHS = [
  "M12 5.25a6.75 6.75 0 1 0 0 13.5a6.75 6.75 0 1 0 0-13.5Z",
  "M13.9 13.9 18.75 18.75",
] as const;

interface LogoTileProps {
  /** Edge length in CSS pixels. */
  size?: number;
}

/** The brand mark: the monogram on the brand gradient. */
export function LogoTile({ size = 32 }: LogoTileProps) {
  // Drawn as SVG rather than a CSS background so the prerendered splash needs no
  // style attribute, which a strict style policy could drop.
  const gradientId = `logo-tile-${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
  const [from, to] = BRAND.brandColors.gradient;
  return (
    <span data-slot="logo-tile" className="inline-flex shrink-0 overflow-hidden rounded-xl shadow-lg">
      <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="1" y2="1">
            <stop offset="0" stopColor={from} />
            <stop offset="1" stopColor={to} />
          </linearGradient>
        </defs>
        <rect width="24" height="24" fill={`url(#${gradientId})`} />
        {/* 0.6 of the tile, centred */}
        <g
          transform="translate(4.8 4.8) scale(0.6)"
          fill="none"
          stroke="#ffffff"
          strokeWidth="2.25"
          strokeLinecap="round"
          strokeLinejoin="round"
        >
          {MONOGRAM_PATHS.map((d) => (
            <path key={d} d={d} />
          ))}
        </g>
      </svg>
    </span>
  );
}

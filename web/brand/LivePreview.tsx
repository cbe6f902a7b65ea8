import { bestTextOn } from "@/color";
import type { BrandKit } from "@/store/types";
import { contrastBadge, fontFamilyCss } from "./brandTables";

const previewButtons = [
  { label: "Primary Button", fill: "primary" },
  { label: "Secondary Button", fill: "secondary" },
  { label: "Accent Button", fill: "accent" },
] as const;

/** The kit drawn as a small page, graded for its text contrast. */
export function LivePreview({ kit }: { kit: BrandKit }) {
  const badge = contrastBadge(kit.text, kit.background);
  return (
    <div
      data-testid="brand-preview"
      className="flex min-w-0 flex-col gap-4 rounded-lg border p-6"
      style={{
        backgroundColor: kit.background,
        color: kit.text,
        fontFamily: fontFamilyCss(kit.typography.body, "body"),
      }}
    >
      <h3
        data-testid="brand-preview-heading"
        // A long unbroken name wraps instead of widening the preview.
        className="text-2xl font-bold [overflow-wrap:anywhere]"
        style={{ color: kit.text, fontFamily: fontFamilyCss(kit.typography.heading, "heading") }}
      >
        {kit.name}
      </h3>
      <p className="text-sm opacity-80">
        This is how your brand kit looks in real UI. Body text uses the body font, headings use the
        heading font, and buttons use your primary color.
      </p>
      <div className="flex flex-wrap gap-2">
        {previewButtons.map(({ label, fill }) => (
          <button
            key={fill}
            type="button"
            tabIndex={-1}
            data-testid="brand-preview-button"
            data-fill={fill}
            className="rounded-md px-4 py-2 text-sm font-medium"
            style={{ backgroundColor: kit[fill], color: bestTextOn(kit[fill]) }}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="rounded-lg p-4" style={{ backgroundColor: kit.surface, color: kit.text }}>
        <p className="text-xs uppercase opacity-60">Surface Card</p>
        <p className="text-sm">Cards use the surface color for elevated content.</p>
      </div>
      <div className="flex items-center gap-2">
        <span className="text-xs opacity-60">Contrast on background:</span>
        <span
          data-testid="brand-contrast-badge"
          data-aa={badge.aa}
          className="rounded px-2 py-0.5 font-mono text-xs text-white"
          style={{ backgroundColor: badge.aa ? "#10b981" : "#ef4444" }}
        >
          {badge.text}
        </span>
      </div>
    </div>
  );
}

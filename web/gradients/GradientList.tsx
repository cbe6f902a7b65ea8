import { memo } from "react";
import { gradientToCss } from "@/palettes/exportFormats";
import type { Gradient } from "@/store/types";
import { EditorListItem } from "@/shell/widgets";
import { gradientPaint, typeLabel } from "./gradientEdits";

interface GradientListProps {
  gradients: readonly Gradient[];
  editedId: string;
  onSelect: (id: string) => void;
}

// An edit replaces only the edited gradient, so a keystroke in a stop redraws
// one item, not every preview in the list.
const GradientListItem = memo(function GradientListItem({
  gradient,
  edited,
  onSelect,
}: {
  gradient: Gradient;
  edited: boolean;
  onSelect: (id: string) => void;
}) {
  return (
    <EditorListItem
      itemId={gradient.id}
      edited={edited}
      onSelect={onSelect}
      data-testid="gradient-list-item"
      data-gradient-id={gradient.id}
      className="gap-1.5"
    >
      <span className="h-12 w-full rounded-md" style={gradientPaint(gradientToCss(gradient))} />
      <span className="truncate text-sm font-medium" title={gradient.name}>
        {gradient.name}
      </span>
      <span className="text-[10px] text-muted-foreground">{typeLabel(gradient.type)}</span>
    </EditorListItem>
  );
});

export function GradientList({ gradients, editedId, onSelect }: GradientListProps) {
  return (
    <div data-testid="gradient-list" className="studio-scroll flex w-48 shrink-0 flex-col gap-2 overflow-y-auto">
      {gradients.map((gradient) => (
        <GradientListItem
          key={gradient.id}
          gradient={gradient}
          edited={gradient.id === editedId}
          onSelect={onSelect}
        />
      ))}
    </div>
  );
}

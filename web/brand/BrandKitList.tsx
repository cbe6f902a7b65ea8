import type { BrandKit } from "@/store/types";
import { EditorListItem } from "@/shell/widgets";

interface BrandKitListProps {
  kits: readonly BrandKit[];
  editedId: string;
  onSelect: (id: string) => void;
}

export function BrandKitList({ kits, editedId, onSelect }: BrandKitListProps) {
  return (
    <div data-testid="brand-list" className="studio-scroll flex w-52 shrink-0 flex-col gap-2 overflow-y-auto">
      {kits.map((kit) => (
        <EditorListItem
          key={kit.id}
          itemId={kit.id}
          edited={kit.id === editedId}
          onSelect={onSelect}
          data-testid="brand-list-item"
          data-kit-id={kit.id}
          className="gap-2"
        >
          <span className="flex h-3 w-full overflow-hidden rounded-sm">
            {([kit.primary, kit.secondary, kit.accent] as const).map((color, index) => (
              <span key={index} className="flex-1" style={{ backgroundColor: color }} />
            ))}
            </span>
            <span className="truncate text-sm font-medium" title={kit.name}>
              {kit.name}
            </span>
          </EditorListItem>
      ))}
    </div>
  );
}

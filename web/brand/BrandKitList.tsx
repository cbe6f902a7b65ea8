import type { BrandKit } from "@/store/types";
import { cn } from "@/lib/utils";

interface BrandKitListProps {
  kits: readonly BrandKit[];
  editedId: string;
  onSelect: (id: string) => void;
}

export function BrandKitList({ kits, editedId, onSelect }: BrandKitListProps) {
  return (
    <div data-testid="brand-list" className="studio-scroll flex w-52 shrink-0 flex-col gap-2 overflow-y-auto">
      {kits.map((kit) => {
        const edited = kit.id === editedId;
        return (
          <button
            key={kit.id}
            type="button"
            data-testid="brand-list-item"
            data-kit-id={kit.id}
            data-active={edited}
            aria-current={edited ? "true" : undefined}
            onClick={() => onSelect(kit.id)}
            className={cn(
              "flex flex-col gap-2 rounded-lg border p-2 text-left transition-colors hover:bg-accent/50",
              edited && "border-highlight bg-highlight/5",
            )}
          >
            <span className="flex h-3 w-full overflow-hidden rounded-sm">
              {([kit.primary, kit.secondary, kit.accent] as const).map((color, index) => (
                <span key={index} className="flex-1" style={{ backgroundColor: color }} />
              ))}
            </span>
            <span className="truncate text-sm font-medium" title={kit.name}>
              {kit.name}
            </span>
          </button>
        );
      })}
    </div>
  );
}

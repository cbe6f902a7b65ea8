import type { ComponentProps } from "react";
import { cn } from "@/lib/utils";

interface EditorListItemProps extends Omit<ComponentProps<"button">, "onClick" | "onSelect"> {
  itemId: string;
  /** The item open in the editor beside the list. */
  edited: boolean;
  onSelect: (id: string) => void;
}

/** A row of an editor's side list (gradients, brand kits): picks the item to edit. */
export function EditorListItem({ itemId, edited, onSelect, className, children, ...rest }: EditorListItemProps) {
  return (
    <button
      type="button"
      {...rest}
      data-active={edited}
      aria-current={edited ? "true" : undefined}
      onClick={() => onSelect(itemId)}
      className={cn(
        "flex flex-col rounded-lg border p-2 text-left transition-colors hover:bg-accent/50",
        edited && "border-highlight bg-highlight/5",
        className,
      )}
    >
      {children}
    </button>
  );
}

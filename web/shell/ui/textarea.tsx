import type { ComponentProps } from "react";
import { cn } from "@/lib/utils";
import { fieldFocusClasses } from "./input";

function Textarea({ className, ...props }: ComponentProps<"textarea">) {
  return (
    <textarea
      data-slot="textarea"
      className={cn(
        "flex field-sizing-content min-h-16 w-full resize-y rounded-md border border-input bg-transparent px-3 py-2 text-sm shadow-xs transition-[color,box-shadow] outline-none placeholder:text-muted-foreground dark:bg-input/30",
        "disabled:cursor-not-allowed disabled:opacity-50",
        fieldFocusClasses,
        className,
      )}
      {...props}
    />
  );
}

export { Textarea };

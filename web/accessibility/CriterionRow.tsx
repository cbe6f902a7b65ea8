import { CheckIcon, XIcon } from "lucide-react";
import { cn } from "@/lib/utils";

interface CriterionRowProps {
  pass: boolean;
  label: string;
  required: string;
}

/** One WCAG criterion: passed or failed, with the ratio it asks for. */
export function CriterionRow({ pass, label, required }: CriterionRowProps) {
  return (
    <div
      data-testid="criterion-row"
      data-pass={pass}
      className="flex items-center justify-between gap-3 py-1.5 text-sm"
    >
      <div className="flex min-w-0 items-center gap-2">
        {pass ? (
          <CheckIcon aria-label="Pass" className="size-4 shrink-0 text-green-500" />
        ) : (
          <XIcon aria-label="Fail" className="size-4 shrink-0 text-red-500" />
        )}
        <span className={cn("truncate", !pass && "text-muted-foreground")}>{label}</span>
      </div>
      <span className="shrink-0 font-mono text-[10px] text-muted-foreground">{required}</span>
    </div>
  );
}

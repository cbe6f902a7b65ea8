import type { Ref } from "react";
import { ShieldAlert, ShieldCheck } from "lucide-react";
import { cn } from "@/lib/utils";

/**
 * One line of a security card; `ok` chooses the mark, absent means none.
 * A line that changes on its own clock has its text written through
 * `valueRef` instead of `value`; its box is one line high whatever its text,
 * so a tick repaints the line, not the card.
 */
export function StatusRow({
  label,
  value,
  ok,
  valueRef,
}: {
  label: string;
  value?: string;
  ok?: boolean;
  valueRef?: Ref<HTMLSpanElement>;
}) {
  return (
    <div
      data-testid="status-row"
      data-label={label}
      className={cn("flex items-center justify-between gap-4", valueRef !== undefined && "studio-live-line")}
    >
      <span className="text-muted-foreground">{label}</span>
      <span className="flex items-center gap-1.5 font-medium">
        {ok === true && <ShieldCheck data-mark="ok" className="size-3 text-emerald-500" />}
        {ok === false && <ShieldAlert data-mark="not-ok" className="size-3 text-destructive" />}
        <span data-slot="status-value" ref={valueRef}>
          {value}
        </span>
      </span>
    </div>
  );
}

import { ShieldAlert, ShieldCheck } from "lucide-react";

/** One line of a security card; `ok` chooses the mark, absent means none. */
export function StatusRow({ label, value, ok }: { label: string; value: string; ok?: boolean }) {
  return (
    <div data-testid="status-row" data-label={label} className="flex items-center justify-between gap-4">
      <span className="text-muted-foreground">{label}</span>
      <span className="flex items-center gap-1.5 font-medium">
        {ok === true && <ShieldCheck data-mark="ok" className="size-3 text-emerald-500" />}
        {ok === false && <ShieldAlert data-mark="not-ok" className="size-3 text-destructive" />}
        <span data-slot="status-value">{value}</span>
      </span>
    </div>
  );
}

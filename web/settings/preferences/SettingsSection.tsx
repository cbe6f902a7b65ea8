import type { ComponentType, ReactNode } from "react";

/** One card of the Settings screen: an icon, a heading and its rows. */
export function SettingsSection({
  title,
  icon: Icon,
  testId,
  className,
  children,
}: {
  title: string;
  icon: ComponentType<{ className?: string }>;
  testId: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <section data-testid={testId} className="rounded-xl border bg-card p-5">
      <div className="mb-4 flex items-center gap-2">
        <Icon className="size-4 text-primary" />
        <h2 className="text-sm font-semibold">{title}</h2>
      </div>
      <div className={className}>{children}</div>
    </section>
  );
}

/** A setting on the left with its hint below, its control on the right. */
export function SettingRow({
  labelId,
  label,
  hint,
  children,
}: {
  labelId: string;
  label: string;
  hint?: string;
  children: ReactNode;
}) {
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="min-w-0">
        <div id={labelId} className="text-sm">
          {label}
        </div>
        {hint && <div className="text-xs text-muted-foreground">{hint}</div>}
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}

export function StorageStatTile({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div data-testid="storage-stat" data-stat={label} className="rounded-lg bg-foreground/5 p-3">
      <div data-slot="stat-value" className="font-mono text-lg font-bold">
        {value}
      </div>
      <div className="text-[10px] tracking-wider text-muted-foreground uppercase">{label}</div>
    </div>
  );
}

import type { ComponentType, ReactNode } from "react";
import {
  DatabaseBackupIcon,
  FileCodeIcon,
  FileJsonIcon,
  RotateCcwIcon,
  UploadIcon,
} from "lucide-react";
import { Button } from "@/shell/ui";

function CardButton({
  testId,
  icon: Icon,
  disabled,
  onClick,
  children,
}: {
  testId: string;
  icon: ComponentType<{ className?: string }>;
  disabled: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <Button
      variant="outline"
      data-testid={testId}
      className="w-full justify-start"
      disabled={disabled}
      onClick={onClick}
    >
      <Icon />
      {children}
    </Button>
  );
}

export type PanelAction = "import" | "backup" | "restore";

export function ImportBackupCard({ busy, onRun }: { busy: boolean; onRun(action: PanelAction): void }) {
  return (
    <section data-testid="import-backup-card" className="space-y-2 rounded-xl border bg-card p-4">
      <h2 className="text-sm font-semibold">Import &amp; Backup</h2>
      <CardButton testId="import-palette" icon={UploadIcon} disabled={busy} onClick={() => onRun("import")}>
        Import palette from JSON
      </CardButton>
      <CardButton testId="create-backup" icon={DatabaseBackupIcon} disabled={busy} onClick={() => onRun("backup")}>
        Create encrypted backup
      </CardButton>
      <CardButton testId="restore-backup" icon={RotateCcwIcon} disabled={busy} onClick={() => onRun("restore")}>
        Restore from encrypted backup
      </CardButton>
      <p className="text-[10px] text-muted-foreground">
        Backups are encrypted with this studio&apos;s storage key — only a studio holding the same key
        can restore them.
      </p>
    </section>
  );
}

export function BulkExportCard({
  hasPalettes,
  onAllJson,
  onAllCss,
}: {
  hasPalettes: boolean;
  onAllJson(): void;
  onAllCss(): void;
}) {
  return (
    <section data-testid="bulk-export-card" className="space-y-2 rounded-xl border bg-card p-4">
      <h2 className="text-sm font-semibold">Bulk export</h2>
      <CardButton testId="export-all-json" icon={FileJsonIcon} disabled={!hasPalettes} onClick={onAllJson}>
        All palettes as JSON
      </CardButton>
      <CardButton testId="export-all-css" icon={FileCodeIcon} disabled={!hasPalettes} onClick={onAllCss}>
        All palettes as CSS
      </CardButton>
    </section>
  );
}

export function PreviewCard({ format, text }: { format: string; text: string }) {
  return (
    <section data-testid="export-preview-card" className="flex min-h-0 flex-col rounded-xl border bg-card">
      <div className="flex items-center justify-between border-b px-4 py-2">
        <h2 className="text-sm font-semibold">Preview</h2>
        <span data-testid="export-preview-format" className="font-mono text-xs text-muted-foreground">
          {format}
        </span>
      </div>
      <pre
        data-testid="export-preview"
        className="studio-scroll max-h-[640px] min-h-[320px] overflow-auto p-4 font-mono text-[11px] leading-relaxed whitespace-pre"
      >
        {text}
      </pre>
    </section>
  );
}

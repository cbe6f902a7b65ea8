import { DownloadIcon } from "lucide-react";
import { Button, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/shell/ui";
import { cn } from "@/lib/utils";
import { exportSources, formatsFor } from "./formatTable";
import type { ExportFormatKey, ExportLists, ExportSource } from "./exportWriters";

interface ExportCardProps {
  lists: ExportLists;
  source: ExportSource;
  /** The id of the record that preview and export act on, or "". */
  itemId: string;
  format: ExportFormatKey;
  canExport: boolean;
  /** Stored texts of the chosen palette that are no colors. */
  invalidColors: readonly string[];
  onSource(source: ExportSource): void;
  onItem(id: string): void;
  onFormat(format: ExportFormatKey): void;
  onExport(): void;
}

const chosen = "border-highlight bg-highlight/5";

export function ExportCard({
  lists,
  source,
  itemId,
  format,
  canExport,
  invalidColors,
  onSource,
  onItem,
  onFormat,
  onExport,
}: ExportCardProps) {
  // A select option needs a non-empty value.
  const items = lists[source].filter((r) => r.id !== "");
  return (
    <section data-testid="export-card" className="space-y-4 rounded-xl border bg-card p-4">
      <div className="space-y-2">
        <h2 className="text-xs font-medium text-muted-foreground">Source type</h2>
        <div className="grid grid-cols-3 gap-2">
          {exportSources.map(({ key, icon: Icon }) => {
            const count = lists[key].length;
            return (
              <button
                key={key}
                type="button"
                data-testid={`export-source-${key}`}
                aria-pressed={key === source}
                disabled={count === 0}
                onClick={() => onSource(key)}
                className={cn(
                  "flex flex-col items-center gap-1 rounded-lg border p-2 text-[10px] font-medium transition-colors hover:bg-accent disabled:pointer-events-none disabled:opacity-40",
                  key === source && chosen,
                )}
              >
                <Icon className="size-4" />
                <span>{key.toUpperCase()}</span>
                <span className="text-muted-foreground">{count}</span>
              </button>
            );
          })}
        </div>
      </div>

      <div className="space-y-2">
        <h2 className="text-xs font-medium text-muted-foreground">Item</h2>
        <Select value={itemId} onValueChange={onItem}>
          <SelectTrigger aria-label="Item" data-testid="export-item" className="w-full">
            <SelectValue placeholder="Choose an item" />
          </SelectTrigger>
          {/* As wide as the field: a long name wraps inside the list. */}
          <SelectContent className="max-w-(--radix-select-trigger-width)">
            {items.map((record) => (
              <SelectItem key={record.id} value={record.id} title={record.name} className="[overflow-wrap:anywhere]">
                {record.name}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
        {invalidColors.length > 0 && (
          <p data-testid="export-invalid-colors" className="text-[11px] text-red-400">
            {invalidColors.length === 1 ? "1 value is not a color" : `${invalidColors.length} values are not colors`}:{" "}
            <span className="font-mono break-all">{invalidColors.join(", ")}</span>. Cards draw{" "}
            {invalidColors.length === 1 ? "it" : "them"} blank; JSON, CSS and tokens leave{" "}
            {invalidColors.length === 1 ? "it" : "them"} out.
          </p>
        )}
      </div>

      <div className="space-y-2">
        <h2 className="text-xs font-medium text-muted-foreground">Format</h2>
        <div className="grid grid-cols-2 gap-2">
          {formatsFor(source).map(({ key, label, description, icon: Icon }) => (
            <button
              key={key}
              type="button"
              data-testid={`export-format-${key}`}
              aria-pressed={key === format}
              onClick={() => onFormat(key)}
              className={cn(
                "flex min-w-0 items-start gap-2 rounded-lg border p-2 text-left transition-colors hover:bg-accent",
                key === format && chosen,
              )}
            >
              <Icon className="mt-0.5 size-4 shrink-0" />
              <span className="min-w-0">
                <span className="block truncate text-xs font-medium">{label}</span>
                <span className="block truncate text-[10px] text-muted-foreground">{description}</span>
              </span>
            </button>
          ))}
        </div>
      </div>

      <Button data-testid="export-run" className="w-full" disabled={!canExport} onClick={onExport}>
        <DownloadIcon />
        Export {format.toUpperCase()}
      </Button>
    </section>
  );
}

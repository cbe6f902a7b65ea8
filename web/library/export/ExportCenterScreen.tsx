import { useMemo, useRef, useState } from "react";
import { DownloadIcon } from "lucide-react";
import { useStudio } from "@/store";
import { saveTextExport } from "@/palettes/fileSaver";
import { saveWithNotice } from "@/palettes/saveNotice";
import { notify } from "@/shell/ui";
import { PageHeader, invalidColorTexts } from "@/shell/widgets";
import { backupWorkspace, importPaletteFromFile, restoreWorkspace } from "@/library/backup";
import { ExportCard } from "./ExportCard";
import { BulkExportCard, ImportBackupCard, PreviewCard, type PanelAction } from "./SideCards";
import { formatsFor } from "./formatTable";
import {
  allPalettesCss,
  bulkJsonMessage,
  chooseTarget,
  exportAllPalettesAsJson,
  exportWriter,
  previewText,
  type ExportFormatKey,
  type ExportLists,
  type ExportSource,
} from "./exportWriters";

const panelActions: Record<PanelAction, () => Promise<void>> = {
  import: importPaletteFromFile,
  backup: backupWorkspace,
  restore: restoreWorkspace,
};

function EmptyExport() {
  return (
    <div
      data-testid="export-empty"
      className="flex flex-col items-center justify-center gap-2 rounded-xl border border-dashed p-12 text-center"
    >
      <DownloadIcon className="size-8 text-muted-foreground" />
      <p className="text-sm font-medium">Nothing to export yet</p>
      <p className="text-xs text-muted-foreground">Create palettes, gradients, or brand kits first.</p>
    </div>
  );
}

export function ExportCenterScreen() {
  const palettes = useStudio((s) => s.palettes);
  const gradients = useStudio((s) => s.gradients);
  const brandKits = useStudio((s) => s.brandKits);

  const [source, setSource] = useState<ExportSource>("palette");
  const [item, setItem] = useState(() => palettes[0]?.id ?? "");
  const [format, setFormat] = useState<ExportFormatKey>("json");
  const [busy, setBusy] = useState(false);
  // Guards the panel between the click and the redraw that disables it.
  const running = useRef(false);

  const lists: ExportLists = useMemo(
    () => ({ palette: palettes, gradient: gradients, brandkit: brandKits }),
    [palettes, gradients, brandKits],
  );
  const target = useMemo(() => chooseTarget(lists, source, item), [lists, source, item]);
  // The chosen format is kept across sources; one the source lacks shows as JSON, which all offer.
  const shownFormat = formatsFor(source).some((f) => f.key === format) ? format : "json";
  // Built on each draw, so the JSON's export time is the time of display.
  const preview = previewText(target, shownFormat);

  const chooseSource = (next: ExportSource) => {
    setSource(next);
    setItem(lists[next][0]?.id ?? "");
  };

  async function runExport() {
    const writer = target && exportWriter(target, shownFormat);
    if (!writer) return;
    await saveWithNotice(() => writer.save());
  }

  async function runPanel(action: PanelAction) {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await panelActions[action]();
    } catch (error) {
      // The actions report their own outcomes; this is only a fault of theirs.
      console.error("[Quorvel Export] Panel action failed:", error);
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  async function exportAllJson() {
    // Only files that were written count; when every dialog was cancelled nothing was saved to report.
    const outcome = await exportAllPalettesAsJson(palettes);
    if (outcome.written > 0) notify.success(bulkJsonMessage(outcome));
  }

  async function exportAllCss() {
    await saveWithNotice(() => saveTextExport("all-palettes.css", allPalettesCss(palettes), "text/css"));
  }

  const empty = palettes.length === 0 && gradients.length === 0 && brandKits.length === 0;
  const importBackup = <ImportBackupCard busy={busy} onRun={(action) => void runPanel(action)} />;

  return (
    <div data-testid="export-center" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[72rem] p-6">
        <PageHeader
          title="Export Center"
          description="Export palettes, gradients, and brand kits in any format."
          icon={DownloadIcon}
        />
        {empty ? (
          // A backup can be restored into an empty studio, so the panel stays.
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
            <div className="space-y-4">{importBackup}</div>
            <div className="lg:col-span-2">
              <EmptyExport />
            </div>
          </div>
        ) : (
          <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
            <div className="space-y-4">
              <ExportCard
                lists={lists}
                source={source}
                itemId={target?.record.id ?? ""}
                format={shownFormat}
                canExport={target !== null}
                invalidColors={target?.source === "palette" ? invalidColorTexts(target.record.colors) : []}
                onSource={chooseSource}
                onItem={setItem}
                onFormat={setFormat}
                onExport={() => void runExport()}
              />
              {importBackup}
              <BulkExportCard
                hasPalettes={palettes.length > 0}
                onAllJson={() => void exportAllJson()}
                onAllCss={() => void exportAllCss()}
              />
            </div>
            <div className="lg:col-span-2">
              <PreviewCard format={shownFormat} text={preview} />
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

// The three user actions of the import and backup panel. Each tells the user
// how it ended and never throws.
import {
  importEntry,
  paletteFromImport,
  recordAudit,
  snapshotFields,
  takeSnapshot,
  useStudio,
  withHistoryEntry,
  workspaceFit,
  type StorageFit,
} from "@/store";
import type { PaletteImportData, StudioSnapshot, StudioState } from "@/store/types";
import { savedMessage } from "@/palettes/fileSaver";
import { notify } from "@/shell/ui";
import { createBackup, restoreBackup, type BackupMetadata } from "./backupFile";
import { openJsonFile } from "./openFile";
import { InvalidPaletteFileError, readPaletteImport } from "./paletteImport";

const reason = (error: unknown): string => (error instanceof Error ? error.message : String(error));

// The actions do not wait for the log; a refused write is only logged.
function audit(type: string, detail: string): void {
  recordAudit(type, detail).catch((error: unknown) =>
    console.error("[Quorvel Audit] Could not record an entry:", error),
  );
}

const MB = 1024 * 1024;

/** Refuses what local storage could not keep: it would be lost at the next start. */
function mustFit(what: string, snapshot: StudioSnapshot): void {
  const fit: StorageFit = workspaceFit(snapshot);
  if (fit.fits) return;
  const mb = (chars: number) => (chars / MB).toFixed(1);
  throw new Error(
    `${what} is too large to keep — the workspace would need about ${mb(fit.needed)} MB ` +
      `of the ${mb(fit.capacity)} MB the studio can store`,
  );
}

// The workspace as the import would leave it, with the palette and the
// history entry that the store adds.
function snapshotWithImport(state: StudioState, data: PaletteImportData): StudioSnapshot {
  const at = Date.now();
  const palette = paletteFromImport(data, at);
  const snapshot = takeSnapshot(state);
  return {
    ...snapshot,
    palettes: [palette, ...snapshot.palettes],
    history: withHistoryEntry(snapshot.history, importEntry(palette), at),
  };
}

export async function importPaletteFromFile(): Promise<void> {
  try {
    const data = readPaletteImport(await openJsonFile());
    if (data === null) return;
    mustFit("This palette", snapshotWithImport(useStudio.getState(), data));
    const id = useStudio.getState().importPaletteData(data);
    notify.success(`Imported palette: ${data.name ?? "Untitled"}`);
    audit("palette.create", `Imported: ${id}`);
  } catch (error) {
    if (error instanceof InvalidPaletteFileError) notify.error(error.message);
    else notify.error(`Import failed: ${reason(error)}`);
  }
}

export async function backupWorkspace(): Promise<void> {
  try {
    const path = await createBackup(takeSnapshot(useStudio.getState()));
    if (path === null) return;
    notify.success(savedMessage(path, "Backup saved to"));
    audit("storage.export", `Backup: ${path}`);
  } catch (error) {
    notify.error(`Backup failed: ${reason(error)}`);
  }
}

/** The seven lines of the restore question. */
function restoreQuestion(metadata: BackupMetadata): string {
  return [
    `Restore backup from ${new Date(metadata.createdAt).toLocaleString()}?`,
    "This will REPLACE all current data.",
    "",
    `Palettes: ${metadata.paletteCount}`,
    `Gradients: ${metadata.gradientCount}`,
    `Brand Kits: ${metadata.brandKitCount}`,
    `Projects: ${metadata.projectCount}`,
  ].join("\n");
}

export async function restoreWorkspace(): Promise<void> {
  try {
    const backup = await restoreBackup();
    if (backup === null) return;
    const state = useStudio.getState();
    mustFit("This backup", takeSnapshot({ ...state, ...snapshotFields(backup.data, state.settings) }));
    if (!window.confirm(restoreQuestion(backup.metadata))) return;
    const restoredFrom = new Date(backup.metadata.createdAt).toISOString();
    useStudio.getState().replaceAllState(backup.data);
    notify.success("Backup restored successfully");
    audit("storage.import", `Restored backup from ${restoredFrom}`);
  } catch (error) {
    notify.error(`Restore failed: ${reason(error)}`);
  }
}

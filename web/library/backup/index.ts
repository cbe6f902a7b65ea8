// File open, palette import and the encrypted workspace backup.
export { openTextFile, openJsonFile, type OpenFileOptions } from "./openFile";
export {
  BACKUP_MAGIC,
  BACKUP_FILTERS,
  backupFileName,
  createBackup,
  restoreBackup,
  type BackupFile,
  type BackupMetadata,
  type RestoredBackup,
} from "./backupFile";
export { readPaletteImport, INVALID_PALETTE_JSON } from "./paletteImport";
export { importPaletteFromFile, backupWorkspace, restoreWorkspace } from "./backupActions";

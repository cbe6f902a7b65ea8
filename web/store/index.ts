// The workspace store: studio state, encrypted persistence, session and
// auto-lock, audit log and the product identity.
export * from "./types";
export {
  useStudio,
  useActivePalette,
  useActiveGradient,
  useActiveBrandKit,
  takeSnapshot,
  paletteFromImport,
  importEntry,
  withHistoryEntry,
  snapshotFields,
  DEFAULT_SETTINGS,
  MAX_PALETTE_COLORS,
  MAX_HISTORY,
} from "./studio";
export type { StudioActions, StudioStore } from "./studio";
export {
  unlockWithSecret,
  lockSession,
  isSessionUnlocked,
  encryptString,
  decryptString,
  base64ToBytes,
  hasWebCrypto,
  sessionSalt,
  KDF_ITERATIONS,
} from "./crypto";
export {
  saveEncryptedState,
  loadEncryptedState,
  enableAutoSave,
  disableAutoSave,
  clearEncryptedState,
  removeSetAsideWorkspaces,
  flushPendingSave,
  isSavingBlocked,
  WORKSPACE_KEY,
  SAVE_DELAY_MS,
} from "./persistence";
export { getStorageSecret, readStoredSalt, knownStorageSecrets } from "./secret";
export { decryptWithSecret, openWithKnownSecrets, isSealedEnvelope } from "./secretTrial";
export { workspaceFit, storedEnvelopeLength, LOCAL_STORAGE_CHARS } from "./storageBudget";
export type { StorageFit } from "./storageBudget";
export {
  useSecurity,
  bootStudio,
  lockStudio,
  unlockSession,
  setAutoLockMinutes,
  refreshAudit,
  getAuditEntries,
  restoreSetAsideCopy,
  SECURITY_KEY,
} from "./security";
export type { SecurityState } from "./security";
export {
  useAutoLock,
  installAutoLockMonitor,
  lastActivityAt,
  autoLockMonitoring,
  AUTO_LOCK_ACTIVITY_EVENTS,
} from "./autoLock";
export {
  recordAudit,
  getAuditLog,
  verifyAuditChain,
  clearAuditLog,
  AUDIT_LOG_KEY,
} from "./audit";
export { sha256Async, createHash } from "./sha256";
export type { Hasher } from "./sha256";
export { BRAND, BUILD_MARKER } from "./brand";

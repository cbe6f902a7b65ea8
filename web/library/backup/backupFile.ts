// The encrypted backup file: the whole workspace as one envelope, sealed with
// the session key, wrapped in a small marked JSON record.
import {
  BUILD_MARKER,
  decryptString,
  encryptString,
  isSealedEnvelope,
  isSessionUnlocked,
  openWithKnownSecrets,
} from "@/store";
import type { EncryptedEnvelope, StudioSnapshot } from "@/store/types";
import { saveTextFile, type FileFilter } from "@/palettes/fileSaver";
import { openTextFile } from "./openFile";
import { readSnapshot } from "./snapshotCheck";

export const BACKUP_MAGIC = "QUORVEL-BACKUP";
export const BACKUP_VERSION = 1;
export const BACKUP_MIME = "application/octet-stream";

export const BACKUP_FILTERS: readonly FileFilter[] = [
  { name: "Quorvel Backup", extensions: ["quorvel-backup"] },
  { name: "All files", extensions: ["*"] },
];

export interface BackupFile {
  magic: typeof BACKUP_MAGIC;
  version: typeof BACKUP_VERSION;
  createdAt: number;
  brand: string;
  payload: EncryptedEnvelope;
}

export interface BackupMetadata {
  createdAt: number;
  paletteCount: number;
  gradientCount: number;
  brandKitCount: number;
  projectCount: number;
}

export interface RestoredBackup {
  data: Partial<StudioSnapshot>;
  metadata: BackupMetadata;
}

/** "quorvel-backup-2026-07-03.quorvel-backup", by the UTC date. */
export function backupFileName(at: number): string {
  return `quorvel-backup-${new Date(at).toISOString().slice(0, 10)}.quorvel-backup`;
}

// The stored order, whatever order the caller's object has.
function orderedSnapshot(s: StudioSnapshot): StudioSnapshot {
  return {
    palettes: s.palettes,
    gradients: s.gradients,
    projects: s.projects,
    brandKits: s.brandKits,
    history: s.history,
    settings: s.settings,
    theme: s.theme,
    activeProjectId: s.activeProjectId,
  };
}

/** The saved path, the downloaded file name, or null when the dialog was cancelled. */
export async function createBackup(snapshot: StudioSnapshot): Promise<string | null> {
  if (!isSessionUnlocked()) throw new Error("Session is locked — cannot create encrypted backup");
  // encryptString takes the key at the call, so no lock can slip in between.
  const payload = await encryptString(JSON.stringify(orderedSnapshot(snapshot)), BUILD_MARKER);
  // A backup in clear would give the workspace away; never write one.
  if (payload.iterations === 0 || payload.iv === "") {
    throw new Error("Session is locked — cannot create encrypted backup");
  }
  const createdAt = Date.now();
  const file: BackupFile = {
    magic: BACKUP_MAGIC,
    version: BACKUP_VERSION,
    createdAt,
    brand: BUILD_MARKER,
    payload,
  };
  return saveTextFile({
    filename: backupFileName(createdAt),
    content: JSON.stringify(file, null, 2),
    mime: BACKUP_MIME,
    filters: [...BACKUP_FILTERS],
  });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// JSON text of any parsed value; String() could throw on an own "toString".
function asText(value: unknown): string {
  return typeof value === "string" ? value : (JSON.stringify(value) ?? String(value));
}

const countOf = (list: unknown): number => (Array.isArray(list) ? list.length : 0);

const isKnownCryptoFailure = (error: unknown): boolean =>
  error instanceof Error &&
  (error.message === "Invalid envelope version" || error.message.startsWith("Session locked"));

async function openPayload(payload: unknown): Promise<string> {
  // The unencrypted form opens without any key, so it would let anyone hand
  // the studio a workspace; a real backup is always sealed.
  if (isRecord(payload) && payload.v === 1 && payload.iterations === 0) {
    throw new Error("Backup is not encrypted — cannot restore");
  }
  try {
    return await decryptString(payload as EncryptedEnvelope);
  } catch (error) {
    if (isKnownCryptoFailure(error)) throw error;
    // Made under another key the studio still knows (the keyring's or the
    // key file's), or under an earlier salt.
    const opened = isSealedEnvelope(payload) ? await openWithKnownSecrets(payload) : null;
    if (opened) return opened.plain;
    console.error("[Quorvel Backup] Decryption failed:", error);
    throw new Error(
      "Backup cannot be decrypted — it was made with another storage key or has been altered",
      { cause: error },
    );
  }
}

/** Reads a backup the user picks; null when the dialog was cancelled. */
export async function restoreBackup(): Promise<RestoredBackup | null> {
  if (!isSessionUnlocked()) {
    throw new Error("Session is locked — unlock the studio before restoring a backup");
  }
  const text = await openTextFile({ filters: [...BACKUP_FILTERS] });
  if (text === null) return null;

  let file: unknown;
  try {
    file = JSON.parse(text);
  } catch {
    throw new Error("Invalid backup file — not a valid JSON document");
  }
  if (!isRecord(file) || file.magic !== BACKUP_MAGIC) {
    throw new Error("Invalid backup file — wrong magic marker");
  }
  if (file.version !== BACKUP_VERSION) {
    throw new Error(`Unsupported backup version ${asText(file.version)} (expected 1)`);
  }
  if (file.brand !== BUILD_MARKER) {
    throw new Error("Backup is from a different brand build — cannot restore");
  }
  // Shown in the confirmation and written to the audit log after the restore;
  // a bad time found only then would report a failure over replaced data.
  const createdAt = file.createdAt;
  if (typeof createdAt !== "number" || !Number.isFinite(new Date(createdAt).getTime())) {
    throw new Error("Invalid backup file — no valid creation time");
  }

  const plain = await openPayload(file.payload);
  const data = readSnapshot(JSON.parse(plain));
  return {
    data,
    metadata: {
      createdAt,
      paletteCount: countOf(data.palettes),
      gradientCount: countOf(data.gradients),
      brandKitCount: countOf(data.brandKits),
      projectCount: countOf(data.projects),
    },
  };
}

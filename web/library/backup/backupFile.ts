// The encrypted backup file: the whole workspace as one envelope, sealed with
// the session key, wrapped in a small marked JSON record.
import {
  BUILD_MARKER,
  KDF_ITERATIONS,
  base64ToBytes,
  decryptWithSecret,
  encryptString,
  isSealedEnvelope,
  isSessionUnlocked,
  knownStorageSecrets,
  sessionSalt,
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

/** A sealed backup opens only under the storage secret of the installation that wrote it. */
export const NOT_THIS_INSTALLATION =
  "Backup was made by another Pigmora installation — backups open only on the installation that made them";
export const DAMAGED_PAYLOAD = "Invalid backup file — its encrypted data is damaged";
export const LOCKED_WHILE_OPENING = "The studio locked while the backup was opening — unlock it and try again";

const isBase64Of = (text: unknown, length: (bytes: number) => boolean): text is string => {
  if (typeof text !== "string") return false;
  try {
    return length(base64ToBytes(text).length);
  } catch {
    return false;
  }
};

/** True when the payload is sealed exactly as this studio seals, whatever key sealed it. */
function isWellFormedSeal(payload: unknown): payload is EncryptedEnvelope {
  return (
    isSealedEnvelope(payload) &&
    payload.kdf === "pbkdf2-sha256" &&
    payload.iterations === KDF_ITERATIONS &&
    isBase64Of(payload.salt, (n) => n === 16) &&
    isBase64Of(payload.iv, (n) => n === 12) &&
    // At least the 16-byte tag.
    isBase64Of(payload.ciphertext, (n) => n >= 16)
  );
}

/**
 * Opens a backup's payload with the key each storage secret this
 * installation knows gives with the backup's own salt, so backups made before
 * a data reset (under an earlier salt) still open. A payload that is
 * malformed, or that fails under this installation's current salt, is
 * damaged; one that fails under a salt of its own was sealed by another
 * installation.
 */
async function openPayload(payload: unknown, secrets: readonly string[]): Promise<string> {
  if (!isRecord(payload) || payload.v !== 1) throw new Error("Invalid envelope version");
  // The unencrypted form opens without any key, so it would let anyone hand
  // the studio a workspace; a real backup is always sealed.
  if (payload.iterations === 0) throw new Error("Backup is not encrypted — cannot restore");
  if (!isWellFormedSeal(payload)) throw new Error(DAMAGED_PAYLOAD);
  for (const secret of secrets) {
    // The studio may have locked while the dialog was open.
    if (!isSessionUnlocked()) throw new Error(LOCKED_WHILE_OPENING);
    try {
      return await decryptWithSecret(payload, secret);
    } catch (error) {
      console.error("[Quorvel Backup] Decryption failed:", error);
    }
  }
  throw new Error(payload.salt === sessionSalt() ? DAMAGED_PAYLOAD : NOT_THIS_INSTALLATION);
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

  const plain = await openPayload(file.payload, knownStorageSecrets());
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

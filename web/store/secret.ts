// The PBKDF2 password. The desktop host hands each page the same random
// secret it keeps for the installation; nothing secret ships in the bundle.
import { bytesToHex } from "./sha256";
import { pageStorage } from "./localStore";

/** The stored workspace envelope. */
export const WORKSPACE_KEY = "quorvel-studio-encrypted-v1";

/** Where a plain browser keeps its own secret; the data reset leaves it. */
export const BROWSER_SECRET_KEY = "quorvel-storage-secret-v1";

let pageOnlySecret: string | null = null;

interface HostStorage {
  secrets: readonly string[];
  fresh: boolean;
  problems: readonly string[];
}

// What the desktop host handed this page: every secret it could read (the one
// to use first at the front), whether that one was made on this start, and
// what it could not read. Null in a plain browser.
function hostStorage(): HostStorage | null {
  const bridge = (globalThis as { hostBridge?: Record<string, unknown> }).hostBridge;
  if (!bridge) return null;
  const list = bridge.storageSecrets;
  const secrets = Array.isArray(list)
    ? list.filter((s): s is string => typeof s === "string" && s.length > 0)
    : typeof bridge.storageSecret === "string" && bridge.storageSecret.length > 0
      ? [bridge.storageSecret]
      : null;
  if (secrets === null) return null;
  const problems = Array.isArray(bridge.storageProblems)
    ? bridge.storageProblems.filter((p): p is string => typeof p === "string")
    : [];
  return { secrets, fresh: bridge.storageSecretFresh === true, problems };
}

function newSecret(): string {
  const bytes = new Uint8Array(32);
  if (typeof globalThis.crypto?.getRandomValues === "function") {
    globalThis.crypto.getRandomValues(bytes);
  } else {
    // Only where Web Crypto is missing, and then nothing is encrypted anyway.
    for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  return bytesToHex(bytes);
}

function browserSecret(): string {
  const storage = pageStorage();
  try {
    const kept = storage?.getItem(BROWSER_SECRET_KEY);
    if (kept) return kept;
  } catch {
    // fall through to a secret of this page
  }
  if (pageOnlySecret) return pageOnlySecret;
  const made = newSecret();
  try {
    if (!storage) throw new Error("Local storage is unavailable");
    storage.setItem(BROWSER_SECRET_KEY, made);
  } catch (error) {
    // What this page saves cannot be opened after a reload; at least it runs.
    console.error("[Quorvel Security] Could not keep the storage secret:", error);
    pageOnlySecret = made;
  }
  return made;
}

/** The same text on every start: the host's, or this browser's own. */
export function getStorageSecret(): string {
  const host = hostStorage();
  if (!host) return browserSecret();
  // The host could read none: a key of this page only, and nothing it
  // encrypts is ever written (the session start-up sees to that).
  return host.secrets[0] ?? (pageOnlySecret ??= newSecret());
}

/**
 * Every secret worth trying on a stored workspace or a backup, the current
 * one first. Empty when the host hands secrets but could read none.
 */
export function knownStorageSecrets(): string[] {
  const host = hostStorage();
  return host ? [...host.secrets] : [getStorageSecret()];
}

/** What the host could not read, for the user; empty in a plain browser. */
export function storageSecretProblems(): string[] {
  return [...(hostStorage()?.problems ?? [])];
}

/** True when the host made the secret on this start: no secret existed anywhere. */
export function isStorageSecretFresh(): boolean {
  return hostStorage()?.fresh === true;
}

/** True when the host hands the secrets (the desktop app). */
export function hasHostSecrets(): boolean {
  return hostStorage() !== null;
}

export const KEEP_SECRET_COMMAND = "pigmora:keep_storage_secret";

/**
 * Tells the host which secret the workspace is kept under, so it stores that
 * one where it belongs. Rejects when the host could store it nowhere.
 */
export async function keepStorageSecret(secret: string): Promise<void> {
  const bridge = (globalThis as { hostBridge?: { invoke?: unknown } }).hostBridge;
  if (!hostStorage() || typeof bridge?.invoke !== "function") return;
  await (bridge.invoke as (cmd: string, args: unknown) => Promise<unknown>)(KEEP_SECRET_COMMAND, { secret });
}

/** The `salt` member of the stored envelope, or null. */
export function readStoredSalt(): string | null {
  try {
    const text = pageStorage()?.getItem(WORKSPACE_KEY);
    if (text == null) return null;
    const envelope: unknown = JSON.parse(text);
    const salt = (envelope as { salt?: unknown } | null)?.salt;
    return typeof salt === "string" ? salt : null;
  } catch {
    return null;
  }
}

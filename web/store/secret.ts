// The PBKDF2 password. The desktop host hands each page the same random
// secret it keeps for the installation; nothing secret ships in the bundle.
import { bytesToHex } from "./sha256";
import { pageStorage } from "./localStore";

/** The stored workspace envelope. */
export const WORKSPACE_KEY = "quorvel-studio-encrypted-v1";

/** Where a plain browser keeps its own secret; the data reset leaves it. */
export const BROWSER_SECRET_KEY = "quorvel-storage-secret-v1";

let pageOnlySecret: string | null = null;

function hostSecret(): string | null {
  const bridge = (globalThis as { hostBridge?: { storageSecret?: unknown } }).hostBridge;
  const secret = bridge?.storageSecret;
  return typeof secret === "string" && secret.length > 0 ? secret : null;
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

/** The same text on every start: the host's, or this browser's own. */
export function getStorageSecret(): string {
  const fromHost = hostSecret();
  if (fromHost) return fromHost;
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

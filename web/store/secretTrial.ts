// Opening an envelope with each secret the studio knows, under the envelope's
// own salt: the stored workspace at start, set-aside copies and backups.
import { KDF_ITERATIONS, base64ToBytes } from "./crypto";
import { knownStorageSecrets } from "./secret";
import type { EncryptedEnvelope } from "./types";

const subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle;
const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** True for an envelope that only a key can open. */
export function isSealedEnvelope(value: unknown): value is EncryptedEnvelope {
  if (value === null || typeof value !== "object") return false;
  const e = value as Partial<EncryptedEnvelope>;
  return (
    e.v === 1 &&
    typeof e.iterations === "number" &&
    e.iterations > 0 &&
    typeof e.salt === "string" &&
    e.salt.length > 0 &&
    typeof e.iv === "string" &&
    typeof e.ciphertext === "string"
  );
}

/** The key of `secret` under the envelope's salt; fails like a wrong key would. */
export async function decryptWithSecret(envelope: EncryptedEnvelope, secret: string): Promise<string> {
  if (!subtle) throw new Error("Web Crypto API unavailable");
  const base = await subtle.importKey("raw", encoder.encode(secret), "PBKDF2", false, ["deriveKey"]);
  const key = await subtle.deriveKey(
    { name: "PBKDF2", salt: base64ToBytes(envelope.salt), iterations: KDF_ITERATIONS, hash: "SHA-256" },
    base,
    { name: "AES-GCM", length: 256 },
    false,
    ["decrypt"],
  );
  const plain = await subtle.decrypt(
    { name: "AES-GCM", iv: base64ToBytes(envelope.iv) },
    key,
    base64ToBytes(envelope.ciphertext),
  );
  return decoder.decode(plain);
}

/** The first known secret that opens the envelope, with its plain text; null when none does. */
export async function openWithKnownSecrets(
  envelope: EncryptedEnvelope,
  secrets: readonly string[] = knownStorageSecrets(),
): Promise<{ secret: string; plain: string } | null> {
  for (const secret of secrets) {
    try {
      return { secret, plain: await decryptWithSecret(envelope, secret) };
    } catch {
      // the next one
    }
  }
  return null;
}

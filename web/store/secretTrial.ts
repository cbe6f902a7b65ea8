// Opening an envelope with each secret the studio knows, under the envelope's
// own salt: the stored workspace at start, set-aside copies and backups.
import { decryptWithKey, deriveEnvelopeKey } from "./crypto";
import { knownStorageSecrets } from "./secret";
import type { EncryptedEnvelope } from "./types";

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
  return decryptWithKey(envelope, await deriveEnvelopeKey(secret, envelope.salt));
}

/** The first known secret that opens the envelope, with its key and plain text; null when none does. */
export async function openWithKnownSecrets(
  envelope: EncryptedEnvelope,
  secrets: readonly string[] = knownStorageSecrets(),
): Promise<{ secret: string; key: CryptoKey; plain: string } | null> {
  for (const secret of secrets) {
    try {
      const key = await deriveEnvelopeKey(secret, envelope.salt);
      return { secret, key, plain: await decryptWithKey(envelope, key) };
    } catch {
      // the next one
    }
  }
  return null;
}

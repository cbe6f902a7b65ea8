// How much of local storage the workspace takes once saved, so that an import
// or a restore that could never be kept is refused before it changes anything.
import { BUILD_MARKER } from "./brand";
import { KDF_ITERATIONS } from "./crypto";
import { pageStorage } from "./localStore";
import { WORKSPACE_KEY } from "./secret";
import type { StudioSnapshot } from "./types";

/** WebKit keeps about 5.24 M characters per origin, keys and values together. */
export const LOCAL_STORAGE_CHARS = 5 * 1024 * 1024;
// Left for what grows beside the workspace (audit entries, security record).
const HEADROOM_CHARS = 32 * 1024;

const AES_GCM_TAG_BYTES = 16;

function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      // A surrogate pair is one four-byte character; a lone half becomes U+FFFD.
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}

/** Characters of the stored envelope that seals this snapshot text. */
export function storedEnvelopeLength(snapshotText: string): number {
  const sealed = utf8Length(snapshotText) + AES_GCM_TAG_BYTES;
  const shell = JSON.stringify({
    v: 1,
    kdf: "pbkdf2-sha256",
    iterations: KDF_ITERATIONS,
    salt: "x".repeat(24),
    iv: "x".repeat(16),
    ciphertext: "",
    brandHash: BUILD_MARKER,
    createdAt: Date.now(),
  });
  return shell.length + 4 * Math.ceil(sealed / 3);
}

/** Characters that the other local-storage items take. */
function otherItemsLength(storage: Storage): number {
  let total = 0;
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key === null || key === WORKSPACE_KEY) continue;
    total += key.length + (storage.getItem(key)?.length ?? 0);
  }
  return total;
}

export interface StorageFit {
  fits: boolean;
  /** Characters the whole of local storage would hold with this workspace. */
  needed: number;
  capacity: number;
}

/** Whether the workspace would still fit local storage once saved. */
export function workspaceFit(snapshot: StudioSnapshot): StorageFit {
  const storage = pageStorage();
  const others = storage ? otherItemsLength(storage) : 0;
  const needed = others + WORKSPACE_KEY.length + storedEnvelopeLength(JSON.stringify(snapshot));
  return { fits: needed + HEADROOM_CHARS <= LOCAL_STORAGE_CHARS, needed, capacity: LOCAL_STORAGE_CHARS };
}

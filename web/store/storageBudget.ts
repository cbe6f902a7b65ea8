// How much of local storage the workspace takes once saved, so that an import
// or a restore that could never be kept is refused before it changes anything.
import { BUILD_MARKER } from "./brand";
import { sealedBytesEnvelopeLength, sealedEnvelopeLength } from "./crypto";
import { pageStorage } from "./localStore";
import { WORKSPACE_KEY } from "./secret";
import { snapshotByteLength } from "./snapshotBytes";
import type { StudioSnapshot } from "./types";

/** WebKit keeps about 5.24 M characters per origin, keys and values together. */
export const LOCAL_STORAGE_CHARS = 5 * 1024 * 1024;
// Left for what grows beside the workspace (audit entries, security record).
const HEADROOM_CHARS = 32 * 1024;

/** Characters of the stored envelope that seals this snapshot text. */
export function storedEnvelopeLength(snapshotText: string): number {
  return sealedEnvelopeLength(snapshotText, BUILD_MARKER);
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
  // From the bytes the save keeps per record: an import into a large
  // workspace does not encode the whole of it again.
  const sealed = sealedBytesEnvelopeLength(snapshotByteLength(snapshot), BUILD_MARKER);
  const needed = others + WORKSPACE_KEY.length + sealed;
  return { fits: needed + HEADROOM_CHARS <= LOCAL_STORAGE_CHARS, needed, capacity: LOCAL_STORAGE_CHARS };
}

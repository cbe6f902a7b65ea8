// Workspace copies that were set aside because they did not open at some
// start. When a later start knows a secret that opens one, the user is
// offered it back.
import { BUILD_MARKER } from "./brand";
import { pageStorage } from "./localStore";
import {
  checkSnapshot,
  flushPendingSave,
  saveEncryptedState,
  setAsideStoredWorkspace,
  setAsideWorkspaceKeys,
} from "./persistence";
import { WORKSPACE_KEY } from "./secret";
import { isSealedEnvelope, openWithKnownSecrets } from "./secretTrial";
import { snapshotFields, takeSnapshot, useStudio } from "./studio";
import type { StudioSnapshot } from "./types";

// Each trial costs a key derivation per secret; a pile beyond this waits.
const MAX_TRIED = 20;

interface RestorableCopy {
  key: string;
  createdAt: number;
  snapshot: Partial<StudioSnapshot>;
}

let restorable: RestorableCopy[] = [];

const LISTS = ["palettes", "gradients", "projects", "brandKits", "history"] as const;

function holdsWork(snapshot: Partial<StudioSnapshot>): boolean {
  return LISTS.some((name) => (snapshot[name]?.length ?? 0) > 0);
}

function setAsideKeys(): string[] {
  return setAsideWorkspaceKeys().sort().reverse().slice(0, MAX_TRIED);
}

/** Finds the set-aside copies that open now; answers how many (empty ones do not count). */
export async function offerRestorableCopies(): Promise<number> {
  const found: RestorableCopy[] = [];
  for (const key of setAsideKeys()) {
    try {
      const envelope: unknown = JSON.parse(pageStorage()?.getItem(key) ?? "null");
      if (!isSealedEnvelope(envelope) || envelope.brandHash !== BUILD_MARKER) continue;
      const opened = await openWithKnownSecrets(envelope);
      if (!opened) continue;
      const snapshot = checkSnapshot(JSON.parse(opened.plain));
      if (holdsWork(snapshot)) found.push({ key, createdAt: envelope.createdAt, snapshot });
    } catch {
      // not one to offer
    }
  }
  restorable = found.sort((a, b) => b.createdAt - a.createdAt);
  return restorable.length;
}

/**
 * Opens the newest copy that was offered as the workspace. What the studio
 * holds now is set aside first (it opens with the current key, so it is
 * offered back in turn), unless it holds nothing. Answers false when there
 * was nothing to restore.
 */
export async function restoreNewestCopy(): Promise<boolean> {
  const copy = restorable.shift();
  if (!copy) return false;
  await flushPendingSave();
  if (holdsWork(takeSnapshot(useStudio.getState()))) {
    if (setAsideStoredWorkspace() === null && pageStorage()?.getItem(WORKSPACE_KEY) != null) {
      restorable.unshift(copy);
      throw new Error("There is no room to keep the current workspace as a copy");
    }
  }
  useStudio.setState(snapshotFields(copy.snapshot, useStudio.getState().settings));
  await saveEncryptedState();
  pageStorage()?.removeItem(copy.key);
  return true;
}

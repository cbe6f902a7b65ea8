// Encrypted persistence: the whole snapshot as one envelope in local storage,
// written 400 ms after the last change and read back at start.
import { makeId } from "@/color/generate";
import { auditSettled } from "./audit";
import { BUILD_MARKER } from "./brand";
import {
  decryptString,
  encryptBytes,
  hasWebCrypto,
  isSessionUnlocked,
  onSessionChange,
} from "./crypto";
import { timingMeasure } from "@/lib/userTiming";
import { pageStorage, pageWindow } from "./localStore";
import { WORKSPACE_KEY } from "./secret";
import { snapshotBytes } from "./snapshotBytes";
import { snapshotFields, takeSnapshot, useStudio } from "./studio";
import type { EncryptedEnvelope, StudioSnapshot } from "./types";

export { WORKSPACE_KEY };
export const SAVE_DELAY_MS = 400;

/** Why a load did or did not fill the store. */
export type LoadOutcome = "loaded" | "none" | "locked" | "brand-mismatch" | "unreadable";

let autoSaveEnabled = false;
let stopListening: (() => void) | null = null;
let pendingTimer: ReturnType<typeof setTimeout> | null = null;
// A change that no save has taken a snapshot of yet (or whose save failed).
let unsaved = false;
const inFlight = new Set<Promise<void>>();
// Saves overlap while they encrypt; the sequence keeps an older snapshot from
// landing on top of a newer one.
let lastTaken = 0;
let lastWritten = 0;
// Bumped by the data reset, so a save still encrypting cannot bring the item back.
let generation = 0;
// Set while the stored item holds a workspace that could neither be opened
// nor copied aside: writing over it would destroy it.
let savingBlocked = false;

const saveListeners = new Set<(error: unknown | null) => void>();

/** Hears each write of a save: null when it was written, else the error. */
export function onSaveOutcome(listener: (error: unknown | null) => void): () => void {
  saveListeners.add(listener);
  return () => saveListeners.delete(listener);
}

function tellSaveOutcome(error: unknown | null): void {
  for (const listener of saveListeners) listener(error);
}

let pendingIdle: number | null = null;

function cancelPendingSave(): void {
  if (pendingTimer !== null) clearTimeout(pendingTimer);
  pendingTimer = null;
  if (pendingIdle !== null) pageWindow()?.cancelIdleCallback(pendingIdle);
  pendingIdle = null;
}

// A save of a large workspace takes the page's thread for a while: after the
// quiet delay it waits for a moment without input, so it never lands between
// two key presses (but at most a second longer).
const SAVE_IDLE_TIMEOUT_MS = 1000;

function scheduleSave(): void {
  cancelPendingSave();
  pendingTimer = setTimeout(() => {
    const page = pageWindow();
    if (typeof page?.requestIdleCallback !== "function") {
      pendingTimer = null;
      void saveEncryptedState();
      return;
    }
    pendingIdle = page.requestIdleCallback(
      () => {
        pendingTimer = null;
        pendingIdle = null;
        void saveEncryptedState();
      },
      { timeout: SAVE_IDLE_TIMEOUT_MS },
    );
  }, SAVE_DELAY_MS);
}

/** Writes the current snapshot; never fails (errors are logged). */
export function saveEncryptedState(): Promise<void> {
  if (savingBlocked) return Promise.resolve();
  if (!isSessionUnlocked() && hasWebCrypto()) return Promise.resolve();
  const seq = ++lastTaken;
  const gen = generation;
  const startedAt = performance.now();
  let plain: Uint8Array<ArrayBuffer>;
  const state = useStudio.getState();
  try {
    // Taken now, before anything is awaited.
    plain = snapshotBytes(takeSnapshot(state));
  } catch (error) {
    console.error("[Quorvel Storage] Save failed:", error);
    return Promise.resolve();
  }
  unsaved = false;
  const run = (async () => {
    try {
      const envelope = await encryptBytes(plain, BUILD_MARKER);
      if (gen !== generation || seq < lastWritten) return;
      const storage = pageStorage();
      if (!storage) throw new Error("Local storage is unavailable");
      const item = JSON.stringify(envelope);
      let written = false;
      try {
        storage.setItem(WORKSPACE_KEY, item);
        written = true;
      } finally {
        markSave(startedAt, { palettes: state.palettes.length, chars: item.length, written });
      }
      lastWritten = seq;
      tellSaveOutcome(null);
    } catch (error) {
      // A refused write leaves the stored item as it was; the workspace stays
      // in memory and the next change tries again.
      console.error("[Quorvel Storage] Save failed:", error);
      if (seq === lastTaken && gen === generation) unsaved = true;
      tellSaveOutcome(error);
    }
  })();
  inFlight.add(run);
  void run.finally(() => inFlight.delete(run));
  return run;
}

export const SAVE_MEASURE = "workspace:save";

// The bench reads how long each save took in the page, from the snapshot to
// the storage write, with its size and whether local storage took it.
function markSave(startedAt: number, detail: { palettes: number; chars: number; written: boolean }): void {
  timingMeasure(SAVE_MEASURE, { start: startedAt, detail });
}

function writeNowIfDue(): void {
  const due = pendingTimer !== null || (autoSaveEnabled && unsaved);
  cancelPendingSave();
  if (due) void saveEncryptedState();
}

/**
 * Writes a pending save at once and waits for every save still encrypting.
 * Run before the page goes, so the last change is not lost with it.
 */
export async function flushPendingSave(): Promise<void> {
  writeNowIfDue();
  await Promise.all([...inFlight]);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// A snapshot whose parts have the wrong kind would be replaced by empty lists
// at the next save; refusing it keeps the stored item for setting aside.
export function checkSnapshot(value: unknown): Partial<StudioSnapshot> {
  if (!isRecord(value)) throw new Error("Stored workspace is not an object");
  for (const list of ["palettes", "gradients", "projects", "brandKits", "history"]) {
    if (value[list] != null && !Array.isArray(value[list])) {
      throw new Error(`Stored workspace has an unreadable ${list} list`);
    }
  }
  if (value.settings != null && !isRecord(value.settings)) {
    throw new Error("Stored workspace has unreadable settings");
  }
  return value as Partial<StudioSnapshot>;
}

/** Loads the stored workspace into the store and says what happened. */
export async function loadStoredWorkspace(): Promise<LoadOutcome> {
  if (!isSessionUnlocked() && hasWebCrypto()) return "locked";
  const text = pageStorage()?.getItem(WORKSPACE_KEY) ?? null;
  if (text === null) return "none";
  try {
    const envelope: unknown = JSON.parse(text);
    if (!isRecord(envelope)) throw new Error("Stored workspace is not an envelope");
    if (envelope.brandHash !== BUILD_MARKER) {
      console.warn("[Quorvel Storage] Brand hash mismatch — refusing to load.");
      return "brand-mismatch";
    }
    const plain = await decryptString(envelope as unknown as EncryptedEnvelope);
    const snapshot = checkSnapshot(JSON.parse(plain));
    useStudio.setState(snapshotFields(snapshot, useStudio.getState().settings));
    return "loaded";
  } catch (error) {
    console.error("[Quorvel Storage] Load failed:", error);
    return "unreadable";
  }
}

/** True when a stored workspace was loaded; never fails. */
export async function loadEncryptedState(): Promise<boolean> {
  return (await loadStoredWorkspace()) === "loaded";
}

const SET_ASIDE_PREFIX = `${WORKSPACE_KEY}-unreadable-`;

/** The keys of every copy set aside by `setAsideStoredWorkspace`, in storage order. */
export function setAsideWorkspaceKeys(): string[] {
  const storage = pageStorage();
  if (!storage) return [];
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key?.startsWith(SET_ASIDE_PREFIX)) keys.push(key);
  }
  return keys;
}

/**
 * Copies the stored item under a key of its own and removes it, so auto-save
 * cannot overwrite a workspace that did not open. Answers the new key, or
 * null when no copy could be made; then saving stays off until the data reset.
 */
export function setAsideStoredWorkspace(): string | null {
  const storage = pageStorage();
  const text = storage?.getItem(WORKSPACE_KEY) ?? null;
  if (!storage || text === null) return null;
  const stamp = Date.now();
  let key = `${SET_ASIDE_PREFIX}${stamp}`;
  for (let n = 2; storage.getItem(key) !== null; n++) {
    key = `${SET_ASIDE_PREFIX}${stamp}-${n}`;
  }
  try {
    storage.setItem(key, text);
  } catch (error) {
    console.error("[Quorvel Storage] Could not set the unreadable workspace aside:", error);
    savingBlocked = true;
    return null;
  }
  storage.removeItem(WORKSPACE_KEY);
  return key;
}

/** Removes every copy set aside by `setAsideStoredWorkspace` (the data reset). */
export function removeSetAsideWorkspaces(): void {
  const storage = pageStorage();
  if (!storage) return;
  for (const key of setAsideWorkspaceKeys()) storage.removeItem(key);
}

/** Turns saving off for the rest of the page: the stored item must stay as it is. */
export function blockSaving(): void {
  savingBlocked = true;
  cancelPendingSave();
}

/** True while saving is off to protect an item that could not be set aside. */
export function isSavingBlocked(): boolean {
  return savingBlocked;
}

export function enableAutoSave(): void {
  if (autoSaveEnabled) return;
  autoSaveEnabled = true;
  stopListening = useStudio.subscribe(() => {
    unsaved = true;
    scheduleSave();
  });
}

export function disableAutoSave(): void {
  autoSaveEnabled = false;
  cancelPendingSave();
  stopListening?.();
  stopListening = null;
}

/** Removes the stored item (the data reset); the session and store stay. */
export function clearEncryptedState(): void {
  generation++;
  cancelPendingSave();
  unsaved = false;
  savingBlocked = false;
  pageStorage()?.removeItem(WORKSPACE_KEY);
}

onSessionChange((event) => {
  // A lock writes what is pending under the key it still holds, so a change
  // just before the lock survives a window closed while locked.
  if (event === "closing") writeNowIfDue();
  // Changes that fell while locked are written once the key is back.
  else if (autoSaveEnabled && unsaved) scheduleSave();
});

export const CLOSE_MARK_KEY = "quorvel-close-mark-v1";

// Written after every other write of the closing page: the engine commits
// local storage in order, so once the mark has landed the rest has too.
// Answers the mark, or "" when it could not be written (storage full).
function writeCloseMark(): string {
  try {
    const mark = makeId("close");
    const storage = pageStorage();
    if (!storage) return "";
    storage.setItem(CLOSE_MARK_KEY, mark);
    return mark;
  } catch {
    return "";
  }
}

const page = pageWindow();
if (page) {
  const flush = (): void => void flushPendingSave();
  page.addEventListener("beforeunload", flush);
  page.addEventListener("pagehide", flush);
  // The desktop host calls this and waits for it before it closes the window:
  // the pending save and the audit entries still being chained. The answer is
  // the close mark, which the host waits to see in the engine's database.
  (page as unknown as { __pigmoraBeforeClose?: () => Promise<string> }).__pigmoraBeforeClose = async () => {
    await Promise.all([flushPendingSave(), auditSettled()]);
    return writeCloseMark();
  };
}

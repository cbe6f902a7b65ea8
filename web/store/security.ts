// Session state: what the gate shows, the start-up sequence, locking and
// unlocking, the auto-lock setting and the last audit-chain check.
import { create } from "zustand";
import { persist, type PersistStorage } from "zustand/middleware";
import { getAuditLog, recordAudit, verifyAuditChain } from "./audit";
import { base64ToBytes, hasWebCrypto, lockSession, unlockWithKey, unlockWithSecret } from "./crypto";
import { pageStorage } from "./localStore";
import {
  WORKSPACE_KEY,
  getStorageSecret,
  hasHostSecrets,
  isStorageSecretFresh,
  keepStorageSecret,
  knownStorageSecrets,
  readStoredSalt,
  storageSecretProblems,
} from "./secret";
import { isSealedEnvelope, openWithKnownSecrets } from "./secretTrial";
import type { LoadOutcome } from "./persistence";
import type { AppState, AuditCheckResult, AuditEntry, StorageNotice } from "./types";

export const SECURITY_KEY = "quorvel-security-v1";

export interface SecurityState {
  appState: AppState;
  sessionUnlocked: boolean;
  lastAuditCheck: AuditCheckResult | null;
  /** Idle minutes before the studio locks itself; 0 = never. */
  autoLockMinutes: number;
  /** Set when the stored workspace did not open at start; the shell tells the user. */
  storageNotice: StorageNotice | null;
  /** False from the unlock until the stored workspace is in the studio: an edit before it would be overwritten. */
  workspaceLoaded: boolean;

  bootStudio(): Promise<void>;
  setAppState(state: AppState): void;
  lockStudio(): Promise<void>;
  unlockSession(): Promise<boolean>;
  setAutoLockMinutes(minutes: number): void;
  refreshAudit(): Promise<void>;
  getAuditEntries(n?: number): AuditEntry[];
  dismissStorageNotice(): void;
}

type PersistedSecurity = Pick<SecurityState, "autoLockMinutes">;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// Written as {"state":{"autoLockMinutes":n},"version":0}; a record that does
// not parse or carries another numeric version is ignored.
const securityStorage: PersistStorage<PersistedSecurity> = {
  getItem(name) {
    try {
      const text = pageStorage()?.getItem(name);
      if (text == null) return null;
      const parsed: unknown = JSON.parse(text);
      if (!isRecord(parsed)) return null;
      if (typeof parsed.version === "number" && parsed.version !== 0) return null;
      return { state: (isRecord(parsed.state) ? parsed.state : {}) as PersistedSecurity, version: 0 };
    } catch {
      return null;
    }
  },
  setItem(name, value) {
    try {
      pageStorage()?.setItem(
        name,
        JSON.stringify({ state: { autoLockMinutes: value.state.autoLockMinutes }, version: 0 }),
      );
    } catch (error) {
      console.error("[Quorvel Security] Could not store the auto-lock setting:", error);
    }
  },
  removeItem(name) {
    try {
      pageStorage()?.removeItem(name);
    } catch {
      // nothing to undo
    }
  },
};

/** The stored salt when it can key a session; an unusable one counts as none. */
function usableStoredSalt(): string | null {
  const salt = readStoredSalt();
  if (!salt) return null;
  try {
    if (base64ToBytes(salt).length > 0) return salt;
  } catch {
    // fall through
  }
  // No key can open that envelope; a fresh salt lets the load fail and the
  // item be set aside instead of leaving the studio locked for good.
  console.warn("[Quorvel Security] Stored salt is not usable; drawing a new one.");
  return null;
}

// The secret the session was opened with, and whether it opens the stored
// workspace (null when there is none to open).
let sessionSecret: string | null = null;
let storedOpens: boolean | null = null;

/**
 * The known secret that opens the stored workspace, when it takes trying,
 * with the key the trial derived under the stored salt (null without a trial).
 */
async function secretForStoredWorkspace(salt: string | null): Promise<{ secret: string; key: CryptoKey | null }> {
  const secrets = knownStorageSecrets();
  const first = { secret: secrets[0] ?? getStorageSecret(), key: null };
  storedOpens = null;
  // One secret needs no trial: the load tells whether it opens.
  if (!salt || secrets.length < 2) return first;
  let envelope: unknown = null;
  try {
    envelope = JSON.parse(pageStorage()?.getItem(WORKSPACE_KEY) ?? "null");
  } catch {
    // the load reports it
  }
  if (!isSealedEnvelope(envelope)) return first;
  const opened = await openWithKnownSecrets(envelope, secrets);
  storedOpens = opened !== null;
  if (!opened) return first;
  // The trial's key is the session's only when the envelope carries the stored salt.
  return { secret: opened.secret, key: envelope.salt === salt ? opened.key : null };
}

async function openSession(): Promise<void> {
  const salt = usableStoredSalt();
  const { secret, key } = await secretForStoredWorkspace(salt);
  if (key && salt && hasWebCrypto()) unlockWithKey(key, salt);
  else await unlockWithSecret(secret, salt);
  sessionSecret = secret;
}

// The stored workspace did not open and its key may be among what the host
// could not read (or the keyring that holds it did not answer): setting it
// aside would start a workspace under another key, so nothing is written.
function keyMayBeMissing(): boolean {
  return storageSecretProblems().length > 0 || isStorageSecretFresh();
}

function problemSentences(): string {
  return storageSecretProblems()
    .map((p) => (p.endsWith(".") ? p : `${p}.`))
    .join(" ");
}

function notice(
  kind: StorageNotice["kind"],
  reason: StorageNotice["reason"],
  message: string,
  setAsideKey: string | null = null,
): StorageNotice {
  return { kind, reason, setAsideKey, message, at: Date.now() };
}

function missingKeyNotice(stored: boolean): StorageNotice {
  const why =
    storageSecretProblems().length > 0
      ? problemSentences()
      : "Its key was not found: the keyring did not answer and there is no key file.";
  return notice(
    "not-saving",
    "key-unreadable",
    stored
      ? `Your saved workspace could not be opened. ${why} It was left unchanged, and changes are not saved until Pigmora is started again with its key readable.`
      : `${why} Pigmora leaves it as it is, and changes are not saved until it can be read.`,
  );
}

// The workspace opened, but a key somewhere could not be read: say what and where.
function unreadKeyNotice(): StorageNotice {
  return notice(
    "key-problem",
    "key-unreadable",
    `${problemSentences()} Your workspace opened with another key; what could not be read was left as it is.`,
  );
}

function unkeptNotice(error: unknown): StorageNotice {
  const detail = error instanceof Error ? error.message : String(error);
  return notice(
    "not-saving",
    "key-unstored",
    `The key for your workspace could not be stored (${detail}). Changes are not saved, as the next start could not open them.`,
  );
}

function ignoreAuditFailure(error: unknown): void {
  console.error("[Quorvel Security] Could not record the audit entry:", error);
}

const NOTICE_TEXT = {
  "brand-mismatch":
    "Your saved workspace was written by a different Pigmora build and could not be opened. It was kept unchanged as a separate copy; the studio started empty.",
  unreadable:
    "Your saved workspace could not be opened. It was kept unchanged as a separate copy; the studio started empty.",
  blocked:
    "Your saved workspace could not be opened and there is no room to keep a copy of it. Changes are not saved until the stored data is reset in Settings.",
  saveFailed:
    "Your latest changes could not be saved: the workspace no longer fits in local storage. They stay open in this window and each new change tries again. Export a backup in the Export Center, then remove palettes you no longer need.",
} as const;

function noticeFor(reason: "brand-mismatch" | "unreadable", setAsideKey: string | null): StorageNotice {
  return setAsideKey
    ? notice("set-aside", reason, NOTICE_TEXT[reason], setAsideKey)
    : notice("not-saving", reason, NOTICE_TEXT.blocked);
}

function restorableNotice(count: number): StorageNotice {
  return notice(
    "restorable",
    "set-aside",
    count === 1
      ? "A workspace copy that was set aside earlier can be opened again."
      : `${count} workspace copies that were set aside earlier can be opened again.`,
  );
}

function saveFailedNotice(): StorageNotice {
  return notice("save-failed", "write-failed", NOTICE_TEXT.saveFailed);
}

// Once true, the stored workspace has been dealt with and auto-save is on.
let workspaceReady = false;
let workspaceRun: Promise<void> | null = null;
let bootRun: Promise<void> | null = null;

export const useSecurity = create<SecurityState>()(
  persist(
    (set, get) => {
      async function openWorkspace(): Promise<void> {
        if (workspaceReady) return;
        workspaceRun ??= (async () => {
          try {
            const workspace = await import("./workspace");
            const outcome: LoadOutcome = await workspace.loadStoredWorkspace();
            // Locked again before the load: leave the stored item alone and
            // finish on the next unlock.
            if (outcome === "locked") return;
            set({ workspaceLoaded: true });
            // No key the host could read: nothing may be written under a
            // key of this page alone.
            const noHostKey = hasHostSecrets() && knownStorageSecrets().length === 0;
            if (noHostKey || (outcome === "unreadable" && storedOpens !== true && keyMayBeMissing())) {
              workspace.blockSaving();
              set({ storageNotice: missingKeyNotice(outcome !== "none") });
              workspaceReady = true;
              return;
            }
            if (outcome === "brand-mismatch" || outcome === "unreadable") {
              set({ storageNotice: noticeFor(outcome, workspace.setAsideStoredWorkspace()) });
            } else if (storageSecretProblems().length > 0) {
              set({ storageNotice: unreadKeyNotice() });
            }
            // The host stores the key that opened the workspace where it
            // belongs before anything is written under it.
            // Changes the user makes meanwhile are saved once it has.
            let changedWhileKeeping = false;
            const stopWatching = workspace.useStudio.subscribe(() => {
              changedWhileKeeping = true;
            });
            try {
              if (sessionSecret !== null) await keepStorageSecret(sessionSecret);
            } catch (error) {
              console.error("[Quorvel Security] Could not keep the storage secret:", error);
              if (outcome !== "loaded") {
                workspace.blockSaving();
                set({ storageNotice: unkeptNotice(error) });
                workspaceReady = true;
                return;
              }
            } finally {
              stopWatching();
            }
            workspace.onSaveOutcome((error) => {
              const current = get().storageNotice;
              if (error === null) {
                if (current?.kind === "save-failed") set({ storageNotice: null });
              } else if (current === null) {
                // Raised once per run of failures, not once per change.
                set({ storageNotice: saveFailedNotice() });
              }
            });
            workspace.enableAutoSave();
            if (changedWhileKeeping) void workspace.saveEncryptedState();
            workspaceReady = true;
            void workspace.offerRestorableCopies().then((copies) => {
              if (copies > 0 && get().storageNotice === null) set({ storageNotice: restorableNotice(copies) });
            });
          } catch (error) {
            console.error("[Quorvel Storage] Load failed:", error);
            set({ workspaceLoaded: true });
          } finally {
            workspaceRun = null;
          }
        })();
        await workspaceRun;
      }

      return {
        appState: "booting",
        sessionUnlocked: false,
        lastAuditCheck: null,
        autoLockMinutes: 0,
        storageNotice: null,
        workspaceLoaded: false,

        bootStudio() {
          bootRun ??= (async () => {
            // Fetched while the key is derived, not after it; a failure is the load's to report.
            void import("./workspace").catch(() => undefined);
            try {
              await openSession();
            } catch (error) {
              // The lock screen's button retries, and finishes the start.
              console.error("[Quorvel Security] Could not open the session:", error);
              set({ sessionUnlocked: false, appState: "locked" });
              return;
            }
            set({ sessionUnlocked: true, appState: "unlocked" });
            // The entry is written beside the load, not before it: the studio
            // shows once the workspace is in, and later entries queue behind it.
            const audited = recordAudit("storage.unlock").catch(ignoreAuditFailure);
            await openWorkspace();
            await audited;
          })();
          return bootRun;
        },

        setAppState: (appState) => set({ appState }),

        async lockStudio() {
          lockSession();
          set({ sessionUnlocked: false, appState: "locked" });
          await recordAudit("storage.lock");
        },

        async unlockSession() {
          try {
            await openSession();
          } catch (error) {
            console.error("[Quorvel Security] Unlock failed:", error);
            return false;
          }
          set({ sessionUnlocked: true, appState: "unlocked" });
          await recordAudit("storage.unlock").catch(ignoreAuditFailure);
          // Only when the start never got as far as loading the workspace.
          await openWorkspace();
          return true;
        },

        setAutoLockMinutes: (autoLockMinutes) => set({ autoLockMinutes }),

        async refreshAudit() {
          set({ lastAuditCheck: await verifyAuditChain() });
        },

        getAuditEntries: (n) => getAuditLog(n),

        dismissStorageNotice: () => set({ storageNotice: null }),
      };
    },
    {
      name: SECURITY_KEY,
      version: 0,
      storage: securityStorage,
      partialize: (state) => ({ autoLockMinutes: state.autoLockMinutes }),
      // Only the timeout is ever taken from storage, never the session state.
      merge: (persisted, current) => {
        const minutes = (persisted as Partial<PersistedSecurity> | undefined)?.autoLockMinutes;
        return typeof minutes === "number" ? { ...current, autoLockMinutes: minutes } : current;
      },
    },
  ),
);

export const bootStudio = (): Promise<void> => useSecurity.getState().bootStudio();
export const lockStudio = (): Promise<void> => useSecurity.getState().lockStudio();
export const unlockSession = (): Promise<boolean> => useSecurity.getState().unlockSession();
export const setAutoLockMinutes = (minutes: number): void =>
  useSecurity.getState().setAutoLockMinutes(minutes);
export const refreshAudit = (): Promise<void> => useSecurity.getState().refreshAudit();
export const getAuditEntries = (n?: number): AuditEntry[] => useSecurity.getState().getAuditEntries(n);

/** Opens the newest set-aside copy that was offered back; false when there is none. */
export async function restoreSetAsideCopy(): Promise<boolean> {
  const workspace = await import("./workspace");
  return workspace.restoreNewestCopy();
}

// The idle monitor: locks the studio after `autoLockMinutes` without activity.
import { useEffect } from "react";
import { useSecurity } from "./security";

export const AUTO_LOCK_ACTIVITY_EVENTS = [
  "mousemove",
  "keydown",
  "click",
  "scroll",
  "touchstart",
] as const;

export const AUTO_LOCK_POLL_MS = 30_000;
const MINUTE_MS = 60_000;

/** Time of the last activity; read by the Security center. */
export let lastActivityAt = Date.now();
/** True while the monitor is installed. */
export let autoLockMonitoring = false;

let lockTimer: ReturnType<typeof setTimeout> | null = null;
let removeMonitor: (() => void) | null = null;

function cancelLockTimer(): void {
  if (lockTimer !== null) clearTimeout(lockTimer);
  lockTimer = null;
}

const idleFor = (minutes: number): boolean => Date.now() - lastActivityAt >= minutes * MINUTE_MS;

function lockNow(): void {
  useSecurity
    .getState()
    .lockStudio()
    .catch((error: unknown) =>
      console.error("[Quorvel Security] Could not record the auto-lock:", error),
    );
}

function arm(): void {
  const { autoLockMinutes: minutes, sessionUnlocked } = useSecurity.getState();
  if (!sessionUnlocked || !(minutes > 0)) return;
  cancelLockTimer();
  lockTimer = setTimeout(() => {
    lockTimer = null;
    const now = useSecurity.getState();
    // Compared with the timeout it was armed with; the current one only has to be on.
    if (now.sessionUnlocked && now.autoLockMinutes > 0 && idleFor(minutes)) lockNow();
  }, minutes * MINUTE_MS);
}

function onActivity(): void {
  lastActivityAt = Date.now();
  cancelLockTimer();
  arm();
}

function poll(): void {
  const { sessionUnlocked, autoLockMinutes } = useSecurity.getState();
  if (sessionUnlocked && autoLockMinutes > 0 && idleFor(autoLockMinutes)) lockNow();
}

// An unlock, or a new timeout while unlocked, starts the idle period afresh.
function resetIdleStart(): void {
  const { sessionUnlocked, autoLockMinutes } = useSecurity.getState();
  if (sessionUnlocked && autoLockMinutes > 0) lastActivityAt = Date.now();
}

/** Installs the monitor on the window once; answers its removal. */
export function installAutoLockMonitor(target: Window): () => void {
  if (removeMonitor) return removeMonitor;
  for (const name of AUTO_LOCK_ACTIVITY_EVENTS) {
    target.addEventListener(name, onActivity, { passive: true });
  }
  // Losing focus is no activity: it arms the timer but keeps lastActivityAt.
  target.addEventListener("blur", arm);
  const pollTimer = setInterval(poll, AUTO_LOCK_POLL_MS);
  const stopWatching = useSecurity.subscribe((state, previous) => {
    if (
      state.autoLockMinutes !== previous.autoLockMinutes ||
      state.sessionUnlocked !== previous.sessionUnlocked
    ) {
      resetIdleStart();
    }
  });
  autoLockMonitoring = true;
  resetIdleStart();

  const remove = (): void => {
    for (const name of AUTO_LOCK_ACTIVITY_EVENTS) target.removeEventListener(name, onActivity);
    target.removeEventListener("blur", arm);
    cancelLockTimer();
    clearInterval(pollTimer);
    stopWatching();
    autoLockMonitoring = false;
    removeMonitor = null;
  };
  removeMonitor = remove;
  return remove;
}

/** Installs the idle monitor for as long as the calling component lives. */
export function useAutoLock(): void {
  useEffect(() => installAutoLockMonitor(window), []);
}

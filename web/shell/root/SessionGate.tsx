import { useEffect, type ReactNode } from "react";
import { create } from "zustand";
import { bootStudio, useSecurity } from "@/store";
import { LockScreen } from "./LockScreen";
import { SplashScreen } from "./SplashScreen";

// Once per page load, even when the gate mounts twice; the outcome outlives
// the gate too, so a remounted gate still offers the reload.
let bootStarted = false;
const useBootOutcome = create<{ failed: boolean }>(() => ({ failed: false }));

/**
 * Starts the start-up sequence unless it has started or the session has left
 * "booting". The page calls it before it hydrates, so the key derivation runs
 * while React takes over the prerendered splash; the gate calls it again.
 */
export function startBoot(): void {
  if (bootStarted || useSecurity.getState().appState !== "booting") return;
  bootStarted = true;
  // Still "booting" once the sequence is over means nothing will move it on.
  const settle = () => useBootOutcome.setState({ failed: useSecurity.getState().appState === "booting" });
  bootStudio().then(settle, (error: unknown) => {
    console.error("[Quorvel Security] Start-up failed:", error);
    settle();
  });
}

function useBootOnce(): boolean {
  useEffect(startBoot, []);
  return useBootOutcome((s) => s.failed);
}

/** Shows the splash, the lock screen or the studio, following `appState`. */
export function SessionGate({ children }: { children: ReactNode }) {
  const appState = useSecurity((s) => s.appState);
  const loaded = useSecurity((s) => s.workspaceLoaded);
  const bootFailed = useBootOnce();
  if (appState === "locked") return <LockScreen />;
  // The studio comes once the stored workspace is in it: the load would
  // overwrite whatever was done in an empty studio meanwhile.
  if (appState === "unlocked" && loaded) return <>{children}</>;
  return <SplashScreen bootFailed={bootFailed} />;
}

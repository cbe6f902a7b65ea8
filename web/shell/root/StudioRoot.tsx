import { useAutoLock } from "@/store";
import { CommandPalette } from "../command-palette/CommandPalette";
import { ErrorBoundary } from "../crash/ErrorBoundary";
import { ActiveModuleView } from "../frame/ActiveModuleView";
import { StudioShell } from "../frame/StudioShell";
import { SessionGate } from "./SessionGate";
import { useHostNotices } from "./useHostNotices";
import { useStorageNotice } from "./useStorageNotice";

/** Puts the studio together inside the error boundary and the session gate. */
export function StudioRoot() {
  useAutoLock();
  useStorageNotice();
  useHostNotices();
  return (
    <ErrorBoundary>
      <SessionGate>
        <StudioShell>
          <ActiveModuleView />
        </StudioShell>
        <CommandPalette />
      </SessionGate>
    </ErrorBoundary>
  );
}

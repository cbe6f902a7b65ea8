import { useRef, useState } from "react";
import { LoaderCircle, Lock, ShieldCheck } from "lucide-react";
import { unlockSession } from "@/store";
import { Button } from "@/shell/ui";

/** Shown while the studio is locked; one unlock runs at a time. */
export function LockScreen() {
  const [busy, setBusy] = useState(false);
  // The disabled button alone lets a second click in before the redraw.
  const running = useRef(false);

  const unlock = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      // The result needs no handling: on success the gate shows the studio.
      await unlockSession();
    } catch (error) {
      console.error("[Quorvel Security] Unlock failed:", error);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div
      data-slot="lock-screen"
      className="flex h-screen w-full flex-col items-center justify-center bg-background"
    >
      <div className="studio-rise flex w-full max-w-sm flex-col items-center text-center">
        <div className="mb-5 flex size-14 items-center justify-center rounded-full bg-primary/15 text-primary">
          <Lock className="size-7" />
        </div>
        <h1 className="text-xl font-semibold">Studio locked</h1>
        <p className="mt-2 mb-6 text-sm text-muted-foreground">
          Your workspace stays encrypted until you unlock it.
        </p>
        <Button className="w-full" disabled={busy} onClick={() => void unlock()}>
          {busy ? (
            <>
              <LoaderCircle className="animate-spin" /> Unlocking…
            </>
          ) : (
            <>
              <ShieldCheck /> Unlock Studio
            </>
          )}
        </Button>
      </div>
    </div>
  );
}

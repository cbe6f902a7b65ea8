import { useEffect } from "react";
import { restoreSetAsideCopy, useSecurity } from "@/store";
import { notify } from "@/shell/ui";

/** Tells the user once what happened to the stored workspace at start, and offers set-aside copies back. */
export function useStorageNotice(): void {
  const notice = useSecurity((s) => s.storageNotice);
  useEffect(() => {
    // Read afresh: a repeated effect run finds it already dismissed.
    const current = useSecurity.getState().storageNotice;
    if (!current) return;
    useSecurity.getState().dismissStorageNotice();
    if (current.kind !== "restorable") {
      notify.error(current.message);
      return;
    }
    notify.offer(current.message, "Restore", () => {
      restoreSetAsideCopy().then(
        (done) => done && notify.success("Workspace copy restored"),
        (error: unknown) =>
          notify.error(`The copy could not be restored: ${error instanceof Error ? error.message : String(error)}`),
      );
    });
  }, [notice]);
}

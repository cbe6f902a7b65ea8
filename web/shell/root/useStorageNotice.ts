import { useEffect } from "react";
import { useSecurity } from "@/store";
import { notify } from "@/shell/ui";

/** Tells the user once when the stored workspace did not open and was set aside. */
export function useStorageNotice(): void {
  const notice = useSecurity((s) => s.storageNotice);
  useEffect(() => {
    // Read afresh: a repeated effect run finds it already dismissed.
    const current = useSecurity.getState().storageNotice;
    if (!current) return;
    useSecurity.getState().dismissStorageNotice();
    notify.error(current.message);
  }, [notice]);
}

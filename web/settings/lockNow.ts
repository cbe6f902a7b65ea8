import { lockStudio } from "@/store";

/** The "Lock now" buttons: a lock whose audit entry cannot be written has still locked. */
export function lockNow(): void {
  lockStudio().catch((error: unknown) =>
    console.error("[Quorvel Security] Could not record the lock:", error),
  );
}

import { useEffect } from "react";
import { notify } from "@/shell/ui";

// Long enough to read a path.
const NOTICE_DURATION_MS = 20_000;

/** The sentence for one thing the host did before this page load. */
export function hostNoticeText(notice: HostNotice): string | null {
  switch (notice.kind) {
    case "storage-restored":
      return `Your stored workspace was damaged. Pigmora put back the last good copy, saved ${new Date(
        notice.copySavedAt,
      ).toLocaleString()}. The damaged file was kept at ${notice.keptAt}.`;
    case "storage-damaged":
      return `Your stored workspace was damaged and there was no good copy to put back, so the studio started empty. The damaged file was kept at ${notice.keptAt}.`;
    case "restarted":
      return "The studio restarted after a fault. Your workspace was loaded again from storage.";
    default:
      return null;
  }
}

let shown = false;

/** Tells the user, once per page load, what the host did before it. */
export function useHostNotices(): void {
  useEffect(() => {
    if (shown || typeof window === "undefined") return;
    shown = true;
    const notices = Array.isArray(window.__pigmoraHostNotices) ? window.__pigmoraHostNotices : [];
    for (const notice of notices) {
      const text = hostNoticeText(notice);
      if (text) notify.error(text, { duration: NOTICE_DURATION_MS });
    }
  }, []);
}

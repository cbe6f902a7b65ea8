import { useEffect, type ReactNode } from "react";
import { prepareClassMerge } from "@/lib/utils";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";

/** The frame: title bar on top, sidebar on the left, the screen in the main area. */
export const STUDIO_SHOWN_MARK = "pigmora:studio";

export function StudioShell({ children }: { children: ReactNode }) {
  // When the studio first replaced the splash in this page load (measured by
  // the benchmarks and the start-up checks).
  useEffect(() => {
    if (performance.getEntriesByName(STUDIO_SHOWN_MARK).length === 0) performance.mark(STUDIO_SHOWN_MARK);
  }, []);
  useEffect(prepareClassMerge, []);
  return (
    <div className="studio-shell">
      <TitleBar />
      <div className="flex min-h-0 overflow-hidden">
        <Sidebar />
        <main className="relative min-w-0 flex-1 overflow-hidden bg-background">{children}</main>
      </div>
    </div>
  );
}

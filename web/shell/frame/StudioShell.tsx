import type { ReactNode } from "react";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";

/** The frame: title bar on top, sidebar on the left, the screen in the main area. */
export function StudioShell({ children }: { children: ReactNode }) {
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

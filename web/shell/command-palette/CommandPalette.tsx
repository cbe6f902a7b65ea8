import { useEffect, useState, type ComponentType } from "react";
import { whenIdle } from "@/lib/whenIdle";

type Dialog = ComponentType<{ open: boolean; setOpen: (open: boolean) => void }>;

// The palette's list and dialog are a chunk of their own, fetched once the
// studio is idle (or on the first Ctrl+K before that): the first screen's
// script carries only the shortcut.
let loaded: Dialog | null = null;
let loading: Promise<Dialog> | null = null;

/** Resolves once the palette's dialog is loaded; later renders show it at once. */
export function loadCommandPaletteDialog(): Promise<Dialog> {
  loading ??= import("./CommandPaletteDialog").then(
    (m) => (loaded = m.CommandPaletteDialog),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

function useToggleShortcut(setOpen: (update: (open: boolean) => boolean) => void): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // Exactly "k": with Shift or Caps Lock the key is "K" and nothing happens.
      if ((event.ctrlKey || event.metaKey) && event.key === "k") {
        event.preventDefault();
        setOpen((open) => !open);
      } else if (event.key === "Escape") {
        setOpen(() => false);
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [setOpen]);
}

function useDialog(open: boolean): Dialog | null {
  const [dialog, setDialog] = useState<Dialog | null>(() => loaded);
  useEffect(() => {
    if (dialog) return;
    let live = true;
    const take = () =>
      loadCommandPaletteDialog().then(
        (d) => live && setDialog(() => d),
        (error: unknown) => console.error("[Pigmora] The command palette could not be loaded:", error),
      );
    if (open) {
      void take();
      return () => void (live = false);
    }
    const cancel = whenIdle(() => void take());
    return () => {
      live = false;
      cancel();
    };
  }, [open, dialog]);
  return dialog;
}

/** Ctrl/Cmd+K: a filterable list of commands over the studio. */
export function CommandPalette() {
  const [open, setOpen] = useState(false);
  useToggleShortcut(setOpen);
  const Dialog = useDialog(open);
  return Dialog ? <Dialog open={open} setOpen={setOpen} /> : null;
}

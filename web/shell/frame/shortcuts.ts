import type { ModuleKey } from "@/store/types";
import { studioModules } from "../modules";

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.tagName === "INPUT" || target.tagName === "TEXTAREA") return true;
  if ((target as HTMLElement).isContentEditable) return true;
  // jsdom and older engines leave isContentEditable unset; the attribute decides.
  const host = target.closest("[contenteditable]");
  return host !== null && host.getAttribute("contenteditable") !== "false";
}

type ShortcutEvent = Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "key" | "target">;

/**
 * The module that Ctrl/Cmd plus the pressed key opens, or null. Other
 * modifiers are not looked at, and text fields keep their keys.
 */
export function moduleForShortcut(event: ShortcutEvent): ModuleKey | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  const key = event.key.toLowerCase();
  const row = studioModules.find((m) => m.shortcut.toLowerCase() === key);
  if (!row || isTextField(event.target)) return null;
  return row.key;
}

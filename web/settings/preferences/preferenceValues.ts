// Pure helpers behind the Settings controls.
import { typedHexValue } from "@/color";
import { WORKSPACE_KEY } from "@/store";

/**
 * The accent color to store for a typed text, or null while it is none.
 * Kept as typed apart from the blanks around it, which would make it no CSS color.
 */
export const accentColorFromText = typedHexValue;

export { colorInputValue } from "@/color";

/** The size of the stored workspace: "~ 1.5 KB", or "~ unknown" when storage cannot be read. */
export function storageSizeText(read: () => Storage | null = () => globalThis.localStorage): string {
  try {
    const storage = read();
    if (!storage) return "~ unknown";
    const length = storage.getItem(WORKSPACE_KEY)?.length ?? 0;
    return `~ ${(length / 1024).toFixed(1)} KB`;
  } catch {
    return "~ unknown";
  }
}

export const autoLockLabel = (minutes: number): string =>
  minutes === 0 ? "Never" : `${minutes} min`;

/** With auto-lock set to Never nothing watches for idleness, so it does not say so. */
export function sessionStatusText(unlocked: boolean, autoLockMinutes: number): string {
  if (!unlocked) return "Locked";
  return autoLockMinutes > 0
    ? "Unlocked — auto-lock monitoring active"
    : "Unlocked — auto-lock off (manual lock only)";
}

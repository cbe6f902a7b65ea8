// Picking a pixel anywhere on the screen: the browser's EyeDropper where it
// exists, otherwise the desktop host's picker (WebKitGTK has no EyeDropper).

interface EyeDropperInstance {
  open(): Promise<{ sRGBHex: string }>;
}

type EyeDropperConstructor = new () => EyeDropperInstance;

/** The host's one screen-picking command; `{ check: true }` asks whether it can pick. */
export const SCREEN_PICK_COMMAND = "plugin:screen|pick_color";

/** Without EyeDropper and without the desktop host. */
export const SCREEN_PICK_MISSING = "Screen picking is not available here";

export type ScreenPicker = { available: true } | { available: false; reason: string };

function eyeDropperConstructor(): EyeDropperConstructor | null {
  const candidate = (globalThis as { EyeDropper?: unknown }).EyeDropper;
  return typeof candidate === "function" ? (candidate as EyeDropperConstructor) : null;
}

function host(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.hostBridge;
}

export const hasEyeDropper = (): boolean => eyeDropperConstructor() !== null;

/** What is known without asking the host; null while its answer is due. */
export function knownScreenPicker(): ScreenPicker | null {
  if (hasEyeDropper()) return { available: true };
  return host() ? null : { available: false, reason: SCREEN_PICK_MISSING };
}

/** Whether a pick can start here, and in plain words why not. */
export async function screenPickerAvailability(): Promise<ScreenPicker> {
  if (hasEyeDropper()) return { available: true };
  const bridge = host();
  if (!bridge) return { available: false, reason: SCREEN_PICK_MISSING };
  let answer: unknown;
  try {
    answer = await bridge.invoke(SCREEN_PICK_COMMAND, { check: true });
  } catch {
    return { available: false, reason: SCREEN_PICK_MISSING };
  }
  const { available, reason } = (answer ?? {}) as { available?: unknown; reason?: unknown };
  if (available === true) return { available: true };
  return {
    available: false,
    reason: typeof reason === "string" && reason !== "" ? reason : SCREEN_PICK_MISSING,
  };
}

const HEX = /^#[0-9a-f]{6}$/i;

/** The hex text of the picked pixel; rejects when the user cancels or the pick fails. */
export async function pickScreenColor(): Promise<string> {
  const EyeDropper = eyeDropperConstructor();
  if (EyeDropper) {
    const { sRGBHex } = await new EyeDropper().open();
    return sRGBHex;
  }
  const bridge = host();
  if (!bridge) throw new Error(SCREEN_PICK_MISSING);
  // null is the user's cancel.
  const answer = await bridge.invoke(SCREEN_PICK_COMMAND, {});
  if (answer === null) throw new DOMException("The pick was cancelled", "AbortError");
  if (typeof answer !== "string" || !HEX.test(answer)) throw new Error("The host answered no color");
  return answer.toLowerCase();
}

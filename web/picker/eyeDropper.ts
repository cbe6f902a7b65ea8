// The browser's screen color picker, where it exists (WebKitGTK has none).

interface EyeDropperInstance {
  open(): Promise<{ sRGBHex: string }>;
}

type EyeDropperConstructor = new () => EyeDropperInstance;

function eyeDropperConstructor(): EyeDropperConstructor | null {
  const candidate = (globalThis as { EyeDropper?: unknown }).EyeDropper;
  return typeof candidate === "function" ? (candidate as EyeDropperConstructor) : null;
}

export const hasEyeDropper = (): boolean => eyeDropperConstructor() !== null;

/** The hex text of the picked pixel; rejects when the user cancels or the pick fails. */
export async function pickScreenColor(): Promise<string> {
  const EyeDropper = eyeDropperConstructor();
  if (!EyeDropper) throw new Error("EyeDropper unavailable");
  const { sRGBHex } = await new EyeDropper().open();
  return sRGBHex;
}

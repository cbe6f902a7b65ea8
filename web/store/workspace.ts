// The store and its persistence behind one entry point. The session code loads
// it on first use, once the session is open.
export { useStudio, useActivePalette, useActiveGradient, useActiveBrandKit } from "./studio";
export {
  saveEncryptedState,
  loadEncryptedState,
  loadStoredWorkspace,
  setAsideStoredWorkspace,
  enableAutoSave,
  disableAutoSave,
  clearEncryptedState,
  flushPendingSave,
  onSaveOutcome,
  blockSaving,
} from "./persistence";
export { offerRestorableCopies, restoreNewestCopy } from "./setAside";
export { paletteToGradientStops } from "@/color/generate";

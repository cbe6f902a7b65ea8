// The gradient studio screen, and the export and painting helpers the brand kit builder shares.
export { GradientStudioScreen } from "./GradientStudioScreen";
export { gradientPresets, type GradientPreset } from "./gradientPresets";
export { gradientPaint, paintableGradient } from "./gradientEdits";
export { exportFileName, saveExportWithNotice } from "./recordExport";

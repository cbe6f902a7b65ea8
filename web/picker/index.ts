// The color picker screen.
export { ColorPickerScreen } from "./ColorPickerScreen";
export { extractPaletteFromPixels } from "./imagePalette";

// The palette manager screen.
export { PaletteManagerScreen } from "./PaletteManagerScreen";

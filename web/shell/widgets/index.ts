export { PageHeader } from "./page-header";
export { EditorListItem } from "./editor-list-item";
export { CopyButton, COPIED_MS } from "./copy-button";
export {
  colorCopyText,
  colorFormatRows,
  copyFormatLabel,
  type ColorFormatKey,
  type ColorFormatRow,
  type CopyFormatKey,
} from "./color-format-rows";
export { ColorFormatList } from "./color-format-list";
export { SwatchCard } from "./swatch-card";
export { AddColorTile, ShuffleTile } from "./tiles";
export { tileSize, type TileSize } from "./tile-size";
export { INVALID_SWATCH_CLASS, invalidColorTexts, isColorText, notAColorText } from "./invalid-color";
export { useDraftField, type DraftFieldOptions, type DraftFieldProps } from "./use-draft-field";
export { useFrameAfter } from "./use-frame-after";

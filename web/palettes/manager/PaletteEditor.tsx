import { useId } from "react";
import { SaveIcon, SwatchBookIcon } from "lucide-react";
import { MAX_PALETTE_COLORS, useStudio } from "@/store";
import type { Palette } from "@/store/types";
import {
  Button,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/shell/ui";
import { AddColorTile, SwatchCard } from "@/shell/widgets";
import { paletteExports, runPaletteExport } from "./paletteExports";
import { isPaletteType, paletteTypeLabel, paletteTypeOptions } from "./paletteFilters";

/** The edit dialog's content; every edit goes to the store at once. */
export function PaletteEditor({ palette, onDone }: { palette: Palette; onDone: () => void }) {
  const updatePalette = useStudio((s) => s.updatePalette);
  const toggleColorLock = useStudio((s) => s.toggleColorLock);
  const showHex = useStudio((s) => s.settings.showHexOnSwatch);
  const replaceColor = useStudio((s) => s.replaceColor);
  const addColorToPalette = useStudio((s) => s.addColorToPalette);
  const removeColorFromPalette = useStudio((s) => s.removeColorFromPalette);
  const ids = useId();
  const { id } = palette;

  return (
    <DialogContent
      aria-describedby={undefined}
      data-testid="palette-editor"
      data-palette-id={id}
      className="studio-scroll max-h-[85vh] max-w-4xl overflow-y-auto"
    >
      <DialogHeader>
        <DialogTitle className="flex items-center gap-2">
          <SwatchBookIcon className="size-4 text-primary" />
          Edit Palette
        </DialogTitle>
      </DialogHeader>

      <div className="grid grid-cols-2 gap-3">
        <div className="flex flex-col gap-2">
          <Label htmlFor={`${ids}-name`}>Name</Label>
          <Input
            id={`${ids}-name`}
            data-testid="palette-name-input"
            value={palette.name}
            onChange={(event) => updatePalette(id, { name: event.target.value })}
          />
        </div>
        <div className="flex flex-col gap-2">
          <Label htmlFor={`${ids}-type`}>Harmony Type</Label>
          <Select
            value={palette.type}
            onValueChange={(value) => {
              if (isPaletteType(value)) updatePalette(id, { type: value });
            }}
          >
            <SelectTrigger id={`${ids}-type`} data-testid="palette-type-select" className="w-full">
              <SelectValue>{paletteTypeLabel(palette.type)}</SelectValue>
            </SelectTrigger>
            <SelectContent>
              {paletteTypeOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      </div>

      <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4">
        {palette.colors.map((color) => (
          <div key={color.id} data-testid="palette-swatch" data-token-id={color.id} data-hex={color.hex}>
            <SwatchCard
              color={color}
              size="md"
              showHex={showHex}
              onLockToggle={() => toggleColorLock(id, color.id)}
              onReplace={(hex) => replaceColor(id, color.id, hex)}
              onRemove={() => removeColorFromPalette(id, color.id)}
            />
          </div>
        ))}
        {palette.colors.length < MAX_PALETTE_COLORS && (
          <AddColorTile size="md" className="w-full" onClick={() => addColorToPalette(id)} />
        )}
      </div>

      <section className="flex flex-col gap-2" aria-labelledby={`${ids}-export`}>
        <h3 id={`${ids}-export`} className="text-sm font-semibold">
          Export
        </h3>
        <div role="group" aria-label="Export" data-testid="palette-export-menu" className="flex flex-wrap gap-2">
          {paletteExports.map((format) => (
            <Button
              key={format.key}
              variant="outline"
              size="sm"
              data-export-format={format.key}
              onClick={() => void runPaletteExport(format, palette)}
            >
              {format.label}
            </Button>
          ))}
        </div>
      </section>

      <DialogFooter>
        <Button variant="outline" data-testid="palette-editor-done" onClick={onDone}>
          <SaveIcon />
          Done
        </Button>
      </DialogFooter>
    </DialogContent>
  );
}

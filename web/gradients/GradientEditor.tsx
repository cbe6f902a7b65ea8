import { useId } from "react";
import { CopyIcon, PlusIcon, Trash2Icon } from "lucide-react";
import { gradientToCss } from "@/palettes/exportFormats";
import { useStudio } from "@/store";
import type { Gradient } from "@/store/types";
import {
  Button,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Slider,
} from "@/shell/ui";
import { CopyButton } from "@/shell/widgets";
import { gradientPaint, gradientTypeOptions, stopColorPaint, isGradientType, MAX_OFFERED_STOPS } from "./gradientEdits";
import { gradientPresets, presetPatch, presetThumbnail } from "./gradientPresets";
import { StopRow } from "./StopRow";

interface GradientEditorProps {
  gradient: Gradient;
  onDuplicate: () => void;
  onDelete: () => void;
}

export function GradientEditor({ gradient, onDuplicate, onDelete }: GradientEditorProps) {
  const updateGradient = useStudio((s) => s.updateGradient);
  const addGradientStop = useStudio((s) => s.addGradientStop);
  const ids = useId();
  const { id, stops } = gradient;
  const css = gradientToCss(gradient);
  const cssLine = `background: ${css};`;

  return (
    <div
      data-testid="gradient-editor"
      className="studio-scroll flex min-w-0 flex-1 flex-col gap-5 overflow-y-auto rounded-xl border bg-card p-5"
    >
      <div className="flex items-center gap-2">
        <Input
          data-testid="gradient-name"
          aria-label="Gradient name"
          className="font-semibold"
          value={gradient.name}
          onChange={(event) => updateGradient(id, { name: event.target.value })}
        />
        <Button
          variant="outline"
          size="sm"
          data-testid="gradient-duplicate"
          aria-label="Duplicate gradient"
          title="Duplicate gradient"
          onClick={onDuplicate}
        >
          <CopyIcon />
        </Button>
        <Button
          variant="outline"
          size="sm"
          data-testid="gradient-delete"
          aria-label="Delete gradient"
          title="Delete gradient"
          onClick={onDelete}
        >
          <Trash2Icon className="text-red-500" />
        </Button>
      </div>

      <div data-testid="gradient-preview" className="h-48 shrink-0 rounded-lg border" style={gradientPaint(css)} />

      <div className="grid grid-cols-2 gap-4">
        <div className="flex flex-col gap-2">
          <Label htmlFor={`${ids}-type`}>Type</Label>
          <Select
            value={gradient.type}
            onValueChange={(type) => {
              if (isGradientType(type)) updateGradient(id, { type });
            }}
          >
            <SelectTrigger id={`${ids}-type`} data-testid="gradient-type" className="w-full">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {gradientTypeOptions.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="flex flex-col gap-2">
          <Label>
            Angle: <span data-testid="gradient-angle-value" className="font-mono">{gradient.angle}°</span>
          </Label>
          {/* A radial gradient has no angle; it stays stored for a change back. */}
          <Slider
            data-testid="gradient-angle"
            min={0}
            max={360}
            step={1}
            value={[gradient.angle]}
            disabled={gradient.type === "radial"}
            onValueChange={([angle]) => {
              if (angle !== undefined) updateGradient(id, { angle });
            }}
            className="h-9"
          />
        </div>
      </div>

      <div className="flex flex-col gap-3">
        <div className="flex items-center justify-between">
          <Label>Stops ({stops.length})</Label>
          <Button
            variant="outline"
            size="sm"
            data-testid="gradient-add-stop"
            disabled={stops.length >= MAX_OFFERED_STOPS}
            onClick={() => addGradientStop(id)}
          >
            <PlusIcon />
            Add stop
          </Button>
        </div>
        {/* Markers only show where the stops are; positions change in the rows below. */}
        <div data-testid="gradient-stop-bar" className="relative h-12 rounded-lg border" style={gradientPaint(css)}>
          {stops.map((stop) => (
            <div
              key={stop.id}
              data-testid="gradient-stop-marker"
              title={`${stop.hex} @ ${stop.position}%`}
              className="absolute top-0 h-full w-3 -translate-x-1/2 rounded-sm border-2 border-white outline outline-1 outline-black/30 transition-transform hover:scale-110"
              style={{ left: `${stop.position}%`, ...stopColorPaint(stop.hex) }}
            />
          ))}
        </div>
        <div className="flex flex-col gap-2">
          {stops.map((stop, index) => (
            <StopRow
              key={stop.id}
              gradientId={id}
              stop={stop}
              number={index + 1}
              stopCount={stops.length}
            />
          ))}
        </div>
      </div>

      <div className="flex flex-col gap-2 rounded-lg border bg-muted/40 p-3">
        <Label>CSS</Label>
        <div className="flex items-start gap-2">
          <code data-testid="gradient-css" className="min-w-0 flex-1 font-mono text-xs break-all">
            background: <span className="text-primary">{css}</span>;
          </code>
          <span data-testid="gradient-css-copy" className="shrink-0">
            <CopyButton value={cssLine} iconOnly />
          </span>
        </div>
      </div>

      <div className="flex flex-col gap-2">
        <Label>Quick presets</Label>
        <div className="grid grid-cols-3 gap-2">
          {gradientPresets.map((preset) => (
            <button
              key={preset.name}
              type="button"
              data-testid="gradient-preset"
              data-preset-name={preset.name}
              onClick={() => updateGradient(id, presetPatch(preset))}
              className="flex min-w-0 flex-col gap-1 rounded-lg border p-1.5 text-left transition-colors hover:border-primary/60"
            >
              <span
                className="h-10 w-full rounded-md"
                style={gradientPaint(gradientToCss(presetThumbnail(preset)))}
              />
              <span className="truncate text-[10px]">{preset.name}</span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

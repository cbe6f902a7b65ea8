import { Trash2Icon } from "lucide-react";
import { useStudio } from "@/store";
import type { GradientStop } from "@/store/types";
import { Button, Input, Popover, PopoverContent, PopoverTrigger, Slider } from "@/shell/ui";
import { acceptStopHex, colorInputValue, MIN_STOPS, stopColorPaint } from "./gradientEdits";

interface StopRowProps {
  gradientId: string;
  stop: GradientStop;
  /** 1-based, in stored order. */
  number: number;
  stopCount: number;
}

export function StopRow({ gradientId, stop, number, stopCount }: StopRowProps) {
  const updateGradientStop = useStudio((s) => s.updateGradientStop);
  const removeGradientStop = useStudio((s) => s.removeGradientStop);
  const setHex = (hex: string) => updateGradientStop(gradientId, stop.id, { hex });

  return (
    <div data-testid="gradient-stop-row" data-stop-id={stop.id} className="flex items-center gap-3">
      <span className="w-4 shrink-0 text-right font-mono text-[10px] text-muted-foreground">{number}</span>
      <Popover>
        <PopoverTrigger asChild>
          <button
            type="button"
            data-testid="gradient-stop-swatch"
            aria-label={`Color of stop ${number}`}
            className="size-7 shrink-0 rounded-md border"
            style={stopColorPaint(stop.hex)}
          />
        </PopoverTrigger>
        <PopoverContent align="start" className="studio-no-drag w-56 p-3">
          <input
            type="color"
            data-testid="gradient-stop-color"
            aria-label={`Color of stop ${number}`}
            value={colorInputValue(stop.hex)}
            onChange={(event) => setHex(event.target.value)}
            className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
          />
        </PopoverContent>
      </Popover>
      <Input
        data-testid="gradient-stop-hex"
        aria-label={`Hex of stop ${number}`}
        spellCheck={false}
        className="h-8 w-24 shrink-0 font-mono text-xs"
        value={stop.hex}
        onChange={(event) => {
          // Rejected edits are dropped; the controlled field keeps the stored value.
          const hex = acceptStopHex(event.target.value);
          if (hex !== null) setHex(hex);
        }}
      />
      <Slider
        data-testid="gradient-stop-position"
        min={0}
        max={100}
        step={1}
        value={[stop.position]}
        onValueChange={([position]) => {
          if (position !== undefined) updateGradientStop(gradientId, stop.id, { position });
        }}
        className="flex-1"
      />
      <span className="w-10 shrink-0 text-right font-mono text-xs">{stop.position}%</span>
      <Button
        variant="ghost"
        size="sm"
        data-testid="gradient-stop-remove"
        aria-label={`Remove stop ${number}`}
        disabled={stopCount <= MIN_STOPS}
        onClick={() => removeGradientStop(gradientId, stop.id)}
        className="size-8 px-0"
      >
        <Trash2Icon />
      </Button>
    </div>
  );
}

// The controls card: strategy, count and the inputs of the chosen strategy.
// Each part is memoised on what it shows.
import { memo } from "react";
import { RefreshCwIcon } from "lucide-react";
import { colorInputValue, type PercentRange } from "@/color";
import { seedSwatchColor } from "../generatorState";
import {
  Button,
  Input,
  Label,
  Popover,
  PopoverContent,
  PopoverTrigger,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Slider,
} from "@/shell/ui";
import {
  COUNT_STEP,
  MAX_COUNT_SLIDER,
  MAX_STOPS,
  MIN_COUNT_SLIDER,
  MIN_STOPS,
  addStop,
  countPresets,
  grouped,
  harmonyTypeOptions,
  isBulkStrategy,
  randomSeed,
  randomStop,
  removeStop,
  replaceStop,
  strategyOptions,
  type BulkInputs,
} from "./bulkInputs";

/** Stable: merges a change into the inputs, computed from the latest ones. */
export type PatchInputs = (change: (inputs: BulkInputs) => Partial<BulkInputs>) => void;

function ColorPopover({
  hex,
  label,
  testId,
  onPick,
}: {
  hex: string;
  label: string;
  testId: string;
  onPick: (hex: string) => void;
}) {
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button
          type="button"
          aria-label={label}
          data-testid={testId}
          data-hex={hex}
          className="size-8 shrink-0 rounded-md border"
          style={{ backgroundColor: seedSwatchColor(hex) }}
        />
      </PopoverTrigger>
      <PopoverContent align="start" className="studio-no-drag w-56 p-3">
        <input
          type="color"
          aria-label={`${label} picker`}
          value={colorInputValue(hex)}
          onChange={(event) => onPick(event.target.value)}
          className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
        />
      </PopoverContent>
    </Popover>
  );
}

export const StrategySelect = memo(function StrategySelect({
  id,
  strategy,
  patch,
}: {
  id: string;
  strategy: string;
  patch: PatchInputs;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label htmlFor={id}>Strategy</Label>
      <Select
        value={strategy}
        onValueChange={(value) => {
          if (isBulkStrategy(value)) patch(() => ({ strategy: value }));
        }}
      >
        <SelectTrigger id={id} className="w-full" data-testid="bulk-strategy">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {strategyOptions.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
});

export const CountControl = memo(function CountControl({
  id,
  count,
  patch,
}: {
  id: string;
  count: number;
  patch: PatchInputs;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label id={id}>
        <span>
          Count: <span className="font-mono" data-testid="bulk-count-value">{grouped(count)}</span>
        </span>
      </Label>
      <Slider
        aria-labelledby={id}
        data-testid="bulk-count"
        className="mt-2"
        min={MIN_COUNT_SLIDER}
        max={MAX_COUNT_SLIDER}
        step={COUNT_STEP}
        value={[count]}
        onValueChange={([value]) => {
          if (value !== undefined) patch(() => ({ count: value }));
        }}
      />
      <div className="flex items-center justify-between gap-1 text-[10px] text-muted-foreground">
        <span>{MIN_COUNT_SLIDER}</span>
        <div className="flex gap-1">
          {countPresets.map((preset) => (
            <button
              key={preset.value}
              type="button"
              data-testid={`bulk-count-${preset.label}`}
              aria-pressed={count === preset.value}
              onClick={() => patch(() => ({ count: preset.value }))}
              className="rounded px-1.5 py-0.5 font-mono hover:bg-accent hover:text-accent-foreground aria-pressed:text-primary"
            >
              {preset.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
});

export const SeedControl = memo(function SeedControl({
  id,
  seed,
  patch,
}: {
  id: string;
  seed: string;
  patch: PatchInputs;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label htmlFor={id}>Seed Color</Label>
      <div className="flex items-center gap-2">
        <ColorPopover
          hex={seed}
          label="Seed color"
          testId="bulk-seed-swatch"
          onPick={(picked) => patch(() => ({ seed: picked }))}
        />
        <Input
          id={id}
          data-testid="bulk-seed"
          className="font-mono"
          spellCheck={false}
          autoComplete="off"
          value={seed}
          onChange={(event) => {
            const typed = event.target.value;
            patch(() => ({ seed: typed }));
          }}
        />
        <Button
          variant="outline"
          size="sm"
          aria-label="New seed color"
          title="New seed color"
          data-testid="bulk-seed-refresh"
          onClick={() => patch(() => ({ seed: randomSeed() }))}
        >
          <RefreshCwIcon />
        </Button>
      </div>
    </div>
  );
});

export const HarmonyTypeSelect = memo(function HarmonyTypeSelect({
  id,
  harmonyType,
  patch,
}: {
  id: string;
  harmonyType: string;
  patch: PatchInputs;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label htmlFor={id}>Harmony Type</Label>
      <Select value={harmonyType} onValueChange={(value) => patch(() => ({ harmonyType: value }))}>
        <SelectTrigger id={id} className="w-full" data-testid="bulk-harmony-type">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {harmonyTypeOptions.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
});

export const GradientStops = memo(function GradientStops({
  seedColors,
  patch,
}: {
  seedColors: readonly string[];
  patch: PatchInputs;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-6">
      <Label>Gradient Stops</Label>
      <div className="flex flex-wrap items-center gap-2" data-testid="bulk-stops">
        {seedColors.map((hex, index) => (
          <div key={index} className="flex items-center gap-1">
            <ColorPopover
              hex={hex}
              label={`Stop ${index + 1}`}
              testId="bulk-stop"
              onPick={(picked) => patch((s) => ({ seedColors: replaceStop(s.seedColors, index, picked) }))}
            />
            {seedColors.length > MIN_STOPS && (
              <button
                type="button"
                aria-label={`Remove stop ${index + 1}`}
                data-testid="bulk-stop-remove"
                onClick={() => patch((s) => ({ seedColors: removeStop(s.seedColors, index) }))}
                className="px-1 text-xs text-red-500 hover:text-red-400"
              >
                ✕
              </button>
            )}
          </div>
        ))}
        {seedColors.length < MAX_STOPS && (
          <Button
            variant="outline"
            size="sm"
            data-testid="bulk-add-stop"
            onClick={() => patch((s) => ({ seedColors: addStop(s.seedColors, randomStop()) }))}
          >
            + Add stop
          </Button>
        )}
      </div>
    </div>
  );
});

export const RangeControl = memo(function RangeControl({
  id,
  title,
  field,
  range,
  patch,
}: {
  id: string;
  title: string;
  field: "saturationRange" | "lightnessRange";
  range: PercentRange;
  patch: PatchInputs;
}) {
  const [min, max] = range;
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label id={id}>
        <span>
          {title}:{" "}
          <span className="font-mono" data-testid={`bulk-${field}-value`}>
            {min}–{max}%
          </span>
        </span>
      </Label>
      <Slider
        aria-labelledby={id}
        data-testid={`bulk-${field}`}
        className="mt-2"
        min={0}
        max={100}
        step={5}
        value={[min, max]}
        onValueChange={([lo, hi]) => {
          if (lo === undefined || hi === undefined) return;
          const next: PercentRange = [lo, hi];
          patch(() => (field === "saturationRange" ? { saturationRange: next } : { lightnessRange: next }));
        }}
      />
    </div>
  );
});

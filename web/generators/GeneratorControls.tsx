// The controls card and the rule cards. Each part is memoised on the fields
// it shows, so that a shuffle redraws only what depends on the seed.
import { memo, useMemo } from "react";
import { RefreshCwIcon } from "lucide-react";
import { colorInputValue } from "@/color";
import { generateHarmony } from "@/color/generate";
import type { PaletteType } from "@/store";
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
import { ColorFormatList, useDraftField } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import {
  MAX_SIZE,
  MIN_SIZE,
  parsableSeed,
  seedFromEntry,
  seedSwatchColor,
  withInputs,
  type GeneratorState,
} from "./generatorState";
import { harmonyRuleOptions, isHarmonyChoice, ruleCardOptions } from "./harmonyRules";

/** Stable: runs one transition of the screen state. */
export type Apply = (transition: (s: GeneratorState) => GeneratorState) => void;

export const RuleSelect = memo(function RuleSelect({
  id,
  harmony,
  apply,
}: {
  id: string;
  harmony: PaletteType;
  apply: Apply;
}) {
  const selected = harmonyRuleOptions.find((o) => o.value === harmony);
  return (
    <div className="flex flex-col gap-2 md:col-span-4">
      <Label htmlFor={id}>Harmony Rule</Label>
      <Select
        value={harmony}
        onValueChange={(value) => {
          if (isHarmonyChoice(value)) apply((s) => withInputs(s, { harmony: value }));
        }}
      >
        <SelectTrigger id={id} className="w-full" data-testid="generator-rule">
          {/* The option's description stays in the list, not in the trigger. */}
          <SelectValue>{selected?.label}</SelectValue>
        </SelectTrigger>
        <SelectContent>
          {harmonyRuleOptions.map((option) => (
            <SelectItem key={option.value} value={option.value}>
              <span className="flex flex-col items-start">
                <span>{option.label}</span>
                <span className="text-[10px] text-muted-foreground">{option.description}</span>
              </span>
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
});

export const SizeSlider = memo(function SizeSlider({
  id,
  count,
  apply,
}: {
  id: string;
  count: number;
  apply: Apply;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label id={id}>
        <span>
          Palette Size: <span className="font-mono">{count}</span>
        </span>
      </Label>
      <Slider
        aria-labelledby={id}
        data-testid="generator-size"
        className="mt-2"
        min={MIN_SIZE}
        max={MAX_SIZE}
        step={1}
        value={[count]}
        onValueChange={([value]) => {
          if (value !== undefined) apply((s) => withInputs(s, { count: value }));
        }}
      />
      <div className="flex justify-between text-[10px] text-muted-foreground">
        <span>{MIN_SIZE}</span>
        <span>{MAX_SIZE}</span>
      </div>
    </div>
  );
});

export const SeedField = memo(function SeedField({
  id,
  seed,
  apply,
  onShuffle,
}: {
  id: string;
  seed: string;
  apply: Apply;
  onShuffle: () => void;
}) {
  // While the text does not parse, the palette and its locks stay as they are.
  const field = useDraftField({
    value: seed,
    toStored: parsableSeed,
    commit: (next) => apply((s) => withInputs(s, { seed: next })),
    accepts: (text) => seedFromEntry(text) !== null,
  });
  return (
    <div className="flex flex-col gap-2 md:col-span-3">
      <Label htmlFor={id}>Seed Color</Label>
      <div className="flex items-center gap-2">
        <Popover>
          <PopoverTrigger asChild>
            <button
              type="button"
              aria-label="Pick seed color"
              data-testid="generator-seed-swatch"
              className="size-8 shrink-0 rounded-md border"
              style={{ backgroundColor: seedSwatchColor(field.value) }}
            />
          </PopoverTrigger>
          <PopoverContent align="start" className="studio-no-drag flex w-64 flex-col gap-2 p-3">
            <input
              type="color"
              aria-label="Seed color picker"
              value={colorInputValue(seed)}
              onChange={(event) => {
                const picked = event.target.value;
                apply((s) => withInputs(s, { seed: picked }));
              }}
              className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
            />
            {/* No change handler: the seed's own rule is the text field's. */}
            <ColorFormatList hex={seed} compact editableHex={false} />
          </PopoverContent>
        </Popover>
        <Input
          id={id}
          data-testid="generator-seed"
          className="font-mono"
          spellCheck={false}
          autoComplete="off"
          {...field}
        />
        <Button
          variant="outline"
          size="sm"
          aria-label="New seed color"
          title="New seed color"
          onClick={onShuffle}
        >
          <RefreshCwIcon />
        </Button>
      </div>
    </div>
  );
});

export const NameField = memo(function NameField({
  id,
  paletteName,
  apply,
}: {
  id: string;
  paletteName: string;
  apply: Apply;
}) {
  return (
    <div className="flex flex-col gap-2 md:col-span-2">
      <Label htmlFor={id}>Palette Name</Label>
      <Input
        id={id}
        data-testid="generator-name"
        placeholder="My palette"
        value={paletteName}
        onChange={(event) => {
          const typed = event.target.value;
          apply((s) => ({ ...s, paletteName: typed }));
        }}
      />
    </div>
  );
});

/** One card per harmony rule, each with five colors of that rule from the seed. */
export const RuleCards = memo(function RuleCards({
  seed,
  harmony,
  apply,
}: {
  seed: string;
  harmony: PaletteType;
  apply: Apply;
}) {
  const strips = useMemo(
    () => ruleCardOptions.map((rule) => generateHarmony(seed, rule.value, 5)),
    [seed],
  );
  return (
    <div className="mt-6 grid grid-cols-1 gap-3 md:grid-cols-3">
      {ruleCardOptions.map((rule, i) => {
        const selected = rule.value === harmony;
        return (
          <button
            key={rule.value}
            type="button"
            aria-pressed={selected}
            data-testid="generator-rule-card"
            onClick={() => apply((s) => withInputs(s, { harmony: rule.value }))}
            className={cn(
              "flex flex-col gap-1 rounded-lg border bg-card p-3 text-left transition-colors hover:border-foreground/20",
              selected && "border-highlight bg-highlight/5 hover:border-highlight",
            )}
          >
            <span className="text-sm font-semibold">{rule.label}</span>
            <span className="text-[10px] text-muted-foreground">{rule.description}</span>
            <span className="mt-1 flex h-3 overflow-hidden rounded-sm">
              {strips[i]!.map((hex, j) => (
                <span key={j} data-hex={hex} className="flex-1" style={{ backgroundColor: hex }} />
              ))}
            </span>
          </button>
        );
      })}
    </div>
  );
});

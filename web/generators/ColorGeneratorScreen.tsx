import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
} from "react";
import { RefreshCwIcon, SaveIcon, ShuffleIcon, SparklesIcon } from "lucide-react";
import { guessColorName, hexToRgb, rgbToHex, type ColorToken } from "@/color";
import { generateHarmony } from "@/color/generate";
import { useStudio } from "@/store";
import {
  Button,
  Input,
  Label,
  notify,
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
import { ColorFormatList, PageHeader } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import { GeneratorTiles } from "./GeneratorTiles";
import {
  initialGeneratorState,
  MAX_SIZE,
  MIN_SIZE,
  paletteNameForSave,
  seedFromEntry,
  shuffle,
  withInputs,
  type GeneratorState,
} from "./generatorState";
import { harmonyRuleOptions, isHarmonyChoice, ruleCardOptions } from "./harmonyRules";
import {
  isShuffleKey,
  markShufflePaintedAfterNextFrame,
  markShuffleStart,
} from "./spaceShuffle";

// A native color input only takes #rrggbb.
function colorInputValue(hex: string): string {
  const rgb = hexToRgb(hex);
  return rgb ? rgbToHex(rgb) : "#000000";
}

/**
 * Screen state whose transitions draw random colors: each one runs once, in
 * the event that asked for it, never inside a React updater.
 */
function useGeneratorState() {
  const settings = useStudio((s) => s.settings);
  const [state, setState] = useState(() => initialGeneratorState(settings));
  const latest = useRef(state);
  const apply = useCallback((transition: (s: GeneratorState) => GeneratorState) => {
    latest.current = transition(latest.current);
    setState(latest.current);
  }, []);
  return [state, apply, latest] as const;
}

export function ColorGeneratorScreen() {
  const createPalette = useStudio((s) => s.createPalette);
  const updatePalette = useStudio((s) => s.updatePalette);
  const pushHistory = useStudio((s) => s.pushHistory);
  const [state, apply, latest] = useGeneratorState();
  const { harmony, count, seed, tokens, paletteName } = state;

  const container = useRef<HTMLDivElement>(null);
  const pendingPaints = useRef(0);
  const ids = useId();

  const shuffleSeed = useCallback(() => apply((s) => shuffle(s)), [apply]);
  const editTokens = useCallback(
    (edit: (t: readonly ColorToken[]) => ColorToken[]) =>
      apply((s) => ({ ...s, tokens: edit(s.tokens) })),
    [apply],
  );

  // Opening the module puts the keyboard here, so Space works straight away.
  useEffect(() => container.current?.focus({ preventScroll: true }), []);

  useLayoutEffect(() => {
    if (pendingPaints.current > 0) performance.mark("tmp:commit");
    for (; pendingPaints.current > 0; pendingPaints.current--) markShufflePaintedAfterNextFrame();
  });

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const key = { code: event.code, target: event.target, defaultPrevented: event.isDefaultPrevented() };
    if (!isShuffleKey(key, container.current)) return;
    event.preventDefault();
    markShuffleStart();
    pendingPaints.current++;
    shuffleSeed();
  }

  function save() {
    const { harmony: rule, count: size, tokens: shown, paletteName: typed } = latest.current;
    const name = paletteNameForSave(typed, rule);
    const id = createPalette(name, rule, size, null);
    updatePalette(id, { colors: shown });
    for (const token of shown) {
      pushHistory({
        kind: "color",
        value: token.hex,
        meta: { name: token.name ?? guessColorName(token.hex) },
      });
    }
    notify.success(`Palette "${name}" saved`);
    apply((s) => ({ ...s, paletteName: "" }));
  }

  const ruleStrips = useMemo(
    () => ruleCardOptions.map((rule) => generateHarmony(seed, rule.value, 5)),
    [seed],
  );
  const selectedRule = harmonyRuleOptions.find((o) => o.value === harmony);

  return (
    <div
      ref={container}
      tabIndex={-1}
      onKeyDown={onKeyDown}
      data-testid="color-generator"
      className="studio-scroll h-full overflow-y-auto"
    >
      <div className="studio-fade mx-auto max-w-[1280px] p-6">
        <PageHeader
          title="Color Generator"
          description="Generate harmonious palettes with rule-based color theory. Press SPACE to shuffle."
          icon={SparklesIcon}
          actions={
            <>
              <Button variant="outline" size="sm" data-testid="generator-shuffle" onClick={shuffleSeed}>
                <ShuffleIcon />
                Shuffle (Space)
              </Button>
              {/* An unparsable seed leaves no colors, and an empty palette is no palette. */}
              <Button size="sm" data-testid="generator-save" disabled={tokens.length === 0} onClick={save}>
                <SaveIcon />
                Save Palette
              </Button>
            </>
          }
        />

        <div className="mb-6 grid grid-cols-1 gap-4 rounded-xl border bg-card p-4 md:grid-cols-12">
          <div className="flex flex-col gap-2 md:col-span-4">
            <Label htmlFor={`${ids}-rule`}>Harmony Rule</Label>
            <Select
              value={harmony}
              onValueChange={(value) => {
                if (isHarmonyChoice(value)) apply((s) => withInputs(s, { harmony: value }));
              }}
            >
              <SelectTrigger id={`${ids}-rule`} className="w-full" data-testid="generator-rule">
                <SelectValue>{selectedRule?.label}</SelectValue>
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

          <div className="flex flex-col gap-2 md:col-span-3">
            <Label id={`${ids}-size`}>
              <span>
                Palette Size: <span className="font-mono">{count}</span>
              </span>
            </Label>
            <Slider
              aria-labelledby={`${ids}-size`}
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

          <div className="flex flex-col gap-2 md:col-span-3">
            <Label htmlFor={`${ids}-seed`}>Seed Color</Label>
            <div className="flex items-center gap-2">
              <Popover>
                <PopoverTrigger asChild>
                  <button
                    type="button"
                    aria-label="Pick seed color"
                    className="size-8 shrink-0 rounded-md border"
                    style={{ backgroundColor: seed }}
                  />
                </PopoverTrigger>
                <PopoverContent align="start" className="studio-no-drag flex w-64 flex-col gap-2 p-3">
                  <input
                    type="color"
                    aria-label="Seed color picker"
                    value={colorInputValue(seed)}
                    onChange={(event) => apply((s) => withInputs(s, { seed: event.target.value }))}
                    className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
                  />
                  <ColorFormatList hex={seed} compact editableHex={false} />
                </PopoverContent>
              </Popover>
              <Input
                id={`${ids}-seed`}
                data-testid="generator-seed"
                className="font-mono"
                spellCheck={false}
                autoComplete="off"
                value={seed}
                onChange={(event) => {
                  const next = seedFromEntry(event.target.value);
                  if (next !== null) apply((s) => withInputs(s, { seed: next }));
                }}
              />
              <Button
                variant="outline"
                size="sm"
                aria-label="New seed color"
                title="New seed color"
                onClick={shuffleSeed}
              >
                <RefreshCwIcon />
              </Button>
            </div>
          </div>

          <div className="flex flex-col gap-2 md:col-span-2">
            <Label htmlFor={`${ids}-name`}>Palette Name</Label>
            <Input
              id={`${ids}-name`}
              data-testid="generator-name"
              placeholder="My palette"
              value={paletteName}
              onChange={(event) => {
                const typed = event.target.value;
                apply((s) => ({ ...s, paletteName: typed }));
              }}
            />
          </div>
        </div>

        <GeneratorTiles tokens={tokens} onEdit={editTokens} onShuffle={shuffleSeed} />

        <div className="mt-6 grid grid-cols-1 gap-3 md:grid-cols-3">
          {ruleCardOptions.map((rule, i) => (
            <button
              key={rule.value}
              type="button"
              aria-pressed={rule.value === harmony}
              data-testid="generator-rule-card"
              onClick={() => apply((s) => withInputs(s, { harmony: rule.value }))}
              className={cn(
                "flex flex-col gap-1 rounded-lg border bg-card p-3 text-left transition-colors hover:border-foreground/20",
                rule.value === harmony && "border-primary bg-primary/5 hover:border-primary",
              )}
            >
              <span className="text-sm font-semibold">{rule.label}</span>
              <span className="text-[10px] text-muted-foreground">{rule.description}</span>
              <span className="mt-1 flex h-3 overflow-hidden rounded-sm">
                {ruleStrips[i]!.map((hex, j) => (
                  <span key={j} data-hex={hex} className="flex-1" style={{ backgroundColor: hex }} />
                ))}
              </span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

import { memo, useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { SaveIcon, ShuffleIcon, SparklesIcon } from "lucide-react";
import { guessColorName, type ColorToken } from "@/color";
import { useStudio } from "@/store";
import { Button, notify } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { NameField, RuleCards, RuleSelect, SeedField, SizeSlider, type Apply } from "./GeneratorControls";
import { GeneratorTiles } from "./GeneratorTiles";
import { initialGeneratorState, paletteNameForSave, shuffle, type GeneratorState } from "./generatorState";
import { isShuffleKey, markShufflePaintedAfterNextFrame, markShuffleStart } from "./spaceShuffle";

/**
 * Screen state whose transitions draw random colors: each one runs once, in
 * the event that asked for it, never inside a React updater.
 */
function useGeneratorState() {
  // Read once: later settings changes do not reach a screen already shown.
  const settings = useStudio((s) => s.settings);
  const [state, setState] = useState(() => initialGeneratorState(settings));
  const latest = useRef(state);
  const apply = useCallback<Apply>((transition) => {
    latest.current = transition(latest.current);
    setState(latest.current);
  }, []);
  return [state, apply, latest] as const;
}

const HeaderActions = memo(function HeaderActions({
  canSave,
  onShuffle,
  onSave,
}: {
  canSave: boolean;
  onShuffle: () => void;
  onSave: () => void;
}) {
  return (
    <>
      <Button variant="outline" size="sm" data-testid="generator-shuffle" onClick={onShuffle}>
        <ShuffleIcon />
        Shuffle (Space)
      </Button>
      {/* An unparsable seed leaves no colors, and an empty palette is no palette. */}
      <Button size="sm" data-testid="generator-save" disabled={!canSave} onClick={onSave}>
        <SaveIcon />
        Save Palette
      </Button>
    </>
  );
});

export function ColorGeneratorScreen() {
  const createPalette = useStudio((s) => s.createPalette);
  const updatePalette = useStudio((s) => s.updatePalette);
  const pushHistory = useStudio((s) => s.pushHistory);
  const [{ harmony, count, seed, tokens, paletteName }, apply, latest] = useGeneratorState();

  const container = useRef<HTMLDivElement>(null);
  const pendingPaints = useRef(0);
  const ids = useId();

  const shuffleSeed = useCallback(() => apply((s) => shuffle(s)), [apply]);
  const editTokens = useCallback(
    (edit: (t: readonly ColorToken[]) => ColorToken[]) =>
      apply((s) => ({ ...s, tokens: edit(s.tokens) })),
    [apply],
  );

  const save = useCallback(() => {
    const { harmony: rule, count: size, tokens: shown, paletteName: typed }: GeneratorState =
      latest.current;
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
  }, [apply, latest, createPalette, updatePalette, pushHistory]);

  // Opening the module puts the keyboard here, so Space works straight away.
  useEffect(() => container.current?.focus({ preventScroll: true }), []);

  useLayoutEffect(() => {
    for (; pendingPaints.current > 0; pendingPaints.current--) markShufflePaintedAfterNextFrame();
  });

  // A tile that leaves (regenerated, removed, or replaced by a shuffle) takes
  // its focused button with it; without this the focus would drop to the
  // body and Space would stop shuffling.
  useLayoutEffect(() => {
    const screen = container.current;
    const active = document.activeElement;
    if (!screen) return;
    const dropped =
      active === null ||
      active === document.body ||
      (screen.contains(active) && active.closest("[inert]") !== null);
    if (dropped) screen.focus({ preventScroll: true });
  }, [tokens]);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const key = { code: event.code, target: event.target, defaultPrevented: event.isDefaultPrevented() };
    if (!isShuffleKey(key, container.current)) return;
    event.preventDefault();
    markShuffleStart();
    pendingPaints.current++;
    shuffleSeed();
  }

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
          actions={<HeaderActions canSave={tokens.length > 0} onShuffle={shuffleSeed} onSave={save} />}
        />
        <div className="mb-6 grid grid-cols-1 gap-4 rounded-xl border bg-card p-4 md:grid-cols-12">
          <RuleSelect id={`${ids}-rule`} harmony={harmony} apply={apply} />
          <SizeSlider id={`${ids}-size`} count={count} apply={apply} />
          <SeedField id={`${ids}-seed`} seed={seed} apply={apply} onShuffle={shuffleSeed} />
          <NameField id={`${ids}-name`} paletteName={paletteName} apply={apply} />
        </div>
        <GeneratorTiles tokens={tokens} onEdit={editTokens} onShuffle={shuffleSeed} />
        <RuleCards seed={seed} harmony={harmony} apply={apply} />
      </div>
    </div>
  );
}

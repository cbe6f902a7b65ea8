import { useState } from "react";
import { ArrowRightIcon, LightbulbIcon, RefreshCwIcon } from "lucide-react";
import { evaluateContrast, randomHex, type ContrastResult } from "@/color";
import { Button, notify } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { moduleIcon } from "@/shell/modules";
import { cn } from "@/lib/utils";
import { ColorField } from "./ColorField";
import { CriterionRow } from "./CriterionRow";
import { SuggestionButton } from "./SuggestionButton";
import { ratioText } from "./ratioText";
import { noSuggestionText, suggestAccessibleColor, type SuggestionDirection } from "./suggestAccessibleColor";

const INITIAL_FOREGROUND = "#ffffff";
const INITIAL_BACKGROUND = "#7c3aed";

const criteria: readonly {
  key: keyof Pick<ContrastResult, "aa" | "aaLarge" | "aaa" | "aaaLarge" | "uiComponent">;
  label: string;
  required: string;
}[] = [
  { key: "aa", label: "AA — Normal text", required: "≥ 4.5:1" },
  { key: "aaLarge", label: "AA — Large text (18pt+)", required: "≥ 3:1" },
  { key: "aaa", label: "AAA — Normal text", required: "≥ 7:1" },
  { key: "aaaLarge", label: "AAA — Large text", required: "≥ 4.5:1" },
  { key: "uiComponent", label: "UI components (borders, icons)", required: "≥ 3:1" },
];

const suggestions: readonly {
  label: string;
  target: number;
  direction: SuggestionDirection;
  testId: string;
}[] = [
  { label: "Reach AA (4.5:1)", target: 4.5, direction: "auto", testId: "a11y-reach-aa" },
  { label: "Reach AAA (7:1)", target: 7, direction: "auto", testId: "a11y-reach-aaa" },
  { label: "Lighten foreground", target: 4.5, direction: "lighten", testId: "a11y-lighten" },
  { label: "Darken foreground", target: 4.5, direction: "darken", testId: "a11y-darken" },
];

const references: readonly [term: string, text: string][] = [
  ["AA", ": minimum for accessible content (4.5:1)"],
  ["AAA", ": enhanced contrast (7:1)"],
  ["Large text", ": 18pt+ or 14pt+ bold (3:1)"],
  ["UI components", ": borders, icons, charts (3:1)"],
];

function pillClasses(grade: ContrastResult): string {
  if (grade.aaa) return "bg-green-500/20 text-green-500";
  if (grade.aa) return "bg-yellow-500/20 text-yellow-500";
  return "bg-red-500/20 text-red-500";
}

const card = "rounded-xl border bg-card p-4";
const caption = "mb-3 text-xs font-semibold tracking-wider text-muted-foreground uppercase";

export function AccessibilityCheckerScreen() {
  const [foreground, setForeground] = useState(INITIAL_FOREGROUND);
  const [background, setBackground] = useState(INITIAL_BACKGROUND);
  const [suggestion, setSuggestion] = useState<string | null>(null);

  const grade = evaluateContrast(foreground, background);

  function suggest(target: number, direction: SuggestionDirection) {
    const hex = suggestAccessibleColor(foreground, background, target, direction);
    // Nothing that meets the target: say so, and leave everything as it was.
    if (hex === null) {
      notify.error(noSuggestionText(foreground, background, target, direction));
      return;
    }
    setSuggestion(hex);
    const ratio = ratioText(evaluateContrast(hex, background).ratio, 1);
    notify.success(`Suggested color: ${hex.toUpperCase()} (ratio: ${ratio}:1)`);
  }

  function randomPair() {
    setForeground(randomHex([0, 100], [0, 100]));
    setBackground(randomHex([0, 100], [0, 100]));
    setSuggestion(null);
  }

  function swap() {
    setForeground(background);
    setBackground(foreground);
    setSuggestion(null);
  }

  function apply(hex: string) {
    setForeground(hex);
    setSuggestion(null);
  }

  return (
    <div data-testid="accessibility-checker" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[1024px] p-6">
        <PageHeader
          title="Accessibility Checker"
          description="WCAG 2.1 AA / AAA contrast compliance for any color pair."
          icon={moduleIcon("accessibility")}
          actions={
            <>
              <Button variant="outline" size="sm" data-testid="a11y-random" onClick={randomPair}>
                <RefreshCwIcon />
                Random
              </Button>
              <Button variant="outline" size="sm" data-testid="a11y-swap" onClick={swap}>
                Swap
                <ArrowRightIcon />
              </Button>
            </>
          }
        />
        <div className="grid grid-cols-1 gap-5 lg:grid-cols-2">
          <div className="flex min-w-0 flex-col gap-4">
            <div className={cn(card, "grid grid-cols-2 gap-4")}>
              <ColorField
                label="Foreground (text)"
                value={foreground}
                onChange={setForeground}
                testId="a11y-foreground"
              />
              <ColorField
                label="Background"
                value={background}
                onChange={setBackground}
                testId="a11y-background"
              />
            </div>
            <PreviewCard foreground={foreground} background={background} />
            {suggestion !== null && (
              <SuggestionCard suggestion={suggestion} background={background} onApply={apply} />
            )}
          </div>
          <div className="flex min-w-0 flex-col gap-3">
            <div className={cn(card, "text-center")} data-testid="a11y-ratio-card">
              <div className={caption}>Contrast ratio</div>
              <div className="font-mono">
                <span data-testid="a11y-ratio" className="text-5xl font-bold">
                  {ratioText(grade.ratio, 2)}
                </span>
                <span className="text-lg text-muted-foreground">:1</span>
              </div>
              <span
                data-testid="a11y-label"
                className={cn(
                  "mt-3 inline-block rounded-full px-3 py-1 text-xs font-semibold",
                  pillClasses(grade),
                )}
              >
                {grade.label}
              </span>
            </div>
            <div className={card}>
              <div className={caption}>WCAG 2.1 criteria</div>
              {criteria.map(({ key, label, required }) => (
                <CriterionRow key={key} pass={grade[key]} label={label} required={required} />
              ))}
            </div>
            <div className={card}>
              <div className="mb-3 flex items-center gap-2 text-sm font-semibold">
                <LightbulbIcon className="size-4 text-yellow-500" />
                Auto-suggestions
              </div>
              <div className="flex flex-col gap-2">
                {suggestions.map(({ label, target, direction, testId }) => (
                  <SuggestionButton
                    key={testId}
                    label={label}
                    testId={testId}
                    onClick={() => suggest(target, direction)}
                  />
                ))}
              </div>
            </div>
            <div className={card}>
              <div className={caption}>WCAG reference</div>
              <div className="flex flex-col gap-1.5 text-xs text-muted-foreground">
                {references.map(([term, text]) => (
                  <p key={term}>
                    <strong className="text-foreground">{term}</strong>
                    {text}
                  </p>
                ))}
              </div>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}

function PreviewCard({ foreground, background }: { foreground: string; background: string }) {
  return (
    <div className={card}>
      <div className={caption}>Live preview</div>
      <div
        data-testid="a11y-preview"
        className="flex flex-col gap-2 rounded-lg p-6"
        style={{ backgroundColor: background, color: foreground }}
      >
        <h2 className="text-[30px] leading-tight font-bold">Heading Text</h2>
        <p className="text-base">Body text at normal size (16px)</p>
        <p className="text-sm opacity-90">Small text at 14px</p>
        <p className="text-xs opacity-80">Tiny text at 12px</p>
        <div className="mt-2 flex gap-2">
          <button
            type="button"
            className="rounded-md px-3 py-1.5 text-sm font-medium"
            style={{ backgroundColor: foreground, color: background }}
          >
            Primary button
          </button>
          <button
            type="button"
            className="rounded-md border-2 px-3 py-1.5 text-sm font-medium"
            style={{ borderColor: foreground, color: foreground }}
          >
            Outline button
          </button>
        </div>
        <input
          placeholder="Input field"
          aria-label="Input field"
          className="mt-2 h-9 rounded-md border bg-transparent px-3 text-sm outline-none placeholder:text-current placeholder:opacity-60"
          style={{ borderColor: foreground, color: foreground }}
        />
      </div>
    </div>
  );
}

function SuggestionCard({
  suggestion,
  background,
  onApply,
}: {
  suggestion: string;
  background: string;
  onApply: (hex: string) => void;
}) {
  // Follows the current background, not the one the suggestion was made for.
  const ratio = ratioText(evaluateContrast(suggestion, background).ratio, 2);
  return (
    <div
      data-testid="a11y-suggestion"
      className={cn(card, "animate-in fade-in-0 slide-in-from-bottom-2")}
    >
      <div className="mb-3 flex items-center gap-2 text-sm font-semibold">
        <LightbulbIcon className="size-4 text-yellow-500" />
        Suggested color
      </div>
      <div className="flex items-center gap-3">
        <div className="size-12 shrink-0 rounded-lg border" style={{ backgroundColor: suggestion }} />
        <div className="min-w-0 flex-1">
          <div data-testid="a11y-suggestion-hex" className="font-mono text-sm">
            {suggestion.toUpperCase()}
          </div>
          <div data-testid="a11y-suggestion-ratio" className="text-xs text-muted-foreground">
            Ratio: {ratio}:1
          </div>
        </div>
        <Button size="sm" data-testid="a11y-apply" onClick={() => onApply(suggestion)}>
          Apply
        </Button>
      </div>
    </div>
  );
}

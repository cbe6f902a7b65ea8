import type { LucideIcon } from "lucide-react";
import { ArrowRight, Building2, ShieldCheck, Sparkles, Star, TrendingUp } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { hexToRgb } from "@/color";
import { BRAND, useStudio } from "@/store";
import type { ModuleKey, Palette } from "@/store/types";
import { Button } from "@/shell/ui";
import { moduleIcon } from "../modules";

interface QuickAction {
  key: ModuleKey;
  label: string;
  desc: string;
  icon: LucideIcon;
  accent: string;
  glow: string;
}

// The soft glow in a card's corner: the radial profile of a 96 px disc under
// blur(40px) as the engine draws it (its alpha every 8 px from the centre), as
// a gradient. A blur filter is redrawn in software on every frame a card
// paints (its rise into place, each hover); the gradient paints in far less.
const GLOW_ALPHAS = [0.537, 0.525, 0.506, 0.471, 0.424, 0.376, 0.322, 0.263, 0.212, 0.161, 0.122, 0.086, 0.059, 0.039, 0.024, 0.012, 0.004];
const GLOW_STEP = 8;
const GLOW_RADIUS = 152;

function accentGlow(hex: string): string {
  const { r, g, b } = hexToRgb(hex) ?? { r: 0, g: 0, b: 0 };
  const at = (i: number) => `${((i * GLOW_STEP * 100) / GLOW_RADIUS).toFixed(1)}%`;
  const stops = GLOW_ALPHAS.map((alpha, i) => `rgb(${r} ${g} ${b} / ${alpha}) ${at(i)}`);
  return `radial-gradient(circle closest-side, ${stops.join(", ")}, transparent ${at(GLOW_ALPHAS.length)})`;
}

const action = (key: ModuleKey, label: string, desc: string, accent: string): QuickAction => ({
  key,
  label,
  desc,
  icon: moduleIcon(key),
  accent,
  glow: accentGlow(accent),
});

export const quickActions: readonly QuickAction[] = [
  action("generator", "Color Generator", "Random, brand, harmonious palettes", "#a855f7"),
  action("palettes", "Palette Manager", "Create, edit, lock & export palettes", "#22d3ee"),
  action("gradient", "Gradient Studio", "Linear, radial & conic gradients", "#f59e0b"),
  action("brand", "Brand Kit Builder", "Full identity systems in seconds", "#10b981"),
  action("picker", "Color Picker", "Eyedropper, image extraction", "#ef4444"),
  action("accessibility", "Accessibility", "WCAG AA/AAA contrast checker", "#3b82f6"),
];

const RECENT_COUNT = 4;
const STRIPES = 6;

// Rises into place (CSS, so the first screen's script carries no animation library).
const riseDelay = (delay: number) => ({ animationDelay: `${delay}s` });

function useStats() {
  const palettes = useStudio((s) => s.palettes.length);
  const gradients = useStudio((s) => s.gradients.length);
  const projects = useStudio((s) => s.projects.length);
  // Favourite history entries, not favourite palettes.
  const favorites = useStudio((s) => s.history.filter((e) => e.favorite === true).length);
  return [
    { label: "Palettes", value: palettes, icon: moduleIcon("palettes"), color: "#22d3ee" },
    { label: "Gradients", value: gradients, icon: moduleIcon("gradient"), color: "#f59e0b" },
    { label: "Projects", value: projects, icon: moduleIcon("projects"), color: "#a855f7" },
    { label: "Favorites", value: favorites, icon: Star, color: "#10b981" },
  ];
}

const sectionHeading = "text-sm font-semibold tracking-wider text-muted-foreground uppercase";

function RecentPalette({ palette, onOpen }: { palette: Palette; onOpen: () => void }) {
  return (
    <button
      type="button"
      data-slot="recent-palette"
      onClick={onOpen}
      className="flex w-full items-center gap-3 rounded-lg border bg-card p-3 text-left transition-colors hover:border-foreground/20"
    >
      <div className="flex h-8 shrink-0 overflow-hidden rounded-md">
        {palette.colors.slice(0, STRIPES).map((c) => (
          <span key={c.id} data-slot="palette-stripe" className="h-full w-6" style={{ backgroundColor: c.hex }} />
        ))}
      </div>
      <div className="min-w-0 flex-1">
        <div className="truncate text-sm font-medium" title={palette.name}>
          {palette.name}
        </div>
        <div className="text-xs text-muted-foreground capitalize">
          {palette.type} · {palette.colors.length} colors
        </div>
      </div>
      <TrendingUp className="size-3.5 shrink-0 text-muted-foreground" />
    </button>
  );
}

/** The first screen: greeting, workspace counts, quick actions, recent palettes. */
export function DashboardScreen() {
  const setActiveModule = useStudio((s) => s.setActiveModule);
  // Only the first few: a change to any other palette leaves the screen alone.
  const recent = useStudio(useShallow((s) => s.palettes.slice(0, RECENT_COUNT)));
  const stats = useStats();

  return (
    <div className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-6xl p-8">
        <div className="mb-10 flex items-start justify-between gap-6">
          <div>
            <div className="mb-2 flex items-center gap-1.5 text-xs font-semibold tracking-wider text-primary uppercase">
              <Building2 className="size-3.5" />
              <span>
                {BRAND.company} · {BRAND.tagline}
              </span>
            </div>
            <h1 className="text-4xl font-bold tracking-tight">
              Welcome back, <span className="text-primary">Designer</span>
            </h1>
            <p className="mt-2 max-w-xl text-sm text-muted-foreground">
              Your encrypted professional color workspace. Generate harmonious palettes, build brand
              kits, check accessibility compliance, and export production-ready assets — all offline,
              all secured by Quorvel Tech.
            </p>
          </div>
          <div className="hidden flex-col items-end gap-2 md:flex">
            <span className="flex items-center gap-1.5 rounded-full bg-emerald-500/10 px-3 py-1 text-xs text-emerald-500">
              <ShieldCheck className="size-3" />
              <span className="font-semibold">AES-GCM Encrypted</span>
            </span>
            <span className="flex items-center gap-1.5 rounded-full bg-foreground/5 px-3 py-1 text-xs text-muted-foreground">
              <span className="studio-pulse size-1.5 rounded-full bg-emerald-500" />
              Offline-ready · v{BRAND.version}
            </span>
          </div>
        </div>

        <div className="mb-10 grid grid-cols-2 gap-3 md:grid-cols-4">
          {stats.map(({ label, value, icon: Icon, color }, i) => (
            <div
              key={label}
              style={riseDelay(0.05 * i)}
              data-slot="stat-card"
              data-stat={label}
              className="studio-rise rounded-lg border bg-card p-4 transition-colors hover:border-foreground/20"
            >
              <div className="flex items-center justify-between" style={{ color }}>
                <span className="text-xs font-semibold tracking-wider uppercase">{label}</span>
                <Icon className="size-3.5" />
              </div>
              <div data-slot="stat-value" className="mt-2 font-mono text-3xl font-bold">
                {value}
              </div>
            </div>
          ))}
        </div>

        <section className="mt-8">
          <h2 className={`mb-3 ${sectionHeading}`}>Quick Actions</h2>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
            {quickActions.map(({ key, label, desc, icon: Icon, accent, glow }, i) => (
              <button
                key={key}
                type="button"
                style={riseDelay(0.1 + 0.05 * i)}
                data-slot="quick-action"
                data-module-key={key}
                onClick={() => setActiveModule(key)}
                className="studio-rise group relative overflow-hidden rounded-lg border bg-card p-4 text-left transition-[color,background-color,border-color,transform] hover:-translate-y-0.5 hover:border-foreground/20"
              >
                <span
                  aria-hidden="true"
                  className="pointer-events-none absolute -top-34 -right-34 size-76 opacity-10 transition-opacity group-hover:opacity-20"
                  style={{ backgroundImage: glow }}
                />
                <div className="mb-3 flex items-center justify-between">
                  <span
                    className="flex size-9 items-center justify-center rounded-lg"
                    style={{ backgroundColor: `${accent}22`, color: accent }}
                  >
                    <Icon className="size-4" />
                  </span>
                  <ArrowRight className="size-3.5 text-muted-foreground transition-all group-hover:translate-x-0.5 group-hover:text-foreground" />
                </div>
                <div className="text-sm font-semibold">{label}</div>
                <div className="text-xs text-muted-foreground">{desc}</div>
              </button>
            ))}
          </div>
        </section>

        {recent.length > 0 ? (
          <section className="mt-8" data-slot="recent-palettes">
            <div className="mb-3 flex items-center justify-between">
              <h2 className={sectionHeading}>Recent Palettes</h2>
              <button
                type="button"
                onClick={() => setActiveModule("palettes")}
                className="text-xs text-primary hover:underline"
              >
                View all →
              </button>
            </div>
            <div className="flex flex-col gap-2">
              {recent.map((p) => (
                <RecentPalette key={p.id} palette={p} onOpen={() => setActiveModule("palettes")} />
              ))}
            </div>
          </section>
        ) : (
          <section
            data-slot="dashboard-empty"
            className="mt-8 rounded-lg border border-dashed p-8 text-center"
          >
            <Sparkles className="mx-auto size-8 text-primary" />
            <div className="mt-3 text-sm font-semibold">Start your first palette</div>
            <p className="mt-1 mb-4 text-xs text-muted-foreground">
              Generate a harmonious palette in seconds — locked colors, full export, WCAG checks.
            </p>
            <Button onClick={() => setActiveModule("generator")}>
              <Sparkles className="size-3.5" /> Open Color Generator
            </Button>
          </section>
        )}
      </div>
    </div>
  );
}

import type { ReactNode } from "react";
import { RefreshCwIcon, Trash2Icon, TypeIcon } from "lucide-react";
import { gradientPaint } from "@/gradients";
import { useStudio } from "@/store";
import type { BrandKit } from "@/store/types";
import { Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/shell/ui";
import { CopyButton } from "@/shell/widgets";
import {
  brandColorRoles,
  brandFontOptions,
  brandGradientPresets,
  fontFamilyCss,
  rolePatch,
  typographySlots,
} from "./brandTables";
import { ColorRoleTile } from "./ColorRoleTile";
import { LivePreview } from "./LivePreview";

function Section({ title, icon, children }: { title: string; icon?: ReactNode; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="flex items-center gap-2 text-sm font-semibold">
        {icon}
        {title}
      </h2>
      {children}
    </section>
  );
}

interface BrandKitEditorProps {
  kit: BrandKit;
  onDelete: () => void;
}

export function BrandKitEditor({ kit, onDelete }: BrandKitEditorProps) {
  const updateBrandKit = useStudio((s) => s.updateBrandKit);
  const regenerateBrandKit = useStudio((s) => s.regenerateBrandKit);
  const { id } = kit;

  return (
    <div
      data-testid="brand-editor"
      className="studio-scroll flex min-w-0 flex-1 flex-col gap-5 overflow-y-auto rounded-xl border bg-card p-5"
    >
      <div className="flex items-center gap-2">
        <Input
          data-testid="brand-name"
          aria-label="Brand kit name"
          className="font-semibold"
          value={kit.name}
          onChange={(event) => updateBrandKit(id, { name: event.target.value })}
        />
        <Button variant="outline" size="sm" data-testid="brand-regenerate" onClick={() => regenerateBrandKit(id)}>
          <RefreshCwIcon />
          Regenerate
        </Button>
        <Button
          variant="outline"
          size="sm"
          data-testid="brand-delete"
          aria-label="Delete brand kit"
          title="Delete brand kit"
          onClick={onDelete}
        >
          <Trash2Icon className="text-red-500" />
        </Button>
      </div>

      <Section title="Color Roles">
        <div className="grid grid-cols-2 gap-2 md:grid-cols-3">
          {brandColorRoles.map((role) => (
            <ColorRoleTile
              key={role.key}
              role={role}
              value={kit[role.key]}
              // The stored gradient keeps its colors until a preset or Regenerate rewrites it.
              onChange={(hex) => updateBrandKit(id, rolePatch(role.key, hex))}
            />
          ))}
        </div>
      </Section>

      <Section title="Brand Gradient">
        <div data-testid="brand-gradient-band" className="h-24 rounded-lg border" style={gradientPaint(kit.gradient)} />
        <div className="flex items-start gap-2 rounded-md border bg-muted/40 p-2">
          <code data-testid="brand-gradient-text" className="min-w-0 flex-1 font-mono text-xs break-all">
            {kit.gradient}
          </code>
          <CopyButton value={kit.gradient} iconOnly className="shrink-0" />
        </div>
        <div className="flex flex-wrap gap-2">
          {brandGradientPresets.map((preset) => (
            <Button
              key={preset.label}
              variant="outline"
              size="sm"
              data-testid="brand-gradient-preset"
              data-preset-label={preset.label}
              onClick={() => updateBrandKit(id, { gradient: preset.gradient(kit) })}
            >
              {preset.label}
            </Button>
          ))}
        </div>
      </Section>

      <Section title="Typography" icon={<TypeIcon className="size-4" />}>
        <div className="grid grid-cols-3 gap-3">
          {typographySlots.map((slot) => (
            <div key={slot} className="flex min-w-0 flex-col gap-1.5">
              <span id={`${id}-font-${slot}`} className="text-[10px] font-semibold text-muted-foreground uppercase">
                {slot}
              </span>
              <Select
                value={kit.typography[slot]}
                onValueChange={(font) =>
                  updateBrandKit(id, { typography: { ...kit.typography, [slot]: font } })
                }
              >
                <SelectTrigger
                  data-testid={`brand-font-${slot}`}
                  aria-labelledby={`${id}-font-${slot}`}
                  className="w-full text-xs"
                >
                  {/* Shown as stored, also for a font that is not among the options. */}
                  <SelectValue>{kit.typography[slot]}</SelectValue>
                </SelectTrigger>
                <SelectContent>
                  {brandFontOptions.map((font) => (
                    <SelectItem key={font} value={font} style={{ fontFamily: fontFamilyCss(font, slot) }}>
                      {font}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          ))}
        </div>
      </Section>

      <Section title="Live Preview">
        <LivePreview kit={kit} />
      </Section>
    </div>
  );
}

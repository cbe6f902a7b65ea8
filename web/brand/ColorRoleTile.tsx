import { colorInputValue, isLightHex } from "@/color";
import { Popover, PopoverContent, PopoverTrigger } from "@/shell/ui";
import { ColorFormatList } from "@/shell/widgets";
import { cn } from "@/lib/utils";
import type { BrandColorRole } from "./brandTables";

interface ColorRoleTileProps {
  role: BrandColorRole;
  value: string;
  onChange: (hex: string) => void;
}

export function ColorRoleTile({ role, value, onChange }: ColorRoleTileProps) {
  // An unparsable value counts as light, so its ink is black.
  const light = isLightHex(value);
  return (
    <Popover>
      <PopoverTrigger asChild>
        <button
          type="button"
          data-testid="brand-role-tile"
          data-role={role.key}
          data-ink={light ? "black" : "white"}
          className={cn(
            "flex min-w-0 flex-col items-start gap-0.5 rounded-lg border p-3 text-left transition-shadow hover:ring-2 hover:ring-primary/40",
            light ? "text-black" : "text-white",
          )}
          style={{ backgroundColor: value }}
        >
          <span className="text-[10px] font-semibold uppercase opacity-70">{role.label}</span>
          <span className="truncate font-mono text-sm font-bold">{value.toUpperCase()}</span>
          <span className="text-[9px] opacity-60">{role.desc}</span>
        </button>
      </PopoverTrigger>
      <PopoverContent align="start" className="studio-no-drag flex w-64 flex-col gap-2 p-3">
        <input
          type="color"
          data-testid="brand-role-color"
          aria-label={`${role.label} color`}
          value={colorInputValue(value)}
          onChange={(event) => onChange(event.target.value)}
          className="h-9 w-full cursor-pointer rounded-md border bg-transparent"
        />
        <ColorFormatList hex={value} compact editableHex={false} />
      </PopoverContent>
    </Popover>
  );
}

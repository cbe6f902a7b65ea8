import { useId } from "react";
import { useStudio, type CopyFormat, type PaletteType } from "@/store";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Slider } from "@/shell/ui";
import { copyFormatOptions, findOption, harmonyOptions, type Option } from "./preferenceOptions";

const MIN_SIZE = 3;
const MAX_SIZE = 20;

function OptionSelect<T extends string>({
  label,
  testId,
  options,
  value,
  onChange,
}: {
  label: string;
  testId: string;
  options: readonly Option<T>[];
  value: string;
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <div className="flex items-center justify-between gap-4">
      <label htmlFor={id} className="text-sm">
        {label}
      </label>
      <Select
        value={value}
        onValueChange={(next) => {
          const option = findOption(options, next);
          if (option) onChange(option.value);
        }}
      >
        <SelectTrigger id={id} size="sm" className="w-44" data-testid={testId}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {options.map((o) => (
            <SelectItem key={o.value} value={o.value}>
              {o.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

export function GenerationSettings() {
  const size = useStudio((s) => s.settings.defaultPaletteSize);
  const harmony = useStudio((s) => s.settings.defaultHarmony);
  const copyFormat = useStudio((s) => s.settings.copyFormat);
  const updateSettings = useStudio((s) => s.updateSettings);
  const sizeLabel = useId();
  return (
    <>
      <div className="space-y-2">
        <div id={sizeLabel} className="text-sm">
          Default palette size: <span className="font-mono">{size}</span>
        </div>
        <Slider
          aria-labelledby={sizeLabel}
          data-testid="settings-palette-size"
          min={MIN_SIZE}
          max={MAX_SIZE}
          step={1}
          value={[size]}
          onValueChange={([value]) => {
            if (value !== undefined) updateSettings({ defaultPaletteSize: value });
          }}
        />
      </div>
      <OptionSelect<PaletteType>
        label="Default harmony rule"
        testId="settings-default-harmony"
        options={harmonyOptions}
        value={harmony}
        onChange={(defaultHarmony) => updateSettings({ defaultHarmony })}
      />
      <OptionSelect<CopyFormat>
        label="Default copy format"
        testId="settings-copy-format"
        options={copyFormatOptions}
        value={copyFormat}
        onChange={(copyFormat) => updateSettings({ copyFormat })}
      />
    </>
  );
}

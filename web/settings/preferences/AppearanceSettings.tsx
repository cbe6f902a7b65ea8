import { useId } from "react";
import { Moon, Sun } from "lucide-react";
import { useStudio } from "@/store";
import { Button, Input, Popover, PopoverContent, PopoverTrigger, Switch } from "@/shell/ui";
import { useDraftField } from "@/shell/widgets";
import { SettingRow } from "./SettingsSection";
import { accentColorFromText, colorInputValue } from "./preferenceValues";

function ThemeButtons() {
  const theme = useStudio((s) => s.theme);
  const toggleTheme = useStudio((s) => s.toggleTheme);
  const choices = [
    { value: "dark", label: "Dark", icon: Moon },
    { value: "light", label: "Light", icon: Sun },
  ] as const;
  return choices.map(({ value, label, icon: Icon }) => (
    <Button
      key={value}
      size="sm"
      variant={theme === value ? "default" : "outline"}
      aria-pressed={theme === value}
      data-testid={`settings-theme-${value}`}
      onClick={() => {
        if (theme !== value) toggleTheme();
      }}
    >
      <Icon /> {label}
    </Button>
  ));
}

function AccentColor({ labelId }: { labelId: string }) {
  const accentColor = useStudio((s) => s.settings.accentColor);
  const updateSettings = useStudio((s) => s.updateSettings);
  const field = useDraftField({
    value: accentColor,
    toStored: accentColorFromText,
    commit: (next) => updateSettings({ accentColor: next }),
  });
  return (
    <>
      <Popover>
        <PopoverTrigger asChild>
          <button
            type="button"
            aria-label="Pick accent color"
            data-testid="settings-accent-swatch"
            className="size-8 rounded-md border"
            style={{ backgroundColor: accentColor }}
          />
        </PopoverTrigger>
        <PopoverContent align="end" className="w-56 p-3">
          <input
            type="color"
            aria-labelledby={labelId}
            data-testid="settings-accent-picker"
            className="h-9 w-full cursor-pointer rounded-md bg-transparent"
            value={colorInputValue(accentColor)}
            onChange={(e) => updateSettings({ accentColor: e.target.value })}
          />
        </PopoverContent>
      </Popover>
      {/* Stored as soon as the text is a valid hex; an unfinished one goes back on blur. */}
      <Input
        aria-labelledby={labelId}
        data-testid="settings-accent-text"
        className="h-8 w-20 px-2 font-mono text-xs"
        spellCheck={false}
        {...field}
      />
    </>
  );
}

function SettingSwitch({
  field,
  labelId,
  testId,
}: {
  field: "showHexOnSwatch" | "reduceMotion";
  labelId: string;
  testId: string;
}) {
  const checked = useStudio((s) => s.settings[field]);
  const updateSettings = useStudio((s) => s.updateSettings);
  return (
    <Switch
      aria-labelledby={labelId}
      data-testid={testId}
      checked={checked}
      onCheckedChange={(value) => updateSettings({ [field]: value })}
    />
  );
}

export function AppearanceSettings() {
  const id = useId();
  return (
    <>
      <SettingRow labelId={`${id}-theme`} label="Theme" hint="Studio dark mode is recommended">
        <ThemeButtons />
      </SettingRow>
      <SettingRow
        labelId={`${id}-accent`}
        label="Accent color"
        hint="Used for highlights and active states"
      >
        <AccentColor labelId={`${id}-accent`} />
      </SettingRow>
      <SettingRow
        labelId={`${id}-hex`}
        label="Show HEX on swatches"
        hint="Display hex values on color swatches"
      >
        <SettingSwitch field="showHexOnSwatch" labelId={`${id}-hex`} testId="settings-show-hex" />
      </SettingRow>
      <SettingRow
        labelId={`${id}-motion`}
        label="Reduce motion"
        hint="Minimize animations and transitions"
      >
        <SettingSwitch field="reduceMotion" labelId={`${id}-motion`} testId="settings-reduce-motion" />
      </SettingRow>
    </>
  );
}

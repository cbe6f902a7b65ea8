import { useEffect, useReducer, useState } from "react";
import {
  Database,
  Info,
  Keyboard,
  Palette as PaletteIcon,
  RotateCcw,
  Settings as SettingsIcon,
  Shield,
  Sun,
} from "lucide-react";
import { BRAND, useStudio } from "@/store";
import { onSaveOutcome } from "@/store/persistence";
import { Button } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { AppearanceSettings } from "./AppearanceSettings";
import { AutoLockSettings } from "./AutoLockSettings";
import { GenerationSettings } from "./GenerationSettings";
import { keyboardShortcuts } from "./preferenceOptions";
import { storageSizeText } from "./preferenceValues";
import { ResetDataDialog } from "./ResetDataDialog";
import { SettingsSection, StorageStatTile } from "./SettingsSection";

function ShortcutList() {
  return (
    <ul className="space-y-1.5 text-xs">
      {keyboardShortcuts.map(({ keys, desc }) => (
        <li key={keys} data-testid="settings-shortcut" className="flex items-center justify-between gap-4">
          <span className="text-muted-foreground">{desc}</span>
          <kbd className="rounded border bg-foreground/5 px-1.5 py-0.5 font-mono text-[10px]">{keys}</kbd>
        </li>
      ))}
    </ul>
  );
}

function StorageStats() {
  const palettes = useStudio((s) => s.palettes.length);
  const gradients = useStudio((s) => s.gradients.length);
  const brandKits = useStudio((s) => s.brandKits.length);
  const projects = useStudio((s) => s.projects.length);
  const history = useStudio((s) => s.history.length);
  // Favourite history entries, not favourite palettes.
  const favorites = useStudio((s) => s.history.filter((e) => e.favorite === true).length);
  // A save lands 400 ms after the change that drew this; draw again so the size is the saved one.
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => onSaveOutcome(() => redraw()), []);
  const tiles: [string, string | number][] = [
    ["Palettes", palettes],
    ["Gradients", gradients],
    ["Brand Kits", brandKits],
    ["Projects", projects],
    ["History", history],
    ["Favorites", favorites],
    // Read on every render: the size of the last save.
    ["Storage", storageSizeText()],
    ["Mode", "Offline"],
  ];
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
      {tiles.map(([label, value]) => (
        <StorageStatTile key={label} label={label} value={value} />
      ))}
    </div>
  );
}

function About() {
  return (
    <div data-testid="settings-about" className="space-y-1 text-xs text-muted-foreground">
      <div>
        <span className="font-bold text-foreground">Pigmora</span> v{BRAND.version} by {BRAND.company}
      </div>
      <div>{BRAND.tagline}</div>
      <div>
        Build: <span className="font-mono">{BRAND.buildId}</span>
      </div>
      <div>
        Publisher: {BRAND.publisher} ({BRAND.publisherDomain})
      </div>
      <div>Support: {BRAND.supportEmail}</div>
      <div className="text-[10px] opacity-70">
        {BRAND.copyright} · Encrypted with AES-GCM · Offline-first.
      </div>
    </div>
  );
}

/** Preferences, auto-lock, shortcuts, storage use with the data reset, and the identity. */
export function SettingsScreen() {
  const [resetOpen, setResetOpen] = useState(false);

  return (
    <div data-testid="settings-screen" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-4xl p-6">
        <PageHeader
          title="Settings"
          description="Customize Pigmora to your workflow."
          icon={SettingsIcon}
        />
        <div className="space-y-4">
          <SettingsSection title="Appearance" icon={Sun} testId="settings-appearance" className="space-y-4">
            <AppearanceSettings />
          </SettingsSection>
          <SettingsSection
            title="Default Generation"
            icon={PaletteIcon}
            testId="settings-generation"
            className="space-y-4"
          >
            <GenerationSettings />
          </SettingsSection>
          <SettingsSection title="Security" icon={Shield} testId="settings-security">
            <AutoLockSettings />
          </SettingsSection>
          <SettingsSection title="Keyboard shortcuts" icon={Keyboard} testId="settings-shortcuts">
            <ShortcutList />
          </SettingsSection>
          <SettingsSection title="Local storage" icon={Database} testId="settings-storage">
            <StorageStats />
            <div className="mt-4 flex items-center justify-between gap-4 border-t pt-4">
              <p className="text-xs text-muted-foreground">
                All data is stored locally in your browser. No cloud, no tracking.
              </p>
              <Button
                variant="outline"
                size="sm"
                data-testid="settings-reset"
                className="text-destructive"
                onClick={() => setResetOpen(true)}
              >
                <RotateCcw /> Reset all data
              </Button>
            </div>
          </SettingsSection>
          <SettingsSection title="About" icon={Info} testId="settings-about-section">
            <About />
          </SettingsSection>
        </div>
      </div>
      <ResetDataDialog open={resetOpen} onOpenChange={setResetOpen} />
    </div>
  );
}

import { memo, useCallback, useEffect, useId, useRef, useState, type ComponentType } from "react";
import { flushSync } from "react-dom";
import {
  CopyIcon,
  DatabaseIcon,
  DownloadIcon,
  FileCode2Icon,
  FileCodeIcon,
  FileJsonIcon,
  FileSpreadsheetIcon,
  FileTypeIcon,
  Grid3x3Icon,
  LoaderCircleIcon,
  ShuffleIcon,
  SparklesIcon,
} from "lucide-react";
import { useStudio } from "@/store";
import { saveTextExport } from "@/palettes/fileSaver";
import { saveWithNotice } from "@/palettes/saveNotice";
import {
  Button,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  notify,
} from "@/shell/ui";
import { colorCopyText, copyFormatLabel, PageHeader } from "@/shell/widgets";
import {
  CountControl,
  GradientStops,
  HarmonyTypeSelect,
  RangeControl,
  SeedControl,
  StrategySelect,
  type PatchInputs,
} from "./BulkControls";
import { BulkSwatchGrid } from "./BulkSwatchGrid";
import { bulkExportFileName, bulkExportFormats, type BulkExportKey } from "./bulkExports";
import { grouped, initialBulkInputs, paletteChunks, type BulkInputs } from "./bulkInputs";
import { generateBulkColorsInSlices, type BulkStrategy } from "./bulkStrategies";

// Work done between two chances for the page to draw a frame.
const GENERATION_SLICE_MS = 8;

const formatIcons: Readonly<Record<BulkExportKey, ComponentType<{ className?: string }>>> = {
  json: FileJsonIcon,
  csv: FileSpreadsheetIcon,
  css: FileCodeIcon,
  tailwind: FileCode2Icon,
  scss: FileTypeIcon,
};

/** The last generation, with the strategy that made it. */
interface Generated {
  colors: readonly string[];
  strategy: BulkStrategy;
}

const nothingGenerated: Generated = { colors: [], strategy: "spectrum" };

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function writeClipboard(text: string): Promise<void> {
  try {
    return navigator.clipboard.writeText(text);
  } catch (error) {
    return Promise.reject(error);
  }
}

function useBulkInputs() {
  const [inputs, setInputs] = useState(initialBulkInputs);
  const latest = useRef(inputs);
  // Random draws happen here, in the event, never inside a React updater.
  const patch = useCallback<PatchInputs>((change) => {
    latest.current = { ...latest.current, ...change(latest.current) };
    setInputs(latest.current);
  }, []);
  return [inputs, patch, latest] as const;
}

const HeaderActions = memo(function HeaderActions({
  hasColors,
  busy,
  onCopyAll,
  onSave,
  onGenerate,
}: {
  hasColors: boolean;
  busy: boolean;
  onCopyAll: () => void;
  onSave: () => void;
  onGenerate: () => void;
}) {
  return (
    <>
      <Button variant="outline" size="sm" data-testid="bulk-copy-all" disabled={!hasColors} onClick={onCopyAll}>
        <CopyIcon />
        Copy all
      </Button>
      <Button variant="outline" size="sm" data-testid="bulk-save-palettes" disabled={!hasColors} onClick={onSave}>
        <DatabaseIcon />
        Save as palette(s)
      </Button>
      <Button size="sm" data-testid="bulk-generate" disabled={busy} onClick={onGenerate}>
        {busy ? <LoaderCircleIcon className="animate-spin" /> : <ShuffleIcon />}
        {busy ? "Generating…" : "Generate"}
      </Button>
    </>
  );
});

function ExportBar({
  id,
  count,
  exportFormat,
  onFormat,
  onExport,
}: {
  id: string;
  count: number;
  exportFormat: BulkExportKey;
  onFormat: (key: BulkExportKey) => void;
  onExport: () => void;
}) {
  return (
    <div className="mb-6 flex flex-wrap items-center gap-3 rounded-xl border bg-card p-3">
      <DownloadIcon className="size-4 text-muted-foreground" />
      <Label htmlFor={id}>Export:</Label>
      <Select
        value={exportFormat}
        onValueChange={(value) => {
          const format = bulkExportFormats.find((f) => f.key === value);
          if (format) onFormat(format.key);
        }}
      >
        <SelectTrigger id={id} size="sm" className="w-32" data-testid="bulk-export-format">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {bulkExportFormats.map((format) => {
            const Icon = formatIcons[format.key];
            return (
              <SelectItem key={format.key} value={format.key}>
                <Icon />
                {format.label}
              </SelectItem>
            );
          })}
        </SelectContent>
      </Select>
      <Button size="sm" data-testid="bulk-export" disabled={count === 0} onClick={onExport}>
        <DownloadIcon />
        {count > 0 ? `Export ${count} colors` : "Export"}
      </Button>
      {count > 0 && (
        <span className="ml-auto text-xs text-muted-foreground" data-testid="bulk-generated-count">
          {grouped(count)} colors generated
        </span>
      )}
    </div>
  );
}

function EmptyState({ count, busy, onGenerate }: { count: number; busy: boolean; onGenerate: () => void }) {
  return (
    <div
      data-testid="bulk-empty"
      className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
    >
      <Grid3x3Icon className="size-8 text-muted-foreground" />
      <h2 className="text-sm font-semibold">No colors yet</h2>
      <p className="max-w-sm text-xs text-muted-foreground">
        Pick a strategy, set the count, and click Generate. Up to 10,000 colors in one click.
      </p>
      <Button size="sm" className="mt-2" data-testid="bulk-empty-generate" disabled={busy} onClick={onGenerate}>
        Generate {grouped(count)} colors
      </Button>
    </div>
  );
}

export function BulkGeneratorScreen() {
  const importPaletteData = useStudio((s) => s.importPaletteData);
  const pushHistory = useStudio((s) => s.pushHistory);
  const [inputs, patch, latestInputs] = useBulkInputs();
  const [generated, setGenerated] = useState<Generated>(nothingGenerated);
  const [busy, setBusy] = useState(false);
  const [exportFormat, setExportFormat] = useState<BulkExportKey>("json");
  const ids = useId();

  const busyRef = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const generate = useCallback(async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    const options: BulkInputs = latestInputs.current;
    await wait(0);
    // The screen was left meanwhile: its results would go nowhere.
    if (!mounted.current) return;
    try {
      const colors = await generateBulkColorsInSlices(options, {
        sliceMs: GENERATION_SLICE_MS,
        pause: () => wait(0),
        stillWanted: () => mounted.current,
      });
      if (colors === null) return;
      // Drawn in this task: left to React's next one, other queued work
      // (a collection, a timer) could come first and hold the grid back.
      flushSync(() => {
        setGenerated({ colors, strategy: options.strategy });
        setBusy(false);
      });
      if (colors[0] !== undefined) {
        pushHistory({ kind: "color", value: colors[0], meta: { source: "bulk", strategy: options.strategy } });
      }
    } catch (error) {
      notify.error(`Generation failed: ${error instanceof Error ? error.message : String(error)}`);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [latestInputs, pushHistory]);

  const { colors, strategy: generatedStrategy } = generated;

  const copyFormat = useStudio((s) => s.settings.copyFormat);
  const showHex = useStudio((s) => s.settings.showHexOnSwatch);

  const copyAll = useCallback(() => {
    if (copyFormat === "hex") {
      writeClipboard(colors.map((hex) => hex.toUpperCase()).join(", ")).catch(() => {});
      notify.success(`Copied ${colors.length} hex codes to clipboard`);
      return;
    }
    // One color a line: these notations have commas of their own.
    writeClipboard(colors.map((hex) => colorCopyText(hex, copyFormat)).join("\n")).catch(() => {});
    notify.success(`Copied ${colors.length} ${copyFormatLabel(copyFormat)} values to clipboard`);
  }, [colors, copyFormat]);

  const copyOne = useCallback(
    (upper: string) => {
      const text = colorCopyText(upper, copyFormat);
      writeClipboard(text).then(
        () => notify.success(`Copied ${text}`),
        () => {},
      );
    },
    [copyFormat],
  );

  const saveAsPalettes = useCallback(() => {
    if (colors.length === 0) {
      notify.error("Generate colors first");
      return;
    }
    // Named after the strategy that made the colors, not the one chosen since.
    const chunks = paletteChunks(colors, generatedStrategy);
    for (const chunk of chunks) importPaletteData(chunk);
    const p = chunks.length;
    notify.success(`Saved ${p} ${p === 1 ? "palette" : "palettes"} (${colors.length} colors total)`);
  }, [colors, generatedStrategy, importPaletteData]);

  const exportColors = useCallback(async () => {
    const format = bulkExportFormats.find((f) => f.key === exportFormat) ?? bulkExportFormats[0]!;
    if (colors.length === 0) {
      notify.error("Generate colors first");
      return;
    }
    const n = colors.length;
    await saveWithNotice(() => saveTextExport(bulkExportFileName(format, n), format.build(colors), format.mime));
  }, [colors, exportFormat]);

  const { strategy } = inputs;
  return (
    <div data-testid="bulk-generator" className="studio-scroll h-full overflow-y-auto">
      {/* A column as high as the window: the results card gives up height
          first, so the grid scrolls inside a page that does not. */}
      <div className="studio-fade mx-auto flex h-full max-w-[1280px] flex-col p-6">
        <PageHeader
          title="Bulk Color Generator"
          description="Generate up to 10,000 colors at once. Export to JSON, CSV, CSS, Tailwind, or SCSS."
          icon={SparklesIcon}
          actions={
            <HeaderActions
              hasColors={colors.length > 0}
              busy={busy}
              onCopyAll={copyAll}
              onSave={saveAsPalettes}
              onGenerate={generate}
            />
          }
        />
        <div className="mb-6 grid grid-cols-1 gap-4 rounded-xl border bg-card p-4 md:grid-cols-12">
          <StrategySelect id={`${ids}-strategy`} strategy={strategy} patch={patch} />
          <CountControl id={`${ids}-count`} count={inputs.count} patch={patch} />
          {strategy === "harmony" && (
            <>
              <SeedControl id={`${ids}-seed`} seed={inputs.seed} patch={patch} />
              <HarmonyTypeSelect id={`${ids}-harmony`} harmonyType={inputs.harmonyType} patch={patch} />
            </>
          )}
          {strategy === "gradient" && <GradientStops seedColors={inputs.seedColors} patch={patch} />}
          {(strategy === "random" || strategy === "spectrum") && (
            <>
              <RangeControl
                id={`${ids}-saturation`}
                title="Saturation"
                field="saturationRange"
                range={inputs.saturationRange}
                patch={patch}
              />
              <RangeControl
                id={`${ids}-lightness`}
                title="Lightness"
                field="lightnessRange"
                range={inputs.lightnessRange}
                patch={patch}
              />
            </>
          )}
        </div>
        <ExportBar
          id={`${ids}-format`}
          count={colors.length}
          exportFormat={exportFormat}
          onFormat={setExportFormat}
          onExport={exportColors}
        />
        {colors.length === 0 ? (
          <EmptyState count={inputs.count} busy={busy} onGenerate={generate} />
        ) : (
          <BulkSwatchGrid colors={colors} onCopy={copyOne} showHex={showHex} />
        )}
      </div>
    </div>
  );
}

import { useState } from "react";
import { PackageIcon, PlusIcon, SaveIcon } from "lucide-react";
import { exportFileName, saveExportWithNotice } from "@/gradients";
import { brandKitToCssVariables, brandKitToMarkdown } from "@/palettes/exportFormats";
import { useActiveBrandKit, useStudio } from "@/store";
import type { BrandKit } from "@/store/types";
import { Button } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { BrandKitEditor } from "./BrandKitEditor";
import { BrandKitList } from "./BrandKitList";

function exportBrandCss(kit: BrandKit): Promise<void> {
  return saveExportWithNotice(
    exportFileName(kit.name, "brand-kit", ".css"),
    brandKitToCssVariables(kit),
    "text/css",
  );
}

function exportBrandGuide(kit: BrandKit): Promise<void> {
  return saveExportWithNotice(
    exportFileName(kit.name, "brand-kit", ".md"),
    brandKitToMarkdown(kit),
    "text/markdown",
  );
}

export function BrandKitBuilderScreen() {
  const brandKits = useStudio((s) => s.brandKits);
  const createBrandKit = useStudio((s) => s.createBrandKit);
  const deleteBrandKit = useStudio((s) => s.deleteBrandKit);

  // Each visit starts on the newest kit.
  const [selectedId, setSelectedId] = useState<string | null>(
    () => useStudio.getState().brandKits[0]?.id ?? null,
  );
  const edited = useActiveBrandKit(selectedId) ?? brandKits[0] ?? null;

  const newKit = () => setSelectedId(createBrandKit());

  if (edited === null) {
    const newButton = (testId: string) => (
      <Button size="sm" data-testid={testId} onClick={newKit}>
        <PlusIcon />
        New Brand Kit
      </Button>
    );
    return (
      <div data-testid="brand-builder" className="studio-scroll h-full overflow-y-auto">
        <div className="studio-fade mx-auto max-w-[896px] p-6">
          <PageHeader
            title="Brand Kit Builder"
            description="Generate full brand identity systems: colors, typography, gradients."
            icon={PackageIcon}
            actions={newButton("brand-new")}
          />
          <div
            data-testid="brand-empty"
            className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
          >
            <PackageIcon className="size-8 text-muted-foreground" />
            <p className="text-sm font-semibold">No brand kits yet</p>
            <p className="text-xs text-muted-foreground">Generate your first brand identity in seconds.</p>
            <div className="mt-2">{newButton("brand-empty-new")}</div>
          </div>
        </div>
      </div>
    );
  }

  return (
    <div data-testid="brand-builder" className="h-full">
      <div className="studio-fade mx-auto flex h-full max-w-[1280px] flex-col p-6">
        <PageHeader
          title="Brand Kit Builder"
          description="Cohesive color, typography, and gradient systems for any brand."
          icon={PackageIcon}
          actions={
            <>
              <Button
                variant="outline"
                size="sm"
                data-testid="brand-export-guide"
                onClick={() => void exportBrandGuide(edited)}
              >
                <SaveIcon />
                Guide
              </Button>
              <Button
                variant="outline"
                size="sm"
                data-testid="brand-export-css"
                onClick={() => void exportBrandCss(edited)}
              >
                <SaveIcon />
                CSS
              </Button>
              <Button size="sm" data-testid="brand-new" onClick={newKit}>
                <PlusIcon />
                New
              </Button>
            </>
          }
        />
        <div className="flex min-h-0 flex-1 gap-4">
          <BrandKitList kits={brandKits} editedId={edited.id} onSelect={setSelectedId} />
          <BrandKitEditor
            kit={edited}
            onDelete={() => {
              deleteBrandKit(edited.id);
              setSelectedId(null);
            }}
          />
        </div>
      </div>
    </div>
  );
}

import { useState } from "react";
import { BlendIcon, PlusIcon, SaveIcon } from "lucide-react";
import { gradientToCssFile } from "@/palettes/exportFormats";
import { useActiveGradient, useStudio } from "@/store";
import type { Gradient } from "@/store/types";
import { Button } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { GradientEditor } from "./GradientEditor";
import { GradientList } from "./GradientList";
import { exportFileName, saveExportWithNotice } from "./recordExport";

function exportGradientCss(gradient: Gradient): Promise<void> {
  return saveExportWithNotice(
    exportFileName(gradient.name, "gradient", ".css"),
    gradientToCssFile(gradient),
    "text/css",
  );
}

export function GradientStudioScreen() {
  const gradients = useStudio((s) => s.gradients);
  const createGradient = useStudio((s) => s.createGradient);
  const duplicateGradient = useStudio((s) => s.duplicateGradient);
  const deleteGradient = useStudio((s) => s.deleteGradient);

  // Each visit starts on the newest gradient.
  const [selectedId, setSelectedId] = useState<string | null>(
    () => useStudio.getState().gradients[0]?.id ?? null,
  );
  const edited = useActiveGradient(selectedId) ?? gradients[0] ?? null;

  const newGradient = () => setSelectedId(createGradient());

  if (edited === null) {
    const newButton = (testId: string) => (
      <Button size="sm" data-testid={testId} onClick={newGradient}>
        <PlusIcon />
        New Gradient
      </Button>
    );
    return (
      <div data-testid="gradient-studio" className="studio-scroll h-full overflow-y-auto">
        <div className="studio-fade mx-auto max-w-[896px] p-6">
          <PageHeader
            title="Gradient Studio"
            description="Design linear, radial, and conic gradients with full control."
            icon={BlendIcon}
            actions={newButton("gradient-new")}
          />
          <div
            data-testid="gradient-empty"
            className="flex flex-col items-center gap-2 rounded-xl border-2 border-dashed p-12 text-center"
          >
            <BlendIcon className="size-8 text-muted-foreground" />
            <p className="text-sm font-semibold">No gradients yet</p>
            <p className="text-xs text-muted-foreground">Create your first gradient to get started.</p>
            <div className="mt-2">{newButton("gradient-empty-new")}</div>
          </div>
        </div>
      </div>
    );
  }

  return (
    <div data-testid="gradient-studio" className="h-full">
      <div className="studio-fade mx-auto flex h-full max-w-[1280px] flex-col p-6">
        <PageHeader
          title="Gradient Studio"
          description="Linear, radial, and conic gradients with multi-stop control."
          icon={BlendIcon}
          actions={
            <>
              <Button
                variant="outline"
                size="sm"
                data-testid="gradient-export"
                onClick={() => void exportGradientCss(edited)}
              >
                <SaveIcon />
                Export CSS
              </Button>
              <Button size="sm" data-testid="gradient-new" onClick={newGradient}>
                <PlusIcon />
                New
              </Button>
            </>
          }
        />
        <div className="flex min-h-0 flex-1 gap-4">
          <GradientList gradients={gradients} editedId={edited.id} onSelect={setSelectedId} />
          <GradientEditor
            gradient={edited}
            onDuplicate={() => {
              // The copy goes first; the selection stays on its source.
              duplicateGradient(edited.id);
              setSelectedId(edited.id);
            }}
            onDelete={() => {
              deleteGradient(edited.id);
              setSelectedId(null);
            }}
          />
        </div>
      </div>
    </div>
  );
}

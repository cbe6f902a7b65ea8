import { findModule } from "../modules";

/** Stands in for a screen that is not built yet, so its key still switches. */
export function ModulePlaceholder({ moduleKey }: { moduleKey: string }) {
  const label = findModule(moduleKey)?.label ?? moduleKey;
  return (
    <div className="studio-scroll flex h-full items-center justify-center overflow-y-auto p-8">
      <div className="studio-fade text-center">
        <h1 className="text-xl font-semibold tracking-tight">{label}</h1>
        <p className="mt-2 text-xs text-muted-foreground">This screen is not available in this build yet.</p>
      </div>
    </div>
  );
}

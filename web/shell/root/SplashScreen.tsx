import { LoaderCircle, RefreshCw } from "lucide-react";
import { BRAND } from "@/store";
import { Button } from "@/shell/ui";
import { LogoTile } from "../frame/LogoTile";

interface SplashScreenProps {
  /** The start-up sequence ended without opening the studio. */
  bootFailed?: boolean;
}

/** Shown while the studio starts; it is also the prerendered page body. */
export function SplashScreen({ bootFailed = false }: SplashScreenProps) {
  return (
    <div
      data-slot="splash-screen"
      className="flex h-screen w-full flex-col items-center justify-center bg-background"
    >
      {/* A CSS animation, so the prerendered block enters before any script runs. */}
      <div className="flex animate-in flex-col items-center fade-in-0 duration-400 [--studio-enter-scale:0.9]">
        <LogoTile size={64} />
        <div className="mt-5 text-2xl font-semibold">{BRAND.company}</div>
        <div className="mt-1 text-sm text-muted-foreground">
          {BRAND.product} v{BRAND.version}
        </div>
        {bootFailed ? (
          <div data-slot="splash-failure" role="alert" className="mt-6 flex flex-col items-center gap-3">
            <p className="text-xs text-muted-foreground">The studio could not open your workspace.</p>
            <Button size="sm" variant="outline" onClick={() => window.location.reload()}>
              <RefreshCw /> Reload
            </Button>
          </div>
        ) : (
          <div data-slot="splash-status" className="mt-6 flex items-center gap-2 text-xs text-muted-foreground">
            <LoaderCircle className="size-3.5 animate-spin" />
            <span>Opening your encrypted workspace…</span>
          </div>
        )}
      </div>
    </div>
  );
}

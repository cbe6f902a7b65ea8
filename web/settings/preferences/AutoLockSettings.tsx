import { useId } from "react";
import { Timer } from "lucide-react";
import { setAutoLockMinutes, useSecurity } from "@/store";
import { Button, Slider } from "@/shell/ui";
import { lockNow } from "../lockNow";
import { autoLockLabel, sessionStatusText } from "./preferenceValues";

/** The "Security" section: auto-lock timeout and the session. */
export function AutoLockSettings() {
  const minutes = useSecurity((s) => s.autoLockMinutes);
  const unlocked = useSecurity((s) => s.sessionUnlocked);
  const labelId = useId();

  return (
    <div className="space-y-4">
      <div className="space-y-2">
        <div id={labelId} className="flex items-center gap-1.5 text-sm">
          <Timer className="size-3.5" />
          <span>
            Auto-lock timeout:{" "}
            <span data-testid="settings-autolock-value" className="font-mono">
              {autoLockLabel(minutes)}
            </span>
          </span>
        </div>
        <Slider
          aria-labelledby={labelId}
          data-testid="settings-autolock"
          min={0}
          max={60}
          step={1}
          value={[minutes]}
          onValueChange={([value]) => {
            if (value !== undefined) setAutoLockMinutes(value);
          }}
        />
        <p className="text-[10px] text-muted-foreground">
          The studio will automatically lock after this many minutes of inactivity. 0 = never
          auto-lock (manual only).
        </p>
      </div>
      <div className="flex items-center justify-between gap-4 border-t pt-4">
        <div>
          <div className="text-sm font-medium">Session status</div>
          <div data-testid="settings-session-status" className="text-xs text-muted-foreground">
            {sessionStatusText(unlocked, minutes)}
          </div>
        </div>
        <Button
          variant="outline"
          size="sm"
          data-testid="settings-lock-now"
          disabled={!unlocked}
          onClick={lockNow}
        >
          Lock now
        </Button>
      </div>
    </div>
  );
}

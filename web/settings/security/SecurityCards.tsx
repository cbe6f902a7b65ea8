import { useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { FileLock2, History, Lock, Timer, Trash2 } from "lucide-react";
import { autoLockMonitoring, lastActivityAt, type AuditCheckResult, type AuditEntry } from "@/store";
import {
  Button,
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/shell/ui";
import { useRelativeTime } from "@/library/shared/studioClock";
import { cn } from "@/lib/utils";
import { lockNow } from "../lockNow";
import { SecurityCard } from "./SecurityCard";
import { StatusRow } from "./StatusRow";

const footnote = "border-t pt-3 text-[10px] text-muted-foreground";

function LockNowButton({ unlocked, testId }: { unlocked: boolean; testId: string }) {
  return (
    <Button variant="outline" size="sm" data-testid={testId} disabled={!unlocked} onClick={lockNow}>
      <Lock className="size-3" /> Lock now
    </Button>
  );
}

export function DataEncryptionCard({ sessionUnlocked }: { sessionUnlocked: boolean }) {
  return (
    <SecurityCard
      title="Data Encryption"
      icon={FileLock2}
      delay={0.1}
      testId="security-encryption"
      action={<LockNowButton unlocked={sessionUnlocked} testId="security-encryption-lock" />}
    >
      {/* Fixed texts: they describe the scheme persistence uses. */}
      <StatusRow label="Algorithm" value="AES-GCM 256-bit" ok />
      <StatusRow label="KDF" value="PBKDF2-SHA256 (210k iter.)" ok />
      <StatusRow label="Key source" value="Storage secret" ok />
      <StatusRow label="Session" value={sessionUnlocked ? "Unlocked" : "Locked"} ok={sessionUnlocked} />
      <StatusRow label="Brand binding" value="SHA-256 envelope tag" ok />
      <p className={footnote}>
        All palettes, gradients, projects, brand kits, and history are encrypted at rest.
      </p>
    </SecurityCard>
  );
}

/** 125 idle seconds read "2m 5s". */
export const idleTimeText = (seconds: number): string =>
  `${Math.floor(seconds / 60)}m ${seconds % 60}s`;

const TICK_MS = 1000;

// Each second while the studio is shown; at once when it shows again, so
// nothing is drawn for a window nobody sees.
const everySecond = (listener: () => void): (() => void) => {
  let timer: ReturnType<typeof setInterval> | null = null;
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const follow = () => {
    if (document.visibilityState === "hidden") return stop();
    if (timer !== null) return;
    listener();
    timer = setInterval(listener, TICK_MS);
  };
  if (document.visibilityState !== "hidden") timer = setInterval(listener, TICK_MS);
  document.addEventListener("visibilitychange", follow);
  return () => {
    stop();
    document.removeEventListener("visibilitychange", follow);
  };
};
const readMonitoring = (): boolean => autoLockMonitoring;

// The two rows that change on their own clock are components of their own, so
// a second going by leaves the rest of the screen alone.
function MonitorStatusRow({ minutes }: { minutes: number }) {
  // Read each second; redrawn only when the monitor starts or stops.
  const monitoring = useSyncExternalStore(everySecond, readMonitoring, readMonitoring);
  // With no timeout the monitor has nothing to lock on.
  const watching = monitoring && minutes > 0;
  return <StatusRow label="Status" value={watching ? "Monitoring activity" : "Disabled"} ok={watching} />;
}

const idleSeconds = (): number => Math.max(0, Math.floor((Date.now() - lastActivityAt) / 1000));

function IdleTimeRow() {
  const value = useRef<HTMLSpanElement>(null);
  // The seconds are written into the line itself: a tick costs no render and
  // none of React's scheduling (a message through another engine process).
  useLayoutEffect(() => {
    const show = () => {
      if (value.current) value.current.textContent = idleTimeText(idleSeconds());
    };
    show();
    return everySecond(show);
  }, []);
  return <StatusRow label="Idle time" valueRef={value} />;
}

export function AutoLockCard({ sessionUnlocked, minutes }: { sessionUnlocked: boolean; minutes: number }) {
  return (
    <SecurityCard
      title="Auto-Lock"
      icon={Timer}
      delay={0.12}
      testId="security-autolock"
      action={<LockNowButton unlocked={sessionUnlocked} testId="security-autolock-lock" />}
    >
      <MonitorStatusRow minutes={minutes} />
      <StatusRow
        label="Timeout"
        value={minutes > 0 ? `${minutes} min idle` : "Never (manual only)"}
        ok={minutes > 0}
      />
      <IdleTimeRow />
      <p className={footnote}>
        The studio auto-locks after the configured idle period. Configure in Settings.
      </p>
    </SecurityCard>
  );
}

function ChainPill({ check }: { check: AuditCheckResult | null }) {
  if (!check) return null;
  return (
    <>
      <span
        data-testid="security-chain"
        data-ok={check.ok}
        className={cn(
          "shrink-0 rounded-full px-2 py-0.5 text-[10px] font-semibold",
          check.ok ? "bg-emerald-500/20 text-emerald-500" : "bg-destructive/20 text-destructive",
        )}
      >
        {check.ok ? "CHAIN OK" : "CHAIN BROKEN"}
      </span>
      {/* Where to look: every entry from this one on cannot be trusted. */}
      {!check.ok && (
        <span data-testid="security-chain-broken-at" className="truncate text-[10px] text-destructive">
          First failing entry: #{check.brokenAt}
        </span>
      )}
    </>
  );
}

function ClearLogDialog({
  open,
  onOpenChange,
  onConfirm,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: () => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid="security-clear-dialog" className="max-w-sm">
        <DialogHeader>
          <DialogTitle>Clear audit log?</DialogTitle>
          <DialogDescription>
            This permanently deletes every audit entry. The next event starts a new chain. This
            action cannot be undone.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <DialogClose asChild>
            <Button variant="outline" data-testid="security-clear-cancel">
              Cancel
            </Button>
          </DialogClose>
          <Button
            variant="destructive"
            data-testid="security-clear-confirm"
            onClick={() => {
              onOpenChange(false);
              onConfirm();
            }}
          >
            <Trash2 /> Clear log
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function AuditRow({ entry, failing }: { entry: AuditEntry; failing: boolean }) {
  const time = useRelativeTime(entry.ts);
  return (
    <li
      data-testid="audit-entry"
      data-seq={entry.seq}
      data-failing={failing || undefined}
      title={failing ? "The chain check fails at this entry" : undefined}
      className={cn(
        "flex items-start gap-2 rounded bg-foreground/5 p-2 text-xs transition-colors hover:bg-foreground/10",
        failing && "bg-destructive/10 ring-1 ring-destructive/60 hover:bg-destructive/15",
      )}
    >
      <span className="w-12 shrink-0 font-mono text-[10px] text-muted-foreground">#{entry.seq}</span>
      <span className="w-20 shrink-0 font-mono text-[10px] text-muted-foreground">
        {time}
      </span>
      <span className="shrink-0 font-mono text-[11px] text-primary">{entry.type}</span>
      <span className="min-w-0 flex-1 truncate text-muted-foreground">{entry.detail ?? ""}</span>
    </li>
  );
}

export function AuditLogCard({
  entries,
  check,
  onClear,
}: {
  entries: readonly AuditEntry[];
  check: AuditCheckResult | null;
  onClear: () => void;
}) {
  // Clearing the log cannot be undone, so it asks first.
  const [confirming, setConfirming] = useState(false);
  return (
    <SecurityCard
      title="Audit Log"
      icon={History}
      delay={0.15}
      testId="security-audit"
      badge={<ChainPill check={check} />}
      action={
        <Button
          variant="outline"
          size="sm"
          data-testid="security-clear"
          className="text-destructive"
          onClick={() => setConfirming(true)}
        >
          <Trash2 /> Clear
        </Button>
      }
    >
      {entries.length === 0 ? (
        <p className="py-6 text-center text-muted-foreground">No audit events yet.</p>
      ) : (
        <ul data-testid="audit-list" className="studio-scroll max-h-96 space-y-1 overflow-y-auto">
          {entries.map((entry) => (
            <AuditRow key={entry.seq} entry={entry} failing={check?.ok === false && check.brokenAt === entry.seq} />
          ))}
        </ul>
      )}
      <ClearLogDialog open={confirming} onOpenChange={setConfirming} onConfirm={onClear} />
    </SecurityCard>
  );
}

import { useCallback, useEffect, useState } from "react";
import { Building2, RefreshCw, Shield } from "lucide-react";
import {
  BRAND,
  clearAuditLog,
  getAuditLog,
  refreshAudit,
  useSecurity,
  type AuditEntry,
} from "@/store";
import { Button, notify } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { AuditLogCard, AutoLockCard, DataEncryptionCard } from "./SecurityCards";

const SHOWN_ENTRIES = 50;

// The log is kept in clear and may be edited by hand; a row it cannot draw is
// left out here and still breaks the chain check.
function isEntry(value: unknown): value is AuditEntry {
  if (value === null || typeof value !== "object") return false;
  const { seq, type, detail } = value as Partial<AuditEntry>;
  return (
    typeof seq === "number" &&
    typeof type === "string" &&
    (detail === undefined || typeof detail === "string")
  );
}

/** Lists the newest entries and re-checks the chain; the pill follows once the check ends. */
function useAuditRefresh() {
  const [entries, setEntries] = useState<AuditEntry[]>([]);
  const refresh = useCallback(() => {
    const list = () => setEntries(getAuditLog(SHOWN_ENTRIES).filter(isEntry));
    list();
    // Listed again when the check ends: an append still waiting for its digest
    // (the unlock entry right after an unlock) would otherwise be missing.
    refreshAudit().then(list, (error: unknown) =>
      console.error("[Quorvel Security] Audit check failed:", error),
    );
  }, []);
  // After the first paint; dropped if the screen goes before that frame.
  useEffect(() => {
    const frame = requestAnimationFrame(refresh);
    return () => cancelAnimationFrame(frame);
  }, [refresh]);
  return [entries, refresh] as const;
}

function Footer() {
  return (
    <footer
      data-testid="security-footer"
      className="mt-6 space-y-1 rounded-xl border bg-card p-4 text-center text-[11px] text-muted-foreground"
    >
      <div className="flex flex-wrap items-center justify-center gap-2">
        <Building2 className="size-3" />
        <span className="font-semibold text-foreground">{BRAND.company}</span>
        <span>·</span>
        <span>
          {BRAND.product} v{BRAND.version}
        </span>
        <span>·</span>
        <span className="font-mono">{BRAND.buildId}</span>
      </div>
      <div>{BRAND.copyright}</div>
      <div>
        Support: {BRAND.supportEmail} · {BRAND.publisherDomain}
      </div>
    </footer>
  );
}

/** Encryption status, auto-lock with a live idle counter, and the audit log. */
export function SecurityCenterScreen() {
  const sessionUnlocked = useSecurity((s) => s.sessionUnlocked);
  const autoLockMinutes = useSecurity((s) => s.autoLockMinutes);
  const lastAuditCheck = useSecurity((s) => s.lastAuditCheck);
  const [entries, refresh] = useAuditRefresh();

  const clearLog = () => {
    clearAuditLog();
    refresh();
    notify.success("Audit log cleared");
  };

  return (
    <div data-testid="security-screen" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-5xl p-6">
        <PageHeader
          title="Security Center"
          description="Encryption, auto-lock and audit trail for your workspace."
          icon={Shield}
          actions={
            <Button variant="outline" size="sm" data-testid="security-refresh" onClick={refresh}>
              <RefreshCw /> Refresh
            </Button>
          }
        />
        <div className="mb-4 grid grid-cols-1 gap-4 md:grid-cols-2">
          <DataEncryptionCard sessionUnlocked={sessionUnlocked} />
          <AutoLockCard sessionUnlocked={sessionUnlocked} minutes={autoLockMinutes} />
        </div>
        <AuditLogCard entries={entries} check={lastAuditCheck} onClear={clearLog} />
        <Footer />
      </div>
    </div>
  );
}

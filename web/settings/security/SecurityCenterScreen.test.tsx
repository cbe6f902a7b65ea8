// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import {
  AUDIT_LOG_KEY,
  BRAND,
  getAuditLog,
  installAutoLockMonitor,
  lockSession,
  recordAudit,
  useSecurity,
  type AuditEntry,
} from "@/store";
import { SessionGate } from "@/shell/root/SessionGate";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { SecurityCenterScreen } from "./SecurityCenterScreen";

const security = () => useSecurity.getState();
const byTestId = (id: string) => screen.getByTestId(id);
const shownSeqs = () => screen.queryAllByTestId("audit-entry").map((r) => Number(r.dataset.seq));
const pill = () => screen.queryByTestId("security-chain")?.textContent ?? null;
const row = (card: string, label: string) =>
  within(byTestId(card)).getAllByTestId("status-row").find((r) => r.dataset.label === label)!;
const rowValue = (card: string, label: string) =>
  row(card, label).querySelector('[data-slot="status-value"]')?.textContent;
const rowMark = (card: string, label: string) =>
  row(card, label).querySelector("[data-mark]")?.getAttribute("data-mark") ?? "none";

async function appendEntries(types: string[]): Promise<void> {
  for (const type of types) await recordAudit(type);
}

/** The screen after its first refresh and chain check. */
async function show() {
  const view = render(<SecurityCenterScreen />);
  await waitFor(() => expect(security().lastAuditCheck).not.toBeNull());
  return view;
}

beforeEach(async () => {
  await resetStudio();
  vi.spyOn(notify, "success").mockImplementation(() => {});
  useSecurity.setState({ appState: "unlocked", sessionUnlocked: true, workspaceLoaded: true });
});
afterEach(() => {
  cleanup();
  lockSession();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("Audit Log", () => {
  it("with an empty log says so and, after the check, reads CHAIN OK", async () => {
    await show();
    expect(screen.getByText("No audit events yet.")).toBeTruthy();
    expect(pill()).toBe("CHAIN OK");
  });

  it("shows no pill before any check, and the stored check when the screen opens", async () => {
    render(<SecurityCenterScreen />);
    expect(pill()).toBeNull();
    cleanup();
    useSecurity.setState({ lastAuditCheck: { ok: false, brokenAt: 2, error: "Chain broken at entry #2" } });
    useSecurity.setState({ refreshAudit: () => new Promise(() => undefined) });
    render(<SecurityCenterScreen />);
    expect(pill()).toBe("CHAIN BROKEN");
  });

  it("lists entries newest first after the first frame, no sooner", async () => {
    await appendEntries(["storage.unlock", "palette.create", "storage.lock"]);
    render(<SecurityCenterScreen />);
    expect(shownSeqs()).toEqual([]);
    await waitFor(() => expect(shownSeqs()).toEqual([3, 2, 1]));
    const newest = screen.getAllByTestId("audit-entry")[0]!;
    expect(newest.textContent).toContain("#3");
    expect(newest.textContent).toContain("storage.lock");
  });

  it("drops the first refresh when the screen goes before its frame", async () => {
    const refreshAudit = vi.fn(() => Promise.resolve());
    useSecurity.setState({ refreshAudit });
    render(<SecurityCenterScreen />).unmount();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(refreshAudit).not.toHaveBeenCalled();
  });

  it("shows the newest 50 of a longer log", async () => {
    await appendEntries(Array.from({ length: 55 }, (_, i) => `event.${i + 1}`));
    await show();
    await waitFor(() => expect(shownSeqs()).toHaveLength(50));
    expect(shownSeqs()[0]).toBe(55);
    expect(shownSeqs().at(-1)).toBe(6);
  });

  it("shows each entry's time, type and detail", async () => {
    const now = Date.now();
    const entry = (seq: number, ts: number, type: string, detail?: string): AuditEntry => ({
      seq, ts, type, ...(detail === undefined ? {} : { detail }), prevHash: "0", hash: "0",
    });
    localStorage.setItem(
      AUDIT_LOG_KEY,
      JSON.stringify([
        entry(1, now - 3 * 3_600_000, "storage.unlock"),
        entry(2, now - 5 * 60_000, "storage.export", "Backup: /home/me/quorvel-backup.quorvel-backup"),
      ]),
    );
    await show();
    const [backup, unlock] = screen.getAllByTestId("audit-entry").map((r) =>
      [...r.children].map((c) => c.textContent),
    );
    expect(backup).toEqual(["#2", "5 minutes ago", "storage.export", "Backup: /home/me/quorvel-backup.quorvel-backup"]);
    expect(unlock).toEqual(["#1", "about 3 hours ago", "storage.unlock", ""]);
    // Made-up hashes: the chain check says so, and only through the pill.
    expect(pill()).toBe("CHAIN BROKEN");
    expect(document.body.textContent).not.toContain("Chain broken at entry");
  });

  it("survives a log edited by hand into rows it cannot draw", async () => {
    localStorage.setItem(
      AUDIT_LOG_KEY,
      JSON.stringify([
        { seq: 1, ts: 0, type: "x", prevHash: "", hash: "" },
        null,
        { seq: { n: 2 }, ts: 0, type: "x", prevHash: "", hash: "" },
        { seq: 3, ts: "yesterday", type: "storage.lock", detail: { a: 1 }, prevHash: "", hash: "" },
        { seq: 4, ts: "yesterday", type: "storage.lock", prevHash: "", hash: "" },
      ]),
    );
    await show();
    expect(shownSeqs()).toEqual([4, 1]);
    expect(screen.getAllByTestId("audit-entry")[0]!.children[1]?.textContent).toBe("");
    expect(pill()).toBe("CHAIN BROKEN");
  });

  it("reads CHAIN BROKEN for an entry changed by hand, and names and marks that entry", async () => {
    await appendEntries(["a", "b", "c"]);
    const log = JSON.parse(localStorage.getItem(AUDIT_LOG_KEY)!) as AuditEntry[];
    log[1]!.detail = "edited";
    localStorage.setItem(AUDIT_LOG_KEY, JSON.stringify(log));
    await show();
    await waitFor(() => expect(pill()).toBe("CHAIN BROKEN"));
    expect(screen.getByTestId("security-chain-broken-at").textContent).toBe("First failing entry: #2");
    const failing = screen.getAllByTestId("audit-entry").filter((row) => row.dataset.failing !== undefined);
    expect(failing.map((row) => row.dataset.seq)).toEqual(["2"]);
  });

  it("lists again when the chain check ends, taking in an append that was still pending", async () => {
    let finishCheck = () => {};
    useSecurity.setState({
      refreshAudit: () => new Promise<void>((resolve) => (finishCheck = resolve)),
    });
    await appendEntries(["storage.lock"]);
    render(<SecurityCenterScreen />);
    await waitFor(() => expect(shownSeqs()).toEqual([1]));
    await appendEntries(["storage.unlock"]);
    expect(shownSeqs()).toEqual([1]);
    await act(async () => finishCheck());
    expect(shownSeqs()).toEqual([2, 1]);
  });

  it("takes in entries appended while open only on Refresh", async () => {
    await appendEntries(["first"]);
    await show();
    await waitFor(() => expect(shownSeqs()).toEqual([1]));
    await act(() => appendEntries(["second"]));
    expect(shownSeqs()).toEqual([1]);
    fireEvent.click(byTestId("security-refresh"));
    expect(shownSeqs()).toEqual([2, 1]);
  });

  describe("Clear", () => {
    it("asks first; Cancel keeps the log", async () => {
      await appendEntries(["a", "b"]);
      await show();
      fireEvent.click(byTestId("security-clear"));
      expect(within(byTestId("security-clear-dialog")).getByText("Clear audit log?")).toBeTruthy();
      fireEvent.click(byTestId("security-clear-cancel"));
      expect(screen.queryByTestId("security-clear-dialog")).toBeNull();
      expect(getAuditLog()).toHaveLength(2);
      expect(notify.success).not.toHaveBeenCalled();
    });

    it("empties the list, notifies and re-checks the new empty chain", async () => {
      await appendEntries(["a", "b"]);
      useSecurity.setState({ lastAuditCheck: { ok: false, brokenAt: 1, error: "Hash mismatch at entry #1" } });
      useSecurity.setState({ refreshAudit: useSecurity.getInitialState().refreshAudit });
      render(<SecurityCenterScreen />);
      await waitFor(() => expect(shownSeqs()).toEqual([2, 1]));
      fireEvent.click(byTestId("security-clear"));
      fireEvent.click(byTestId("security-clear-confirm"));
      expect(screen.queryByTestId("security-clear-dialog")).toBeNull();
      expect(localStorage.getItem(AUDIT_LOG_KEY)).toBeNull();
      expect(screen.getByText("No audit events yet.")).toBeTruthy();
      expect(notify.success).toHaveBeenCalledWith("Audit log cleared");
      await waitFor(() => expect(pill()).toBe("CHAIN OK"));
    });
  });
});

describe("Data Encryption", () => {
  it("describes the scheme, all marked ok while unlocked", async () => {
    await show();
    const rows = within(byTestId("security-encryption"))
      .getAllByTestId("status-row")
      .map((r) => [r.dataset.label, rowValue("security-encryption", r.dataset.label!), rowMark("security-encryption", r.dataset.label!)]);
    expect(rows).toEqual([
      ["Algorithm", "AES-GCM 256-bit", "ok"],
      ["KDF", "PBKDF2-SHA256 (210k iter.)", "ok"],
      ["Key source", "Storage secret", "ok"],
      ["Session", "Unlocked", "ok"],
      ["Brand binding", "SHA-256 envelope tag", "ok"],
    ]);
  });

  it("shows a locked session as not ok, with both lock buttons off", async () => {
    useSecurity.setState({ sessionUnlocked: false });
    await show();
    expect([rowValue("security-encryption", "Session"), rowMark("security-encryption", "Session")]).toEqual([
      "Locked",
      "not-ok",
    ]);
    for (const id of ["security-encryption-lock", "security-autolock-lock"]) {
      expect((byTestId(id) as HTMLButtonElement).disabled).toBe(true);
    }
  });
});

describe("Auto-Lock", () => {
  it.each([
    [0, false, "Never (manual only)", "not-ok", "Disabled", "not-ok"],
    // Installed, but with no timeout there is nothing it would lock on.
    [0, true, "Never (manual only)", "not-ok", "Disabled", "not-ok"],
    [15, true, "15 min idle", "ok", "Monitoring activity", "ok"],
  ])("timeout %i, monitor %s: %s", async (minutes, monitor, timeout, timeoutMark, status, statusMark) => {
    useSecurity.setState({ autoLockMinutes: minutes });
    const remove = monitor ? installAutoLockMonitor(window) : () => undefined;
    try {
      await show();
      expect([rowValue("security-autolock", "Timeout"), rowMark("security-autolock", "Timeout")]).toEqual([
        timeout,
        timeoutMark,
      ]);
      expect([rowValue("security-autolock", "Status"), rowMark("security-autolock", "Status")]).toEqual([
        status,
        statusMark,
      ]);
      expect(rowMark("security-autolock", "Idle time")).toBe("none");
    } finally {
      remove();
    }
  });
});

describe("Lock now", () => {
  it.each(["security-encryption-lock", "security-autolock-lock"])(
    "%s hands over to the lock screen; after unlocking the screen lists the lock and unlock",
    async (button) => {
      render(
        <SessionGate>
          <SecurityCenterScreen />
        </SessionGate>,
      );
      await waitFor(() => expect(security().lastAuditCheck).not.toBeNull());
      fireEvent.click(byTestId(button));
      expect(document.querySelector("[data-slot=lock-screen]")).not.toBeNull();
      expect(screen.queryByTestId("security-screen")).toBeNull();
      fireEvent.click(screen.getByRole("button", { name: /Unlock Studio/ }));
      await waitFor(() => expect(screen.queryByTestId("security-screen")).not.toBeNull(), { timeout: 30_000 });
      expect(rowValue("security-encryption", "Session")).toBe("Unlocked");
      // The unlock entry is appended just after the screen is back; whether the
      // first refresh sees it is a race, so wait for it and refresh.
      await waitFor(() => expect(getAuditLog()).toHaveLength(2));
      fireEvent.click(byTestId("security-refresh"));
      expect(screen.getAllByTestId("audit-entry").map((r) => r.children[2]?.textContent)).toEqual([
        "storage.unlock",
        "storage.lock",
      ]);
    },
  );
});

it("ends with the identity footer", async () => {
  await show();
  const lines = [...byTestId("security-footer").children].map((l) => l.textContent);
  expect(lines).toEqual([
    `${BRAND.company}·${BRAND.product} v${BRAND.version}·${BRAND.buildId}`,
    BRAND.copyright,
    `Support: ${BRAND.supportEmail} · ${BRAND.publisherDomain}`,
  ]);
});

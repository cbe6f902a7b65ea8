import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";
import {
  AUDIT_GENESIS,
  AUDIT_LOG_KEY,
  clearAuditLog,
  getAuditLog,
  recordAudit,
  verifyAuditChain,
} from "./audit";
import { createHash } from "./sha256";
import type { AuditEntry } from "./types";

let storage: MemoryStorage;
beforeEach(() => {
  storage = installMemoryStorage();
});

const stored = (): AuditEntry[] => JSON.parse(storage.getItem(AUDIT_LOG_KEY)!);
const store = (entries: unknown[]) => storage.setItem(AUDIT_LOG_KEY, JSON.stringify(entries));

async function appendMany(n: number): Promise<void> {
  for (let i = 1; i <= n; i++) await recordAudit("test.event", `entry ${i}`);
}

describe("recordAudit", () => {
  it("starts a chain at seq 1 from the genesis value", async () => {
    await recordAudit("storage.unlock");
    const [entry] = stored();
    expect(entry!.seq).toBe(1);
    expect(entry!.prevHash).toBe(AUDIT_GENESIS);
    expect(Object.keys(entry!)).toEqual(["seq", "ts", "type", "prevHash", "hash"]);
    const input = `1|${entry!.ts}|storage.unlock||${AUDIT_GENESIS}`;
    expect(entry!.hash).toBe(createHash("sha256").update(input).digest("hex"));
    expect(await verifyAuditChain()).toEqual({ ok: true });
  });

  it("stores compact JSON with detail in its place", async () => {
    await recordAudit("palette.create", "Imported: pal_x");
    const text = storage.getItem(AUDIT_LOG_KEY)!;
    expect(text).toBe(JSON.stringify(JSON.parse(text)));
    expect(Object.keys(stored()[0]!)).toEqual(["seq", "ts", "type", "detail", "prevHash", "hash"]);
  });

  it("an empty detail hashes like none but is stored", async () => {
    await recordAudit("a", "");
    await recordAudit("a");
    const [withEmpty, without] = stored();
    expect(withEmpty!.detail).toBe("");
    expect("detail" in without!).toBe(false);
    const recompute = (e: AuditEntry) =>
      createHash("sha256").update(`${e.seq}|${e.ts}|a||${e.prevHash}`).digest("hex");
    expect(recompute(withEmpty!)).toBe(withEmpty!.hash);
    expect(recompute(without!)).toBe(without!.hash);
  });

  it("runs unawaited appends in call order, each chained to the one before", async () => {
    const first = recordAudit("storage.lock");
    const second = recordAudit("storage.lock", "via command palette");
    await Promise.all([first, second]);
    const [a, b] = stored();
    expect([a!.seq, b!.seq]).toEqual([1, 2]);
    expect(a!.detail).toBeUndefined();
    expect(b!.detail).toBe("via command palette");
    expect(b!.prevHash).toBe(a!.hash);
  });

  it("keeps the newest 1,000 and the chain still checks", async () => {
    await appendMany(1001);
    const entries = stored();
    expect(entries).toHaveLength(1000);
    expect(entries[0]!.seq).toBe(2);
    expect(entries.at(-1)!.seq).toBe(1001);
    expect(await verifyAuditChain()).toEqual({ ok: true });
  }, 60_000);

  it("replaces an unreadable log with a new chain", async () => {
    storage.setItem(AUDIT_LOG_KEY, "{not json");
    await recordAudit("x");
    expect(stored().map((e) => e.seq)).toEqual([1]);
  });

  it("fails when storage refuses the write and leaves the log as it was", async () => {
    await recordAudit("kept");
    const before = storage.getItem(AUDIT_LOG_KEY);
    storage.quota = before!.length + AUDIT_LOG_KEY.length;
    await expect(recordAudit("refused")).rejects.toThrow(/quota/i);
    expect(storage.getItem(AUDIT_LOG_KEY)).toBe(before);
    storage.quota = Infinity;
    await recordAudit("next");
    expect(stored().map((e) => e.type)).toEqual(["kept", "next"]);
  });
});

describe("verifyAuditChain", () => {
  it.each<[string, (entries: AuditEntry[]) => unknown[], { ok: false; brokenAt: number; error: string }]>([
    [
      "a changed detail",
      (e) => e.map((x) => (x.seq === 5 ? { ...x, detail: "edited" } : x)),
      { ok: false, brokenAt: 5, error: "Hash mismatch at entry #5" },
    ],
    [
      "a changed type",
      (e) => e.map((x) => (x.seq === 3 ? { ...x, type: "other" } : x)),
      { ok: false, brokenAt: 3, error: "Hash mismatch at entry #3" },
    ],
    [
      "a removed entry",
      (e) => e.filter((x) => x.seq !== 5),
      { ok: false, brokenAt: 6, error: "Chain broken at entry #6" },
    ],
    [
      "a first entry replaced by null",
      (e) => [null, ...e.slice(1)],
      { ok: false, brokenAt: 1, error: "Chain broken at entry #1" },
    ],
    [
      "a later entry that is not a record",
      (e) => e.map((x) => (x.seq === 4 ? "x" : x)),
      { ok: false, brokenAt: 4, error: "Chain broken at entry #4" },
    ],
  ])("reports %s", async (_name, edit, expected) => {
    await appendMany(10);
    store(edit(stored()));
    expect(await verifyAuditChain()).toEqual(expected);
  });

  it.each([
    ["no item", null],
    ["text that is not JSON", "][]"],
    ["JSON that is not a list", '{"seq":1}'],
  ])("treats %s as an empty log", async (_name, text) => {
    if (text !== null) storage.setItem(AUDIT_LOG_KEY, text);
    expect(await verifyAuditChain()).toEqual({ ok: true });
    expect(getAuditLog()).toEqual([]);
  });

  it("does not repair the log", async () => {
    await appendMany(3);
    store(stored().slice(0, 1).concat(stored().slice(2)));
    const before = storage.getItem(AUDIT_LOG_KEY);
    await verifyAuditChain();
    expect(storage.getItem(AUDIT_LOG_KEY)).toBe(before);
  });
});

describe("getAuditLog and clearAuditLog", () => {
  it("lists the newest first, all of them when fewer than the limit", async () => {
    await appendMany(30);
    const fifty = getAuditLog(50);
    expect(fifty).toHaveLength(30);
    expect(fifty[0]!.seq).toBe(30);
    expect(getAuditLog(3).map((e) => e.seq)).toEqual([30, 29, 28]);
    expect(getAuditLog(0).map((e) => e.seq)).toEqual([30]);
    expect(getAuditLog()).toHaveLength(30);
  });

  it("sees the log as it was while an append is pending", async () => {
    await recordAudit("one");
    const pending = recordAudit("two");
    expect(getAuditLog().map((e) => e.type)).toEqual(["one"]);
    await pending;
    expect(getAuditLog().map((e) => e.type)).toEqual(["two", "one"]);
  });

  it("an append in flight during a clear chains onto the cleared log", async () => {
    await appendMany(3);
    const read = storage.getItem.bind(storage);
    const hasRead = new Promise<void>((resolve) => {
      storage.getItem = (key: string) => {
        const value = read(key);
        if (key === AUDIT_LOG_KEY) resolve();
        return value;
      };
    });
    const pending = recordAudit("late");
    await hasRead; // the append now waits for its digest
    clearAuditLog();
    await pending;
    expect(stored().map((e) => [e.seq, e.type])).toEqual([[1, "late"]]);
    expect(await verifyAuditChain()).toEqual({ ok: true });
  });

  it("clearing starts a new chain at 1 and checks ok", async () => {
    await appendMany(4);
    clearAuditLog();
    expect(storage.getItem(AUDIT_LOG_KEY)).toBeNull();
    expect(await verifyAuditChain()).toEqual({ ok: true });
    await recordAudit("fresh");
    expect(stored()[0]).toMatchObject({ seq: 1, prevHash: AUDIT_GENESIS });
  });
});

import { freshModules, type Modules } from "./tools/freshModules";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";

const KEY = "quorvel-studio-encrypted-v1";
const SECURITY_KEY = "quorvel-security-v1";

let storage: MemoryStorage;
let m: Modules;

beforeEach(async () => {
  storage = installMemoryStorage();
  (globalThis as { hostBridge?: unknown }).hostBridge = { storageSecret: "5".repeat(64) };
  m = await freshModules();
});

afterEach(async () => {
  // A save still due from this test must not land in the next test's storage.
  await m.persistence.flushPendingSave();
  m.persistence.disableAutoSave();
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const security = () => m.security.useSecurity.getState();
const studio = () => m.studio.useStudio.getState();
const auditTypes = () => m.audit.getAuditLog(1000).reverse().map((e) => e.type);

async function saveNow(): Promise<void> {
  await m.persistence.flushPendingSave();
}

/** One earlier run that stored a palette, then a reload. */
async function previousRun(name = "From before"): Promise<void> {
  await security().bootStudio();
  studio().createPalette(name);
  await saveNow();
  m = await freshModules();
}

describe("bootStudio", () => {
  it("opens the session, unlocks, records the unlock and turns on auto-save", async () => {
    expect(security()).toMatchObject({ appState: "booting", sessionUnlocked: false, autoLockMinutes: 0, lastAuditCheck: null });
    await security().bootStudio();
    expect(security()).toMatchObject({ appState: "unlocked", sessionUnlocked: true, storageNotice: null });
    expect(m.crypto.isSessionUnlocked()).toBe(true);
    expect(auditTypes()).toEqual(["storage.unlock"]);
    expect(storage.getItem(KEY)).toBeNull();
    studio().setActiveModule("palettes");
    await saveNow();
    expect(storage.getItem(KEY)).not.toBeNull();
  });

  it("unlocks before the workspace is loaded, then fills the store and says it is in", async () => {
    await previousRun();
    const seen: string[] = [];
    m.security.useSecurity.subscribe((s) =>
      seen.push(`${s.appState}:${m.studio.useStudio.getState().palettes.length}:${s.workspaceLoaded}`),
    );
    await security().bootStudio();
    expect(seen[0]).toBe("unlocked:0:false");
    expect(seen).toContain("unlocked:1:true");
    expect(seen.indexOf("unlocked:1:true")).toBe(seen.findIndex((e) => e.endsWith(":true")));
    expect(studio().palettes.map((p) => p.name)).toEqual(["From before"]);
  });

  it("runs once per page load", async () => {
    await Promise.all([security().bootStudio(), m.security.bootStudio()]);
    expect(auditTypes()).toEqual(["storage.unlock"]);
  });

  it("sets a workspace of another build aside, tells the user and saves anew", async () => {
    await previousRun();
    const envelope = JSON.parse(storage.getItem(KEY)!);
    const foreign = JSON.stringify({ ...envelope, brandHash: "1".repeat(64) });
    storage.setItem(KEY, foreign);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await security().bootStudio();
    const notice = security().storageNotice!;
    expect(notice).toMatchObject({ kind: "set-aside", reason: "brand-mismatch" });
    expect(notice.message).toMatch(/kept unchanged/);
    expect(notice.setAsideKey).toMatch(/^quorvel-studio-encrypted-v1-unreadable-/);
    expect(storage.getItem(notice.setAsideKey!)).toBe(foreign);
    expect(security().appState).toBe("unlocked");
    studio().createPalette("new work");
    await saveNow();
    expect(storage.getItem(notice.setAsideKey!)).toBe(foreign);
    expect(JSON.parse(storage.getItem(KEY)!).brandHash).toBe(m.brand.BUILD_MARKER);
    security().dismissStorageNotice();
    expect(security().storageNotice).toBeNull();
  });

  it("never overwrites a workspace that neither opens nor fits aside", async () => {
    await previousRun();
    // Another secret: the stored envelope no longer decrypts.
    (globalThis as { hostBridge?: unknown }).hostBridge = { storageSecret: "6".repeat(64) };
    const original = storage.getItem(KEY)!;
    storage.quota = original.length * 1.5;
    vi.spyOn(console, "error").mockImplementation(() => {});
    await security().bootStudio();
    expect(security().storageNotice).toMatchObject({ kind: "not-saving", reason: "unreadable", setAsideKey: null });
    studio().createPalette("unsaved");
    await saveNow();
    expect(storage.getItem(KEY)).toBe(original);
  });

  it("a stored salt that is not Base64 does not strand the studio", async () => {
    await previousRun();
    const damaged = JSON.stringify({ ...JSON.parse(storage.getItem(KEY)!), salt: "%%%" });
    storage.setItem(KEY, damaged);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await security().bootStudio();
    expect(security().appState).toBe("unlocked");
    expect(security().storageNotice).toMatchObject({ kind: "set-aside", reason: "unreadable" });
    expect(storage.getItem(security().storageNotice!.setAsideKey!)).toBe(damaged);
  });

  it("when the session cannot be opened, ends locked; the unlock button finishes the start", async () => {
    await previousRun();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const derive = vi.spyOn(globalThis.crypto.subtle, "deriveKey").mockRejectedValueOnce(new Error("platform"));
    await security().bootStudio();
    expect(security()).toMatchObject({ appState: "locked", sessionUnlocked: false });
    expect(studio().palettes).toEqual([]);
    derive.mockRestore();
    expect(await security().unlockSession()).toBe(true);
    expect(security()).toMatchObject({ appState: "unlocked", sessionUnlocked: true });
    expect(studio().palettes.map((p) => p.name)).toEqual(["From before"]);
    studio().createPalette("after");
    await saveNow();
    m = await freshModules();
    await security().bootStudio();
    expect(studio().palettes.map((p) => p.name)).toEqual(["after", "From before"]);
  });
});

describe("lockStudio and unlockSession", () => {
  it("locks at once, before the audit entry is written", async () => {
    await security().bootStudio();
    const locking = security().lockStudio();
    expect(security()).toMatchObject({ appState: "locked", sessionUnlocked: false });
    expect(m.crypto.isSessionUnlocked()).toBe(false);
    await locking;
    expect(auditTypes()).toEqual(["storage.unlock", "storage.lock"]);
  });

  it("keeps the workspace in memory and unlocks to the same key, without reloading", async () => {
    await security().bootStudio();
    studio().createPalette("kept");
    studio().setActiveModule("security");
    await saveNow();
    const salt = m.crypto.sessionSalt();
    await security().lockStudio();
    expect(studio().palettes.map((p) => p.name)).toEqual(["kept"]);
    let changes = 0;
    m.studio.useStudio.subscribe(() => changes++);
    expect(await security().unlockSession()).toBe(true);
    expect(changes).toBe(0);
    expect(m.crypto.sessionSalt()).toBe(salt);
    expect(security()).toMatchObject({ appState: "unlocked", sessionUnlocked: true });
    expect(studio().activeModule).toBe("security");
    expect(auditTypes()).toEqual(["storage.unlock", "storage.lock", "storage.unlock"]);
    expect(await m.persistence.loadEncryptedState()).toBe(true);
  });

  it("a failed unlock changes nothing and answers false", async () => {
    await security().bootStudio();
    await security().lockStudio();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(globalThis.crypto.subtle, "importKey").mockRejectedValueOnce(new Error("platform"));
    const before = security();
    expect(await security().unlockSession()).toBe(false);
    expect(security()).toBe(before);
    expect(m.crypto.isSessionUnlocked()).toBe(false);
  });

  it("the lock stands when its audit entry cannot be written", async () => {
    await security().bootStudio();
    vi.spyOn(console, "error").mockImplementation(() => {});
    storage.quota = 0;
    await expect(security().lockStudio()).rejects.toThrow();
    expect(security().appState).toBe("locked");
  });

  it("the command palette's second entry lands after the lock's own", async () => {
    await security().bootStudio();
    const lock = m.security.lockStudio();
    const extra = m.audit.recordAudit("storage.lock", "via command palette");
    await Promise.all([lock, extra]);
    const [last, before] = m.audit.getAuditLog(2);
    expect(before).toMatchObject({ type: "storage.lock" });
    expect(before!.detail).toBeUndefined();
    expect(last).toMatchObject({ type: "storage.lock", detail: "via command palette", prevHash: before!.hash });
  });

  it("setAppState sets only the app state", async () => {
    const before = security();
    security().setAppState("locked");
    expect(security()).toEqual({ ...before, appState: "locked" });
  });
});

describe("audit actions", () => {
  it("refreshAudit keeps the last check; getAuditEntries lists newest first", async () => {
    await security().bootStudio();
    await security().lockStudio();
    await security().refreshAudit();
    expect(security().lastAuditCheck).toEqual({ ok: true });
    expect(security().getAuditEntries(1).map((e) => e.type)).toEqual(["storage.lock"]);
    expect(m.security.getAuditEntries(5)).toEqual(m.audit.getAuditLog(5));
    const log = JSON.parse(storage.getItem("quorvel-audit-log-v1")!);
    log[0].type = "edited";
    storage.setItem("quorvel-audit-log-v1", JSON.stringify(log));
    await m.security.refreshAudit();
    expect(security().lastAuditCheck).toEqual({ ok: false, brokenAt: 1, error: "Hash mismatch at entry #1" });
  });
});

describe("the stored auto-lock setting", () => {
  it("is written compactly after every change, whichever field changed", () => {
    security().setAutoLockMinutes(15);
    const expected = '{"state":{"autoLockMinutes":15},"version":0}';
    expect(storage.getItem(SECURITY_KEY)).toBe(expected);
    storage.removeItem(SECURITY_KEY);
    security().setAppState("locked");
    expect(storage.getItem(SECURITY_KEY)).toBe(expected);
  });

  it("takes any value given", () => {
    m.security.setAutoLockMinutes(2.5);
    expect(security().autoLockMinutes).toBe(2.5);
  });

  it.each([
    ["a stored 15", '{"state":{"autoLockMinutes":15},"version":0}', 15],
    ["no item", null, 0],
    ["text that is not JSON", "{oops", 0],
    ["another numeric version", '{"state":{"autoLockMinutes":15},"version":1}', 0],
    ["a version that is not a number", '{"state":{"autoLockMinutes":7},"version":"x"}', 7],
    ["no version", '{"state":{"autoLockMinutes":9}}', 9],
  ])("after a reload with %s the timeout is as stored or 0", async (_name, text, minutes) => {
    if (text !== null) storage.setItem(SECURITY_KEY, text);
    m = await freshModules();
    expect(security().autoLockMinutes).toBe(minutes);
    security().setAppState("locked");
    expect(JSON.parse(storage.getItem(SECURITY_KEY)!)).toEqual({ state: { autoLockMinutes: minutes }, version: 0 });
  });

  it("never takes the session state from storage", async () => {
    storage.setItem(SECURITY_KEY, '{"state":{"appState":"unlocked","sessionUnlocked":true,"autoLockMinutes":3},"version":0}');
    m = await freshModules();
    expect(security()).toMatchObject({ appState: "booting", sessionUnlocked: false, autoLockMinutes: 3 });
  });
});

describe("a save that local storage refuses", () => {
  it("raises one notice for the run of failures and clears it once a save is written", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await security().bootStudio();
    vi.spyOn(console, "error").mockImplementation(() => {});
    storage.quota = 100;
    studio().createPalette();
    await saveNow();
    const notice = security().storageNotice!;
    expect(notice).toMatchObject({ kind: "save-failed", reason: "write-failed", setAsideKey: null });
    studio().createPalette();
    await saveNow();
    expect(security().storageNotice).toBe(notice);
    storage.quota = Infinity;
    studio().createPalette();
    await saveNow();
    expect(security().storageNotice).toBeNull();
  });
});

// @vitest-environment jsdom
// The page's last moments: the host's close hook, pagehide and beforeunload.
import { freshModules, type Modules } from "./tools/freshModules";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";

const KEY = "quorvel-studio-encrypted-v1";
let storage: MemoryStorage;
let m: Modules;

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  storage = installMemoryStorage();
  m = await freshModules();
  await m.crypto.unlockWithSecret("9".repeat(64));
  m.persistence.enableAutoSave();
});

afterEach(() => {
  m.persistence.disableAutoSave();
  vi.useRealTimers();
});

const hook = () => (window as unknown as { __pigmoraBeforeClose?: () => Promise<string> }).__pigmoraBeforeClose;

async function storedNames(): Promise<string[]> {
  await m.crypto.unlockWithSecret("9".repeat(64), m.secret.readStoredSalt());
  const snapshot = JSON.parse(await m.crypto.decryptString(JSON.parse(storage.getItem(KEY)!)));
  return snapshot.palettes.map((p: { name: string }) => p.name);
}

describe("before the window closes", () => {
  it("the host's hook writes a change made 100 ms earlier and resolves once written", async () => {
    m.studio.useStudio.getState().createPalette("last change");
    await vi.advanceTimersByTimeAsync(100);
    expect(typeof hook()).toBe("function");
    await hook()!();
    expect(storage.getItem(KEY)).not.toBeNull();
    expect(await storedNames()).toEqual(["last change"]);
  });

  it("the host's hook answers the close mark, written after everything else", async () => {
    vi.useRealTimers();
    const written: string[] = [];
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => (written.push(key), setItem(key, value));
    m.studio.useStudio.getState().createPalette("before the mark");
    void m.audit.recordAudit("storage.lock");
    const mark = await hook()!();
    expect(mark).not.toBe("");
    expect(storage.getItem(m.persistence.CLOSE_MARK_KEY)).toBe(mark);
    expect(written.at(-1)).toBe(m.persistence.CLOSE_MARK_KEY);
    expect(written).toEqual(expect.arrayContaining([KEY, "quorvel-audit-log-v1"]));
    // Each close writes a new one: the host cannot mistake an old mark for this close's.
    expect(await hook()!()).not.toBe(mark);
    // With storage full the hook answers no mark (the host then waits a fixed time).
    storage.quota = 0;
    expect(await hook()!()).toBe("");
  });

  it("the host's hook also waits for audit entries still being written", async () => {
    vi.useRealTimers();
    const pending = [m.audit.recordAudit("storage.lock"), m.audit.recordAudit("storage.lock", "via command palette")];
    await hook()!();
    const log = JSON.parse(storage.getItem("quorvel-audit-log-v1") ?? "[]");
    expect(log.map((e: { type: string; detail?: string }) => [e.type, e.detail])).toEqual([
      ["storage.lock", undefined],
      ["storage.lock", "via command palette"],
    ]);
    await Promise.all(pending);
  });

  it.each(["pagehide", "beforeunload"])("%s writes the pending save", async (event) => {
    m.studio.useStudio.getState().createPalette(event);
    window.dispatchEvent(new Event(event));
    await m.persistence.flushPendingSave();
    expect(await storedNames()).toEqual([event]);
  });

  it("beforeunload drops the session key", async () => {
    window.dispatchEvent(new Event("beforeunload"));
    expect(m.crypto.isSessionUnlocked()).toBe(false);
  });
});

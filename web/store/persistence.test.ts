import { freshModules, type Modules } from "./tools/freshModules";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";
import type { EncryptedEnvelope, StudioSnapshot } from "./types";

const SECRET = "c".repeat(64);
const KEY = "quorvel-studio-encrypted-v1";

let storage: MemoryStorage;
let m: Modules;
let writes: string[];

beforeEach(async () => {
  storage = installMemoryStorage();
  writes = [];
  const setItem = storage.setItem.bind(storage);
  storage.setItem = (key, value) => {
    setItem(key, value);
    if (key === KEY) writes.push(value);
  };
  m = await freshModules();
});

afterEach(async () => {
  // A save still due from this test must not land in the next test's storage.
  await m.persistence.flushPendingSave();
  m.persistence.disableAutoSave();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const studio = () => m.studio.useStudio.getState();
const storedEnvelope = (): EncryptedEnvelope => JSON.parse(storage.getItem(KEY)!);

async function open(salt?: string | null): Promise<void> {
  await m.crypto.unlockWithSecret(SECRET, salt);
}

async function decryptStored(): Promise<StudioSnapshot> {
  return JSON.parse(await m.crypto.decryptString(storedEnvelope()));
}

/** A restart: new modules over the same storage, opened with the stored salt. */
async function restart(secret = SECRET): Promise<void> {
  m = await freshModules();
  await m.crypto.unlockWithSecret(secret, m.secret.readStoredSalt());
}

describe("saveEncryptedState", () => {
  it("writes the snapshot as compact JSON in its member order, without the screen", async () => {
    await open();
    studio().createPalette("One");
    studio().setActiveModule("palettes");
    await m.persistence.saveEncryptedState();
    const envelope = storedEnvelope();
    expect(storage.getItem(KEY)).toBe(JSON.stringify(envelope));
    const plain = await m.crypto.decryptString(envelope);
    expect(plain).toBe(JSON.stringify(m.studio.takeSnapshot(studio())));
    expect(Object.keys(JSON.parse(plain))).toEqual([
      "palettes", "gradients", "projects", "brandKits", "history", "settings", "theme", "activeProjectId",
    ]);
    expect(plain).not.toContain("activeModule");
  });

  it("writes nothing while the session is closed", async () => {
    studio().createPalette();
    await m.persistence.saveEncryptedState();
    expect(storage.getItem(KEY)).toBeNull();
  });

  it("takes the snapshot when it starts", async () => {
    await open();
    studio().createPalette("before");
    const saving = m.persistence.saveEncryptedState();
    studio().createPalette("after");
    await saving;
    expect((await decryptStored()).palettes.map((p) => p.name)).toEqual(["before"]);
  });

  it("a failed write is logged and leaves the earlier item", async () => {
    await open();
    await m.persistence.saveEncryptedState();
    const earlier = storage.getItem(KEY);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    storage.quota = earlier!.length + KEY.length + 10;
    for (let i = 0; i < 20; i++) studio().createPalette(`p${i}`);
    await m.persistence.saveEncryptedState();
    expect(error.mock.calls[0]![0]).toBe("[Quorvel Storage] Save failed:");
    expect(storage.getItem(KEY)).toBe(earlier);
  });

  it("an older snapshot never lands on top of a newer one", async () => {
    await open();
    // A large snapshot takes longer to encrypt than the small one after it.
    const colors = Array.from({ length: 8 }, () => ({ hex: "#abcdef", name: "n".repeat(40) }));
    for (let i = 0; i < 4000; i++) studio().importPaletteData({ name: `p${i}`, colors });
    const older = m.persistence.saveEncryptedState();
    studio().replaceAllState({});
    const newer = m.persistence.saveEncryptedState();
    await Promise.all([older, newer]);
    expect((await decryptStored()).palettes).toEqual([]);
  }, 120_000);
});

describe("salt reuse", () => {
  it("a first start draws a salt, saves it, and the next start derives the same key", async () => {
    expect(m.secret.readStoredSalt()).toBeNull();
    await open(m.secret.readStoredSalt());
    const salt = m.crypto.sessionSalt()!;
    expect(m.crypto.base64ToBytes(salt)).toHaveLength(16);
    studio().createPalette("Kept");
    await m.persistence.saveEncryptedState();
    expect(storedEnvelope().salt).toBe(salt);

    await restart();
    expect(m.crypto.sessionSalt()).toBe(salt);
    expect(await m.persistence.loadEncryptedState()).toBe(true);
    expect(studio().palettes.map((p) => p.name)).toEqual(["Kept"]);
  });

  it("two saves of the same snapshot differ in iv and ciphertext but not salt", async () => {
    await open();
    await m.persistence.saveEncryptedState();
    const a = storedEnvelope();
    await m.persistence.saveEncryptedState();
    const b = storedEnvelope();
    expect(a.salt).toBe(b.salt);
    expect(a.iv).not.toBe(b.iv);
    expect(a.ciphertext).not.toBe(b.ciphertext);
  });
});

describe("loadEncryptedState", () => {
  async function storeWorkspace(): Promise<void> {
    await open();
    studio().createPalette("Stored");
    studio().setTheme("light");
    await m.persistence.saveEncryptedState();
  }

  it("answers false at once with the session closed", async () => {
    await storeWorkspace();
    m.crypto.lockSession();
    expect(await m.persistence.loadEncryptedState()).toBe(false);
  });

  it("answers false with no stored item", async () => {
    await open();
    expect(await m.persistence.loadStoredWorkspace()).toBe("none");
  });

  const damage: [string, (text: string) => string, string, () => Promise<void>][] = [
    ["another build marker", (t) => JSON.stringify({ ...JSON.parse(t), brandHash: "0".repeat(64) }), "brand-mismatch", async () => {}],
    ["a changed ciphertext", (t) => {
      const e = JSON.parse(t);
      const bytes = Buffer.from(e.ciphertext, "base64");
      bytes[10] = bytes[10]! ^ 0xff;
      return JSON.stringify({ ...e, ciphertext: bytes.toString("base64") });
    }, "unreadable", async () => {}],
    ["text that is not JSON", (t) => t.slice(0, -3), "unreadable", async () => {}],
    ["version 2", (t) => JSON.stringify({ ...JSON.parse(t), v: 2 }), "unreadable", async () => {}],
    ["JSON null", () => "null", "unreadable", async () => {}],
    ["the wrong secret", (t) => t, "unreadable", async () => {
      m.crypto.lockSession();
      await m.crypto.unlockWithSecret("d".repeat(64), m.secret.readStoredSalt());
    }],
    ["a plain text that is not a workspace", () => JSON.stringify({
      v: 1, kdf: "pbkdf2-sha256", iterations: 0, salt: "", iv: "",
      ciphertext: Buffer.from('{"palettes":{"a":1}}').toString("base64"),
      brandHash: m.brand.BUILD_MARKER, createdAt: 0,
    }), "unreadable", async () => {}],
  ];

  it.each(damage)("with %s answers false and leaves store and item alone", async (_name, edit, outcome, reopen) => {
    await storeWorkspace();
    const text = edit(storage.getItem(KEY)!);
    storage.setItem(KEY, text);
    m = await freshModules();
    await m.crypto.unlockWithSecret(SECRET, m.secret.readStoredSalt());
    await reopen();
    const log = vi.spyOn(console, outcome === "brand-mismatch" ? "warn" : "error").mockImplementation(() => {});
    const before = studio();
    expect(await m.persistence.loadStoredWorkspace()).toBe(outcome);
    expect(await m.persistence.loadEncryptedState()).toBe(false);
    expect(log.mock.calls[0]![0]).toBe(
      outcome === "brand-mismatch"
        ? "[Quorvel Storage] Brand hash mismatch — refusing to load."
        : "[Quorvel Storage] Load failed:",
    );
    expect(studio()).toBe(before);
    expect(storage.getItem(KEY)).toBe(text);
  });

  it("compares the marker before anything else, for the unencrypted form too", async () => {
    const plain = await m.crypto.encryptString("{}", "e".repeat(64));
    storage.setItem(KEY, JSON.stringify(plain));
    await open();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await m.persistence.loadStoredWorkspace()).toBe("brand-mismatch");
  });

  it("loads the unencrypted form under any session; the next save encrypts", async () => {
    const snapshot = { ...m.studio.takeSnapshot(studio()), theme: "light" };
    const plain = await m.crypto.encryptString(JSON.stringify(snapshot), m.brand.BUILD_MARKER);
    storage.setItem(KEY, JSON.stringify(plain));
    await open();
    expect(await m.persistence.loadEncryptedState()).toBe(true);
    expect(studio().theme).toBe("light");
    await m.persistence.saveEncryptedState();
    expect(storedEnvelope().iterations).toBe(210000);
  });

  it("keeps the current settings when the snapshot has none, and gives dark without a theme", async () => {
    await open();
    const { settings: _s, theme: _t, ...rest } = m.studio.takeSnapshot(studio());
    const envelope = await m.crypto.encryptString(JSON.stringify(rest), m.brand.BUILD_MARKER);
    storage.setItem(KEY, JSON.stringify(envelope));
    studio().updateSettings({ copyFormat: "hsl" });
    studio().setTheme("light");
    const settings = studio().settings;
    expect(await m.persistence.loadEncryptedState()).toBe(true);
    expect(studio().settings).toBe(settings);
    expect(studio().theme).toBe("dark");
  });

  it("fills the store in one change", async () => {
    await storeWorkspace();
    await restart();
    let changes = 0;
    m.studio.useStudio.subscribe(() => changes++);
    await m.persistence.loadEncryptedState();
    expect(changes).toBe(1);
    expect(studio().theme).toBe("light");
  });
});

describe("auto-save", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  });

  it("ten changes 100 ms apart write once, 400 ms after the last", async () => {
    await open();
    m.persistence.enableAutoSave();
    for (let i = 0; i < 10; i++) {
      studio().setActiveModule(i % 2 ? "palettes" : "dashboard");
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(299);
    expect(writes).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(vi.getTimerCount()).toBe(0);
    // Nothing pending: this only waits for the save the timer started.
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(5000);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
  });

  it("waits the full 400 ms after the last change", async () => {
    await open();
    m.persistence.enableAutoSave();
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(399);
    expect(vi.getTimerCount()).toBe(1);
    expect(writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(vi.getTimerCount()).toBe(0);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
  });

  it("loading writes nothing back; the first change, even of screen, saves", async () => {
    await open();
    studio().createPalette("Stored");
    await m.persistence.saveEncryptedState();
    await restart();
    writes = [];
    await m.persistence.loadEncryptedState();
    m.persistence.enableAutoSave();
    await vi.advanceTimersByTimeAsync(1000);
    expect(writes).toHaveLength(0);
    studio().setActiveModule("settings");
    await vi.advanceTimersByTimeAsync(400);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
    expect((await decryptStored()).palettes.map((p) => p.name)).toEqual(["Stored"]);
  });

  it("disableAutoSave stops saving; enabling again writes once on the next change", async () => {
    await open();
    m.persistence.enableAutoSave();
    m.persistence.enableAutoSave();
    studio().createPalette();
    m.persistence.disableAutoSave();
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(2000);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(0);
    m.persistence.enableAutoSave();
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(400);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
  });

  it("flushPendingSave writes a pending change at once and waits for it", async () => {
    await open();
    m.persistence.enableAutoSave();
    studio().createPalette("last second");
    await vi.advanceTimersByTimeAsync(50);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
    expect((await decryptStored()).palettes[0]!.name).toBe("last second");
    expect(vi.getTimerCount()).toBe(0);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
  });

  it("a flush waits for a save that is still encrypting", async () => {
    await open();
    m.persistence.enableAutoSave();
    studio().createPalette("in flight");
    await vi.advanceTimersByTimeAsync(400);
    // The timer fired and the save is encrypting; no timer is left pending.
    expect(vi.getTimerCount()).toBe(0);
    await m.persistence.flushPendingSave();
    expect((await decryptStored()).palettes[0]!.name).toBe("in flight");
  });

  it("a change just before a lock is written under the key still held", async () => {
    await open();
    m.persistence.enableAutoSave();
    studio().createPalette("before lock");
    await vi.advanceTimersByTimeAsync(100);
    m.crypto.lockSession();
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
    await restart();
    expect(await m.persistence.loadEncryptedState()).toBe(true);
    expect(studio().palettes[0]!.name).toBe("before lock");
  });

  it("a change made while locked is written once the session is back", async () => {
    await open();
    const salt = m.crypto.sessionSalt();
    m.persistence.enableAutoSave();
    m.crypto.lockSession();
    studio().createPalette("while locked");
    await vi.advanceTimersByTimeAsync(1000);
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(0);
    await m.crypto.unlockWithSecret(SECRET, salt);
    await vi.advanceTimersByTimeAsync(400);
    await m.persistence.flushPendingSave();
    expect((await decryptStored()).palettes[0]!.name).toBe("while locked");
  });

  it("a failed save is tried again by the next flush", async () => {
    await open();
    m.persistence.enableAutoSave();
    vi.spyOn(console, "error").mockImplementation(() => {});
    storage.quota = 10;
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(400);
    await m.persistence.flushPendingSave();
    expect(storage.getItem(KEY)).toBeNull();
    storage.quota = Infinity;
    await m.persistence.flushPendingSave();
    expect(writes).toHaveLength(1);
  });
});

describe("clearEncryptedState", () => {
  it("removes the item; neither a pending nor a running save brings it back", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await open();
    m.persistence.enableAutoSave();
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(400);
    await m.persistence.flushPendingSave();
    studio().createPalette();
    await vi.advanceTimersByTimeAsync(400); // running now
    studio().createPalette(); // pending
    m.persistence.clearEncryptedState();
    await m.persistence.flushPendingSave();
    await vi.advanceTimersByTimeAsync(1000);
    expect(storage.getItem(KEY)).toBeNull();
    expect(m.crypto.isSessionUnlocked()).toBe(true);
    expect(studio().palettes).toHaveLength(3);
    // Later changes save as usual.
    studio().createPalette();
    await m.persistence.flushPendingSave();
    expect((await decryptStored()).palettes).toHaveLength(4);
  });
});

describe("setting an unreadable workspace aside", () => {
  it("copies it byte for byte under its own key and frees the main key", async () => {
    storage.setItem(KEY, "damaged {");
    const key = m.persistence.setAsideStoredWorkspace()!;
    expect(key).toMatch(/^quorvel-studio-encrypted-v1-unreadable-\d+$/);
    expect(storage.getItem(key)).toBe("damaged {");
    expect(storage.getItem(KEY)).toBeNull();
    storage.setItem(KEY, "again");
    const second = m.persistence.setAsideStoredWorkspace()!;
    expect(second).not.toBe(key);
    expect(storage.getItem(second)).toBe("again");
  });

  it("without room for a copy, blocks saving until the data reset", async () => {
    const big = "x".repeat(1000);
    storage.setItem(KEY, big);
    storage.quota = 1500;
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(m.persistence.setAsideStoredWorkspace()).toBeNull();
    expect(m.persistence.isSavingBlocked()).toBe(true);
    await open();
    await m.persistence.saveEncryptedState();
    expect(storage.getItem(KEY)).toBe(big);
    m.persistence.clearEncryptedState();
    expect(m.persistence.isSavingBlocked()).toBe(false);
    await m.persistence.saveEncryptedState();
    expect(storedEnvelope().v).toBe(1);
  });
});

describe("readStoredSalt", () => {
  it.each([
    ["no item", null, null],
    ["text that is not JSON", "{", null],
    ["no salt member", "{}", null],
    ["a salt", '{"salt":"AAAA"}', "AAAA"],
  ])("%s", (_name, text, expected) => {
    if (text !== null) storage.setItem(KEY, text);
    expect(m.secret.readStoredSalt()).toBe(expected);
  });
});

// The start-up with the secrets the desktop host hands over: every known one
// is tried on the stored workspace, the one that opens it is kept, and
// nothing is written when its key may be among what the host could not read.
import { freshModules, type Modules } from "./tools/freshModules";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";

const KEY = "quorvel-studio-encrypted-v1";
const A = "a".repeat(64);
const B = "b".repeat(64);

// Each start derives keys (210,000 PBKDF2 rounds each): slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

let storage: MemoryStorage;
let m: Modules;
let kept: string[];

interface Host {
  secrets: string[];
  fresh?: boolean;
  problems?: string[];
  keepFails?: string;
}

function installHost({ secrets, fresh = false, problems = [], keepFails }: Host): void {
  kept = [];
  (globalThis as { hostBridge?: unknown }).hostBridge = Object.freeze({
    storageSecret: secrets[0] ?? "",
    storageSecrets: Object.freeze([...secrets]),
    storageSecretFresh: fresh,
    storageProblems: Object.freeze([...problems]),
    invoke: async (cmd: string, args: { secret: string }) => {
      if (cmd !== "pigmora:keep_storage_secret") throw new Error(`Command ${cmd} not found`);
      if (keepFails) throw new Error(keepFails);
      kept.push(args.secret);
      return true;
    },
  });
}

beforeEach(() => {
  storage = installMemoryStorage();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(async () => {
  await m.persistence.flushPendingSave();
  m.persistence.disableAutoSave();
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  vi.restoreAllMocks();
});

const security = () => m.security.useSecurity.getState();
const studio = () => m.studio.useStudio.getState();

/** A run under `host` that stores one palette, then a reload. */
async function runThatStores(host: Host, name: string): Promise<void> {
  installHost(host);
  m = await freshModules();
  await security().bootStudio();
  studio().createPalette(name);
  await m.persistence.flushPendingSave();
}

async function boot(host: Host): Promise<void> {
  installHost(host);
  m = await freshModules();
  await security().bootStudio();
}

describe("start-up with the host's secrets", () => {
  it("a new key is kept before the first save, and the next start opens with it", async () => {
    await runThatStores({ secrets: [A], fresh: true }, "First");
    expect(kept).toEqual([A]);
    await boot({ secrets: [A] });
    expect(studio().palettes.map((p) => p.name)).toEqual(["First"]);
    expect(security().storageNotice).toBeNull();
  });

  it("tries every known key: the one that opens the workspace is kept, nothing is set aside", async () => {
    await runThatStores({ secrets: [B] }, "Under B");
    const stored = storage.getItem(KEY);
    for (const secrets of [[A, B], [B, A]]) {
      await boot({ secrets });
      expect(studio().palettes.map((p) => p.name)).toEqual(["Under B"]);
      expect(kept).toEqual([B]);
      expect(security().storageNotice).toBeNull();
      expect(storage.keys().filter((k) => k.startsWith(`${KEY}-unreadable-`))).toEqual([]);
      expect(storage.getItem(KEY)).toBe(stored);
    }
    // Saves go on under the key that opened it.
    studio().createPalette("Later");
    await m.persistence.flushPendingSave();
    await boot({ secrets: [B] });
    expect(studio().palettes.map((p) => p.name)).toEqual(["Later", "Under B"]);
  });

  it.each([
    ["the host read no key at all", { secrets: [], problems: ["The key file /k could not be read: Permission denied"] }],
    ["only a key made just now", { secrets: [A], fresh: true }],
    ["a key that does not open it, and one unreadable", { secrets: [A], problems: ["The keyring could not be read: locked"] }],
  ])("%s: the workspace stays as it is and nothing is saved", async (_name, host: Host) => {
    await runThatStores({ secrets: [B] }, "Under B");
    const stored = storage.getItem(KEY);
    await boot(host);
    const notice = security().storageNotice!;
    expect(notice).toMatchObject({ kind: "not-saving", reason: "key-unreadable" });
    expect(notice.message).toMatch(/^Your saved workspace could not be opened\./);
    for (const p of host.problems ?? []) expect(notice.message).toContain(p);
    if (!host.problems?.length) expect(notice.message).toContain("the keyring did not answer and there is no key file");
    studio().createPalette("Must not land");
    await m.persistence.flushPendingSave();
    expect(storage.getItem(KEY)).toBe(stored);
    expect(storage.keys().filter((k) => k.startsWith(`${KEY}-unreadable-`))).toEqual([]);
    expect(kept).toEqual([]);
  });

  it("with no stored workspace and no readable key it says what it could not read and saves nothing", async () => {
    await boot({ secrets: [], problems: ["The key file /k is a folder, not a file"] });
    expect(security().storageNotice?.message).toBe(
      "The key file /k is a folder, not a file. Pigmora leaves it as it is, and changes are not saved until it can be read.",
    );
    studio().createPalette("Nowhere");
    await m.persistence.flushPendingSave();
    expect(storage.getItem(KEY)).toBeNull();
  });

  it("opened with one key while another could not be read: it works and tells what and where", async () => {
    await runThatStores({ secrets: [B] }, "Under B");
    await boot({ secrets: [B], problems: ["The key file /k could not be read: Permission denied"] });
    expect(studio().palettes.map((p) => p.name)).toEqual(["Under B"]);
    expect(security().storageNotice).toMatchObject({ kind: "key-problem" });
    expect(security().storageNotice?.message).toContain("The key file /k could not be read: Permission denied.");
    expect(kept).toEqual([B]);
  });

  it("a change made while the host stores the key is saved once it has", async () => {
    let release: (() => void) | null = null;
    installHost({ secrets: [A], fresh: true });
    const bridge = (globalThis as { hostBridge?: { invoke: (c: string, a: unknown) => Promise<unknown> } }).hostBridge!;
    const slowKeep = bridge.invoke;
    (globalThis as { hostBridge?: unknown }).hostBridge = {
      ...bridge,
      invoke: (cmd: string, args: unknown) =>
        new Promise((resolve) => {
          release = () => resolve(slowKeep(cmd, args));
        }),
    };
    m = await freshModules();
    const booting = security().bootStudio();
    await vi.waitFor(() => expect(security().appState).toBe("unlocked"), { timeout: 30_000 });
    // The host has the request to keep the key and has not answered yet.
    await vi.waitFor(() => expect(release).not.toBeNull(), { timeout: 30_000 });
    studio().createPalette("Meanwhile");
    release!();
    await booting;
    await vi.waitFor(() => expect(storage.getItem(KEY)).not.toBeNull(), { timeout: 30_000 });
    await boot({ secrets: [A] });
    expect(studio().palettes.map((p) => p.name)).toEqual(["Meanwhile"]);
  });

  it("a new key the host cannot store is not used to save", async () => {
    await boot({ secrets: [A], fresh: true, keepFails: "neither the keyring nor the key file can hold the storage secret" });
    expect(security().storageNotice).toMatchObject({ kind: "not-saving", reason: "key-unstored" });
    studio().createPalette("Would be lost");
    await m.persistence.flushPendingSave();
    expect(storage.getItem(KEY)).toBeNull();
  });

  it("a genuinely unreadable workspace with every key readable is still set aside", async () => {
    await runThatStores({ secrets: [B] }, "Under B");
    await boot({ secrets: [A] });
    expect(security().storageNotice).toMatchObject({ kind: "set-aside", reason: "unreadable" });
    expect(kept).toEqual([A]);
  });
});

describe("set-aside copies", () => {
  it("a copy that a known key opens is offered back and restored; the current work is kept aside", async () => {
    await runThatStores({ secrets: [B] }, "Under B");
    // As an earlier start without B left it.
    const copyKey = `${KEY}-unreadable-1700000000000`;
    storage.setItem(copyKey, storage.getItem(KEY)!);
    storage.removeItem(KEY);
    await runThatStores({ secrets: [A, B] }, "Made since");
    await boot({ secrets: [A, B] });
    await vi.waitFor(() => expect(security().storageNotice?.kind).toBe("restorable"), { timeout: 30_000 });
    expect(security().storageNotice?.message).toBe("A workspace copy that was set aside earlier can be opened again.");
    expect(await m.security.restoreSetAsideCopy()).toBe(true);
    expect(studio().palettes.map((p) => p.name)).toEqual(["Under B"]);
    expect(storage.getItem(copyKey)).toBeNull();
    // What was there before is a copy of its own now, and opens with A.
    const aside = storage.keys().filter((k) => k.startsWith(`${KEY}-unreadable-`));
    expect(aside).toHaveLength(1);
    await boot({ secrets: [A, B] });
    expect(studio().palettes.map((p) => p.name)).toEqual(["Under B"]);
    await vi.waitFor(() => expect(security().storageNotice?.kind).toBe("restorable"), { timeout: 30_000 });
    expect(await m.security.restoreSetAsideCopy()).toBe(true);
    expect(studio().palettes.map((p) => p.name)).toEqual(["Made since"]);
  });

  it("copies no key opens, or that hold nothing, are not offered", async () => {
    await runThatStores({ secrets: [B] }, "Under B");
    storage.setItem(`${KEY}-unreadable-1`, storage.getItem(KEY)!);
    storage.setItem(`${KEY}-unreadable-2`, "not json");
    await boot({ secrets: [A] });
    await m.persistence.flushPendingSave();
    await new Promise((r) => setTimeout(r, 50));
    expect(security().storageNotice?.kind).not.toBe("restorable");
    expect(await m.security.restoreSetAsideCopy()).toBe(false);
  });
});

import { freshModules } from "./tools/freshModules";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";
import { BROWSER_SECRET_KEY } from "./secret";

let storage: MemoryStorage;
beforeEach(() => {
  storage = installMemoryStorage();
});
afterEach(() => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  vi.restoreAllMocks();
});

describe("getStorageSecret", () => {
  it("uses the host's secret and stores none of its own", async () => {
    const secret = "0123456789abcdef".repeat(4);
    const bridge = {};
    Object.defineProperty(bridge, "storageSecret", { value: secret, writable: false, configurable: false });
    (globalThis as { hostBridge?: unknown }).hostBridge = bridge;
    const { secret: s } = await freshModules();
    expect(s.getStorageSecret()).toBe(secret);
    expect(storage.getItem(BROWSER_SECRET_KEY)).toBeNull();
  });

  it("outside the host keeps one random secret across restarts and the data reset", async () => {
    let m = await freshModules();
    const first = m.secret.getStorageSecret();
    expect(first).toMatch(/^[0-9a-f]{64}$/);
    expect(m.secret.getStorageSecret()).toBe(first);
    m.persistence.clearEncryptedState();
    m = await freshModules();
    expect(m.secret.getStorageSecret()).toBe(first);
    installMemoryStorage();
    m = await freshModules();
    expect(m.secret.getStorageSecret()).not.toBe(first);
  });

  it("without storage still gives one secret for the page", async () => {
    storage.quota = 0;
    vi.spyOn(console, "error").mockImplementation(() => {});
    const m = await freshModules();
    const secret = m.secret.getStorageSecret();
    expect(secret).toMatch(/^[0-9a-f]{64}$/);
    expect(m.secret.getStorageSecret()).toBe(secret);
  });
});

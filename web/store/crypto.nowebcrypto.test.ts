// A web view without Web Crypto: nothing is encrypted, the studio still runs.
import { installMemoryStorage } from "./tools/memoryStorage";

beforeEach(() => {
  vi.resetModules();
  installMemoryStorage();
  vi.stubGlobal("crypto", undefined);
});
afterEach(() => vi.unstubAllGlobals());

describe("without Web Crypto", () => {
  it("unlockWithSecret warns and opens no session; envelopes are the unencrypted form", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const crypto = await import("./crypto");
    await crypto.unlockWithSecret("secret");
    expect(warn.mock.calls[0]![0]).toMatch(
      /^\[Quorvel Security\] Web Crypto API unavailable\. Falling back to obfuscated storage\. \S/,
    );
    expect(crypto.isSessionUnlocked()).toBe(false);
    const envelope = await crypto.encryptString("hello", "m");
    expect(envelope).toMatchObject({ iterations: 0, iv: "", salt: "" });
    // Read back as plain text whatever iterations says.
    expect(await crypto.decryptString({ ...envelope, iterations: 210000 })).toBe("hello");
    warn.mockRestore();
  });

  it("the studio boots, saves the unencrypted form and loads it again", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { useSecurity } = await import("./security");
    const { useStudio } = await import("./studio");
    const { flushPendingSave, WORKSPACE_KEY } = await import("./persistence");
    await useSecurity.getState().bootStudio();
    expect(useSecurity.getState()).toMatchObject({ appState: "unlocked", sessionUnlocked: true });
    useStudio.getState().createPalette("kept");
    await vi.advanceTimersByTimeAsync(400);
    await flushPendingSave();
    const envelope = JSON.parse(localStorage.getItem(WORKSPACE_KEY)!);
    expect(envelope.iterations).toBe(0);

    vi.resetModules();
    const again = await import("./security");
    const studio = await import("./studio");
    await again.useSecurity.getState().bootStudio();
    expect(studio.useStudio.getState().palettes.map((p) => p.name)).toEqual(["kept"]);
    vi.useRealTimers();
  });
});

import { BUILD_MARKER } from "./brand";
import { encryptString, lockSession, unlockWithSecret } from "./crypto";
import { LOCAL_STORAGE_CHARS, storedEnvelopeLength, workspaceFit } from "./storageBudget";
import { WORKSPACE_KEY } from "./secret";
import { initialStudioState, takeSnapshot } from "./studio";
import { installMemoryStorage, type MemoryStorage } from "./tools/memoryStorage";

let storage: MemoryStorage;
beforeEach(() => {
  storage = installMemoryStorage();
});
afterEach(() => lockSession());

describe("storedEnvelopeLength", () => {
  it.each([
    ["an empty text", ""],
    ["ASCII", '{"palettes":[]}'],
    ["text beyond ASCII, a pair and a lone half", "Hände — 🎨 \ud800 x".repeat(37)],
    ["a long text", "x".repeat(100_001)],
  ])("is the length of the envelope that seals %s", async (_case, text) => {
    await unlockWithSecret("5".repeat(64));
    const envelope = await encryptString(text, BUILD_MARKER);
    expect(storedEnvelopeLength(text)).toBe(JSON.stringify(envelope).length);
  });
});

describe("workspaceFit", () => {
  const snapshot = (colors: number) => ({
    ...takeSnapshot(initialStudioState()),
    palettes: [
      {
        id: "pal_1",
        name: "Big",
        type: "custom" as const,
        colors: Array.from({ length: colors }, (_, i) => ({ id: `tok_${i}`, hex: "#112233", locked: false, createdAt: 0 })),
        createdAt: 0,
        updatedAt: 0,
        projectId: null,
        favorite: false,
      },
    ],
  });

  it("counts the other items, not the workspace's own old item, against the capacity", () => {
    const small = workspaceFit(snapshot(10));
    expect(small.fits).toBe(true);
    expect(small.capacity).toBe(LOCAL_STORAGE_CHARS);

    storage.setItem(WORKSPACE_KEY, "x".repeat(4_000_000));
    expect(workspaceFit(snapshot(10)).needed).toBe(small.needed);
    storage.setItem("quorvel-audit-log-v1", "y".repeat(1000));
    expect(workspaceFit(snapshot(10)).needed).toBe(small.needed + "quorvel-audit-log-v1".length + 1000);
  });

  it("refuses a workspace above the capacity, with room left for what grows beside it", () => {
    // About 75 characters per color once sealed.
    expect(workspaceFit(snapshot(50_000)).fits).toBe(true);
    const big = workspaceFit(snapshot(80_000));
    expect(big.fits).toBe(false);
    expect(big.needed).toBeGreaterThan(LOCAL_STORAGE_CHARS);
  });
});

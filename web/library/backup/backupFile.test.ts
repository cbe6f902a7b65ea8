// Backups with the real Web Crypto of Node; only the file dialogs are stubbed.
// Tests that derive several keys get room for 210,000 PBKDF2 rounds each on a busy machine.
import {
  BUILD_MARKER,
  encryptString,
  lockSession,
  takeSnapshot,
  unlockWithSecret,
  useStudio,
} from "@/store";
import { decryptWithKey, deriveEnvelopeKey, sessionSalt } from "@/store/crypto";
import type { StudioSnapshot } from "@/store/types";
import { saveTextFile } from "@/palettes/fileSaver";
import { openTextFile } from "./openFile";
import {
  BACKUP_FILTERS,
  DAMAGED_PAYLOAD as DAMAGED,
  NOT_THIS_INSTALLATION,
  backupFileName,
  createBackup,
  restoreBackup,
} from "./backupFile";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveTextFile: vi.fn(),
}));
vi.mock("./openFile", () => ({ openTextFile: vi.fn() }));

const save = vi.mocked(saveTextFile);
const open = vi.mocked(openTextFile);

const SECRET = "7".repeat(64);
let salt: string;

beforeAll(async () => {
  // The installation's storage secret, as the desktop host hands it to the page.
  (globalThis as { hostBridge?: unknown }).hostBridge = { storageSecret: SECRET };
  await unlockWithSecret(SECRET);
  salt = sessionSalt()!;
});

afterAll(() => {
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
});

// Tests that lock or switch keys put this studio's session back.
async function ownSession(): Promise<void> {
  await unlockWithSecret(SECRET, salt);
}

function workspace(): StudioSnapshot {
  useStudio.setState(useStudio.getInitialState(), true);
  const s = useStudio.getState();
  const projectId = s.createProject("Client A", "Acme");
  s.createPalette("Ocean Breeze", "triadic", 4, projectId);
  s.importPaletteData({ name: "Grüße 🎨", colors: [{ hex: "#ABCDEF", name: "Sky" }] });
  s.createGradient();
  s.createBrandKit("Acme Kit");
  s.updateSettings({ accentColor: "#ff0000" });
  s.setActiveProject(projectId);
  return takeSnapshot(useStudio.getState());
}

/** Writes a backup of the snapshot and answers the file's text. */
async function backupText(snapshot: StudioSnapshot): Promise<string> {
  save.mockResolvedValueOnce("/home/me/Pigmora-Backups/b.quorvel-backup");
  await createBackup(snapshot);
  return save.mock.lastCall![0].content;
}

beforeEach(() => {
  save.mockReset();
  open.mockReset();
});

describe("createBackup", () => {
  it("writes the marked file around an envelope sealed with the session key", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: Date.UTC(2026, 6, 3, 10, 15, 30, 123) });
    try {
      const snapshot = workspace();
      save.mockResolvedValueOnce("/home/me/Pigmora-Backups/quorvel-backup-2026-07-03.quorvel-backup");
      expect(await createBackup(snapshot)).toBe(
        "/home/me/Pigmora-Backups/quorvel-backup-2026-07-03.quorvel-backup",
      );
      const options = save.mock.lastCall![0];
      expect(options).toMatchObject({
        filename: "quorvel-backup-2026-07-03.quorvel-backup",
        mime: "application/octet-stream",
        filters: BACKUP_FILTERS,
      });

      const file = JSON.parse(options.content);
      expect(options.content).toBe(JSON.stringify(file, null, 2));
      expect(Object.keys(file)).toEqual(["magic", "version", "createdAt", "brand", "payload"]);
      expect(file).toMatchObject({
        magic: "QUORVEL-BACKUP",
        version: 1,
        createdAt: Date.UTC(2026, 6, 3, 10, 15, 30, 123),
        brand: BUILD_MARKER,
      });
      expect(Object.keys(file.payload)).toEqual([
        "v", "kdf", "iterations", "salt", "iv", "ciphertext", "brandHash", "createdAt",
      ]);
      expect(file.payload).toMatchObject({ v: 1, iterations: 210000, salt, brandHash: BUILD_MARKER });
      // Nothing of the workspace stands in clear.
      expect(options.content).not.toContain("Ocean Breeze");
    } finally {
      vi.useRealTimers();
    }
  });

  it("restores to exactly the snapshot it was made of", async () => {
    const snapshot = workspace();
    open.mockResolvedValueOnce(await backupText(snapshot));
    const restored = await restoreBackup();
    expect(open).toHaveBeenCalledWith({ filters: BACKUP_FILTERS });
    expect(restored!.data).toEqual(snapshot);
    expect(restored!.metadata).toMatchObject({
      paletteCount: 2,
      gradientCount: 1,
      brandKitCount: 1,
      projectCount: 1,
    });
  });

  it("answers null when the save dialog is cancelled", async () => {
    save.mockResolvedValueOnce(null);
    expect(await createBackup(workspace())).toBeNull();
  });

  it("refuses a locked studio before anything is written", async () => {
    lockSession();
    try {
      await expect(createBackup(workspace())).rejects.toThrow(
        "Session is locked — cannot create encrypted backup",
      );
      expect(save).not.toHaveBeenCalled();
    } finally {
      await ownSession();
    }
  });

  it.each([
    // Just after local midnight in UTC+2 it is still the day before in UTC.
    [Date.UTC(2026, 6, 3, 22, 30), "quorvel-backup-2026-07-03.quorvel-backup"],
    [Date.UTC(2026, 0, 1, 0, 0), "quorvel-backup-2026-01-01.quorvel-backup"],
  ])("names the file by the UTC date of %i", (at, name) => {
    expect(backupFileName(at)).toBe(name);
  });
});

describe("restoreBackup", () => {
  let valid: Record<string, unknown>;

  beforeAll(async () => {
    valid = JSON.parse(await backupText(workspace()));
  });

  const withFile = (patch: Record<string, unknown>): string => JSON.stringify({ ...valid, ...patch });

  it("refuses a locked studio before any dialog opens", async () => {
    lockSession();
    try {
      await expect(restoreBackup()).rejects.toThrow(
        "Session is locked — unlock the studio before restoring a backup",
      );
      expect(open).not.toHaveBeenCalled();
    } finally {
      await ownSession();
    }
  });

  it("answers null when the user chose no file", async () => {
    open.mockResolvedValueOnce(null);
    expect(await restoreBackup()).toBeNull();
  });

  it.each<[string, () => string | Promise<string>, string]>([
    ["text that is not JSON", () => "QUORVEL-BACKUP", "Invalid backup file — not a valid JSON document"],
    ["a JSON list", () => "[]", "Invalid backup file — wrong magic marker"],
    ["JSON null", () => "null", "Invalid backup file — wrong magic marker"],
    ["another marker", () => withFile({ magic: "OTHER" }), "Invalid backup file — wrong magic marker"],
    ["the version as text", () => withFile({ version: "1" }), "Unsupported backup version 1 (expected 1)"],
    ["version 2", () => withFile({ version: 2 }), "Unsupported backup version 2 (expected 1)"],
    ["no version", () => withFile({ version: undefined }), "Unsupported backup version undefined (expected 1)"],
    [
      "another build",
      () => withFile({ brand: "0".repeat(64) }),
      "Backup is from a different brand build — cannot restore",
    ],
    ["no creation time", () => withFile({ createdAt: "yesterday" }), "Invalid backup file — no valid creation time"],
    ["no payload", () => withFile({ payload: undefined }), "Invalid envelope version"],
    ["a payload of version 2", () => withFile({ payload: { ...(valid.payload as object), v: 2 } }), "Invalid envelope version"],
    [
      "a payload in clear",
      async () =>
        withFile({
          payload: { ...(await encryptString("{}", BUILD_MARKER)), iterations: 0, iv: "", ciphertext: btoa("{}") },
        }),
      "Backup is not encrypted — cannot restore",
    ],
    [
      "an altered ciphertext",
      () => {
        const payload = valid.payload as { ciphertext: string };
        const flipped = (payload.ciphertext[5] === "A" ? "B" : "A") + payload.ciphertext.slice(6);
        return withFile({ payload: { ...payload, ciphertext: payload.ciphertext.slice(0, 5) + flipped } });
      },
      "Invalid backup file — its encrypted data is damaged",
    ],
    ["a salt that is no Base64", () => withFile({ payload: { ...(valid.payload as object), salt: "*" } }), DAMAGED],
    ["a short salt", () => withFile({ payload: { ...(valid.payload as object), salt: "AAAA" } }), DAMAGED],
    ["a short iv", () => withFile({ payload: { ...(valid.payload as object), iv: "AAAA" } }), DAMAGED],
    ["a cut ciphertext", () => withFile({ payload: { ...(valid.payload as object), ciphertext: "AAAA" } }), DAMAGED],
    ["other iterations", () => withFile({ payload: { ...(valid.payload as object), iterations: 1000 } }), DAMAGED],
    ["another kdf", () => withFile({ payload: { ...(valid.payload as object), kdf: "scrypt" } }), DAMAGED],
  ])("refuses %s", async (_case, text, message) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    open.mockResolvedValueOnce(await text());
    await expect(restoreBackup()).rejects.toThrow(message);
    log.mockRestore();
  });

  it("refuses another build's file before looking at its payload", async () => {
    open.mockResolvedValueOnce(withFile({ brand: "a".repeat(64), payload: undefined }));
    await expect(restoreBackup()).rejects.toThrow("Backup is from a different brand build — cannot restore");
  });

  it("opens a backup made under an earlier salt with the key of the backup's own salt", async () => {
    // As after a data reset: the session now runs under a new salt.
    const snapshot = workspace();
    const text = await backupText(snapshot);
    await unlockWithSecret(SECRET);
    try {
      expect(sessionSalt()).not.toBe(salt);
      open.mockResolvedValueOnce(text);
      expect((await restoreBackup())!.data).toEqual(snapshot);
    } finally {
      await ownSession();
    }
  }, 30_000);

  it.each([
    ["its own salt", () => undefined, NOT_THIS_INSTALLATION],
    // Sealed by another secret under this installation's salt: it cannot be theirs.
    ["this installation's salt", () => salt, DAMAGED],
  ])("refuses a backup sealed by another secret under %s, telling it apart", async (_case, useSalt, message) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      await unlockWithSecret("e".repeat(64), useSalt());
      const foreign = JSON.parse(await backupText(workspace()));
      await ownSession();
      open.mockResolvedValueOnce(JSON.stringify(foreign));
      await expect(restoreBackup()).rejects.toThrow(message);
      expect(log).toHaveBeenCalledWith("[Quorvel Backup] Decryption failed:", expect.anything());
    } finally {
      log.mockRestore();
      await ownSession();
    }
  }, 30_000);

  it("derives a backup's key from its own salt and a secret alone", async () => {
    const other = "d".repeat(64);
    await unlockWithSecret(other);
    const snapshot = workspace();
    const { payload } = JSON.parse(await backupText(snapshot));
    await ownSession();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      // The restore knows only this installation's secret, so it refuses...
      open.mockResolvedValueOnce(JSON.stringify({ ...valid, payload }));
      await expect(restoreBackup()).rejects.toThrow(NOT_THIS_INSTALLATION);
      // ...while the secret that sealed it opens it through the same derivation.
      const key = await deriveEnvelopeKey(other, payload.salt);
      expect(JSON.parse(await decryptWithKey(payload, key))).toEqual(snapshot);
      const wrong = await deriveEnvelopeKey(SECRET, payload.salt);
      await expect(decryptWithKey(payload, wrong)).rejects.toThrow();
    } finally {
      log.mockRestore();
    }
  }, 30_000);

  it("asks the designer to unlock and try again when the studio locks while the dialog is open", async () => {
    open.mockImplementationOnce(async () => {
      lockSession();
      return JSON.stringify(valid);
    });
    try {
      await expect(restoreBackup()).rejects.toThrow("The studio locked while the backup was opening — unlock it and try again");
    } finally {
      await ownSession();
    }
  });

  it("counts 0 for a list the snapshot lacks, and takes the file's time, not the envelope's", async () => {
    const { gradients: _gone, ...rest } = workspace();
    const text = await backupText(rest as StudioSnapshot);
    const file = JSON.parse(text);
    open.mockResolvedValueOnce(JSON.stringify({ ...file, createdAt: 1_000 }));
    const restored = await restoreBackup();
    expect(restored!.data.gradients).toBeUndefined();
    expect(restored!.metadata).toEqual({
      createdAt: 1_000,
      paletteCount: 2,
      gradientCount: 0,
      brandKitCount: 1,
      projectCount: 1,
    });
  });

  it("refuses a sealed workspace whose records are damaged", async () => {
    const text = await backupText({ ...workspace(), palettes: [{ id: "pal_x", name: 3 }] } as never);
    open.mockResolvedValueOnce(text);
    await expect(restoreBackup()).rejects.toThrow(
      "Invalid backup file — the palettes list has an entry 1 with an unreadable name",
    );
  });
});

// @vitest-environment jsdom
// The panel's actions end to end in the browser mode: picker, real Web Crypto,
// the real store and audit log; only the save is stubbed.
import type { MockInstance } from "vitest";
import { getAuditLog, lockSession, takeSnapshot, unlockWithSecret, useStudio } from "@/store";
import { sessionSalt } from "@/store/crypto";
import type { AuditEntry } from "@/store/types";
import { saveTextFile } from "@/palettes/fileSaver";
import { paletteToJson } from "@/palettes/exportFormats";
import { makePalette } from "@/palettes/testing";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { BROWSER_SECRET_KEY } from "@/store/secret";
import { backupWorkspace, importPaletteFromFile, restoreWorkspace } from "./backupActions";
import { DAMAGED_PAYLOAD, NOT_THIS_INSTALLATION } from "./backupFile";
import { stubFilePicker, type PickerAnswer, type PickerStub } from "./testing";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveTextFile: vi.fn(),
}));

const save = vi.mocked(saveTextFile);
const studio = () => useStudio.getState();
const SECRET = "5".repeat(64);
let salt: string;
let picker: PickerStub | null = null;
let success: MockInstance<(text: string) => void>;
let failure: MockInstance<(text: string) => void>;

const pick = (...answers: PickerAnswer[]) => (picker = stubFilePicker(...answers));

beforeAll(async () => {
  await unlockWithSecret(SECRET);
  salt = sessionSalt()!;
});

beforeEach(async () => {
  await resetStudio();
  // This installation's storage secret, as a plain browser keeps it.
  localStorage.setItem(BROWSER_SECRET_KEY, SECRET);
  await unlockWithSecret(SECRET, salt);
  success = vi.spyOn(notify, "success").mockImplementation(() => {});
  failure = vi.spyOn(notify, "error").mockImplementation(() => {});
});

afterEach(() => {
  picker?.restore();
  picker = null;
  vi.restoreAllMocks();
  save.mockReset();
});

const toasts = () => ({
  success: success.mock.calls.map(([text]) => text),
  error: failure.mock.calls.map(([text]) => text),
});

// Audit entries are written in the background.
async function auditEntries(count: number): Promise<Pick<AuditEntry, "type" | "detail">[]> {
  await vi.waitFor(() => expect(getAuditLog().length).toBeGreaterThanOrEqual(count));
  return getAuditLog().map(({ type, detail }) => ({ type, detail }));
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

describe("importPaletteFromFile", () => {
  it("refuses a palette that local storage could not keep, before changing anything", async () => {
    studio().createGradient("Kept");
    const before = takeSnapshot(studio());
    // Other items take most of local storage; what is left cannot hold 15,000 colors.
    localStorage.setItem("other-item", "x".repeat(4_000_000));
    const colors = Array.from({ length: 15_000 }, (_, i) => ({ hex: `#${(i * 97).toString(16).padStart(6, "0").slice(-6)}` }));
    pick(JSON.stringify({ name: "Huge", colors }));
    try {
      await importPaletteFromFile();
    } finally {
      localStorage.removeItem("other-item");
    }
    expect(takeSnapshot(studio())).toEqual(before);
    expect(toasts().success).toEqual([]);
    expect(toasts().error).toEqual([
      expect.stringMatching(
        /^Import failed: This palette is too large to keep — the workspace would need about \d+\.\d MB of the 5\.0 MB the studio can store$/,
      ),
    ]);
    await settle();
    expect(getAuditLog()).toEqual([]);
  });

  it("brings an exported palette back with its name, type and colors, and records it", async () => {
    const file = paletteToJson(makePalette("Ocean Breeze", [["#0077BE", "Deep"], "#00a8e8"], "triadic"));
    const { opened } = pick(file);
    await importPaletteFromFile();

    expect(opened[0]!.accept).toBe(".json");
    const [palette] = studio().palettes;
    expect(palette).toMatchObject({ name: "Ocean Breeze", type: "triadic", projectId: null, favorite: false });
    expect(palette!.colors.map(({ hex, name }) => ({ hex, name }))).toEqual([
      { hex: "#0077be", name: "Deep" },
      { hex: "#00a8e8", name: "Color" },
    ]);
    expect(studio().history[0]).toMatchObject({ kind: "palette", value: palette!.id, meta: { source: "import" } });
    expect(toasts()).toEqual({ success: ["Imported palette: Ocean Breeze"], error: [] });
    expect(await auditEntries(1)).toEqual([{ type: "palette.create", detail: `Imported: ${palette!.id}` }]);
  });

  it("makes an empty palette of a file with an empty list, named by the store", async () => {
    pick('{"colors":[{"hex":"#ABCDEF"}]}', '{"colors":[]}');
    await importPaletteFromFile();
    await importPaletteFromFile();
    const [empty, one] = studio().palettes;
    expect(empty!.colors).toEqual([]);
    expect(empty!.name).toMatch(/^Imported /);
    expect(one!.colors[0]).toMatchObject({ hex: "#abcdef" });
    expect(one!.colors[0]).not.toHaveProperty("name");
    expect(toasts().success).toEqual(["Imported palette: Untitled", "Imported palette: Untitled"]);
  });

  it.each<[string, PickerAnswer, string[]]>([
    ["a cancelled picker", null, []],
    ["JSON null", "null", []],
    ["JSON false", "false", []],
    ["JSON 0", "0", []],
    ['an empty JSON text ""', '""', []],
    ["a JSON list", '[{"hex":"#fff"}]', ["Invalid palette JSON — expected { colors: [...] }"]],
    ["an object without colors", '{"name":"x"}', ["Invalid palette JSON — expected { colors: [...] }"]],
    ["text that is not JSON", "#ff0000", ["Import failed: File is not valid JSON"]],
    ["a color without hex", '{"colors":[{"hex":"#fff"},{"name":"x"}]}', ["Import failed: Color 2 has no hex text"]],
  ])("after %s shows only %j and creates nothing", async (_case, answer, errors) => {
    pick(answer);
    await importPaletteFromFile();
    expect(toasts()).toEqual({ success: [], error: errors });
    expect(studio().palettes).toEqual([]);
    expect(studio().history).toEqual([]);
    await settle();
    expect(getAuditLog()).toEqual([]);
  });
});

describe("backupWorkspace and restoreWorkspace", () => {
  function fill(): void {
    studio().createPalette("Sea");
    studio().createPalette("Sky Blue");
    studio().createBrandKit("Acme");
    studio().createProject("Client");
    studio().setTheme("light");
  }

  /** Backs the workspace up and answers the file's text. */
  async function backup(): Promise<string> {
    save.mockResolvedValueOnce("/home/me/Pigmora-Backups/b.quorvel-backup");
    await backupWorkspace();
    return save.mock.lastCall![0].content;
  }

  it("saves a backup, then brings the workspace back after the user agrees", async () => {
    fill();
    const before = takeSnapshot(studio());
    const text = await backup();
    const createdAt = JSON.parse(text).createdAt as number;
    expect(toasts().success).toEqual(["Backup saved to /home/me/Pigmora-Backups/b.quorvel-backup"]);

    studio().deletePalette(before.palettes[0]!.id);
    studio().createGradient("Made later");
    studio().setActiveModule("export");
    const ask = vi.spyOn(window, "confirm").mockReturnValue(true);
    const { opened } = pick(text);
    await restoreWorkspace();

    expect(opened[0]!.accept).toBe(".quorvel-backup");
    expect(ask).toHaveBeenCalledWith(
      [
        `Restore backup from ${new Date(createdAt).toLocaleString()}?`,
        "This will REPLACE all current data.",
        "",
        "Palettes: 2",
        "Gradients: 0",
        "Brand Kits: 1",
        "Projects: 1",
      ].join("\n"),
    );
    expect(takeSnapshot(studio())).toEqual(before);
    expect(studio().activeModule).toBe("export");
    expect(toasts()).toEqual({
      success: ["Backup saved to /home/me/Pigmora-Backups/b.quorvel-backup", "Backup restored successfully"],
      error: [],
    });
    expect(await auditEntries(2)).toEqual([
      { type: "storage.import", detail: `Restored backup from ${new Date(createdAt).toISOString()}` },
      { type: "storage.export", detail: "Backup: /home/me/Pigmora-Backups/b.quorvel-backup" },
    ]);
  });

  it("refuses, before asking, a backup that local storage could not keep beside the other items", async () => {
    const hexes = Array.from({ length: 20_000 }, (_, i) => ({ hex: `#${(i * 97).toString(16).padStart(6, "0").slice(-6)}` }));
    studio().importPaletteData({ name: "Big", type: "custom", colors: hexes });
    const text = await backup();
    studio().deletePalette(studio().palettes[0]!.id);
    const now = takeSnapshot(studio());
    const ask = vi.spyOn(window, "confirm").mockReturnValue(true);
    localStorage.setItem("other-item", "x".repeat(3_200_000));
    pick(text);
    try {
      await restoreWorkspace();
    } finally {
      localStorage.removeItem("other-item");
    }
    expect(ask).not.toHaveBeenCalled();
    expect(takeSnapshot(studio())).toEqual(now);
    expect(toasts().error).toEqual([
      expect.stringMatching(/^Restore failed: This backup is too large to keep — the workspace would need about \d+\.\d MB/),
    ]);
  });

  it("changes nothing when the user declines", async () => {
    fill();
    const text = await backup();
    await auditEntries(1);
    studio().createGradient("Kept");
    const now = takeSnapshot(studio());
    const log = getAuditLog();
    vi.spyOn(window, "confirm").mockReturnValue(false);
    pick(text);
    await restoreWorkspace();
    await settle();
    expect(takeSnapshot(studio())).toEqual(now);
    expect(getAuditLog()).toEqual(log);
    expect(toasts().success).toHaveLength(1);
  });

  it("shows nothing and records nothing when the save dialog is cancelled", async () => {
    save.mockResolvedValueOnce(null);
    await backupWorkspace();
    await settle();
    expect(toasts()).toEqual({ success: [], error: [] });
    expect(getAuditLog()).toEqual([]);
  });

  it("names the downloaded file in the browser fallback", async () => {
    save.mockImplementationOnce(async ({ filename }) => filename);
    await backupWorkspace();
    expect(toasts().success[0]).toMatch(/^Backup saved to quorvel-backup-\d{4}-\d{2}-\d{2}\.quorvel-backup$/);
  });

  it("refuses both in a locked studio, before any file is written or picked", async () => {
    lockSession();
    const { opened } = pick("never read");
    await backupWorkspace();
    await restoreWorkspace();
    expect(save).not.toHaveBeenCalled();
    expect(opened).toHaveLength(0);
    expect(toasts().error).toEqual([
      "Backup failed: Session is locked — cannot create encrypted backup",
      "Restore failed: Session is locked — unlock the studio before restoring a backup",
    ]);
  });

  it.each<[string, (text: string) => string | Promise<string>, string]>([
    ["a file with another marker", (t) => t.replace("QUORVEL-BACKUP", "OTHER"), "Restore failed: Invalid backup file — wrong magic marker"],
    [
      "a backup of another installation",
      async () => {
        // Another secret and a salt of its own.
        await unlockWithSecret("e".repeat(64));
        const foreign = await backup();
        await unlockWithSecret(SECRET, salt);
        return foreign;
      },
      `Restore failed: ${NOT_THIS_INSTALLATION}`,
    ],
    [
      "a backup whose sealed data was altered",
      (t) => {
        const file = JSON.parse(t);
        const sealed = atob(file.payload.ciphertext);
        const flipped = String.fromCharCode(sealed.charCodeAt(0) ^ 1) + sealed.slice(1);
        return JSON.stringify({ ...file, payload: { ...file.payload, ciphertext: btoa(flipped) } });
      },
      `Restore failed: ${DAMAGED_PAYLOAD}`,
    ],
  ])("leaves the workspace untouched after %s", async (_case, damage, message) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    fill();
    const text = await damage(await backup());
    studio().createGradient("Kept");
    const now = takeSnapshot(studio());
    const ask = vi.spyOn(window, "confirm").mockReturnValue(true);
    pick(text);
    await restoreWorkspace();
    expect(ask).not.toHaveBeenCalled();
    expect(takeSnapshot(studio())).toEqual(now);
    expect(toasts().error).toEqual([message]);
  }, 30_000);

  it("ends without a word when the user picks no backup", async () => {
    pick(null);
    await restoreWorkspace();
    expect(toasts()).toEqual({ success: [], error: [] });
  });
});

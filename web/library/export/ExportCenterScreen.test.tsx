// @vitest-environment jsdom
import type { MockInstance } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useStudio } from "@/store";
import type { Gradient } from "@/store/types";
import * as saver from "@/palettes/fileSaver";
import { makeBrandKit, makePalette } from "@/palettes/testing";
import * as panel from "@/library/backup";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { ExportCenterScreen } from "./ExportCenterScreen";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveJsonExport: vi.fn(),
  saveTextExport: vi.fn(),
  saveSvgExport: vi.fn(),
  savePngCard: vi.fn(),
}));
vi.mock("@/library/backup", () => ({
  importPaletteFromFile: vi.fn(),
  backupWorkspace: vi.fn(),
  restoreWorkspace: vi.fn(),
}));

const savers = vi.mocked(saver);
const actions = vi.mocked(panel);
let success: MockInstance<(text: string) => void>;
let failure: MockInstance<(text: string) => void>;

beforeEach(async () => {
  await resetStudio();
  success = vi.spyOn(notify, "success").mockImplementation(() => {});
  failure = vi.spyOn(notify, "error").mockImplementation(() => {});
  savers.saveJsonExport.mockResolvedValue(null);
  savers.saveTextExport.mockResolvedValue(null);
  savers.saveSvgExport.mockResolvedValue(null);
  savers.savePngCard.mockResolvedValue(null);
});

afterEach(() => {
  vi.useRealTimers();
  vi.resetAllMocks();
});

const palette = (name: string, id: string) => ({ ...makePalette(name, ["#112233", "#445566"]), id });
const gradient: Gradient = {
  id: "grad_1",
  name: "Sunset Glow",
  type: "radial",
  angle: 0,
  stops: [
    { id: "a", hex: "#000000", position: 0 },
    { id: "b", hex: "#ffffff", position: 100 },
  ],
  createdAt: 0,
};

function show(lists: Partial<Pick<ReturnType<typeof useStudio.getState>, "palettes" | "gradients" | "brandKits">>) {
  useStudio.setState(lists);
  return render(<ExportCenterScreen />);
}

const byId = (id: string) => screen.getByTestId(id);
const button = (id: string) => byId(id) as HTMLButtonElement;
const preview = () => byId("export-preview").textContent;
const shownFormats = () =>
  screen.queryAllByTestId(/^export-format-/).map((b) => b.dataset.testid!.replace("export-format-", ""));
const pressed = (id: string) => byId(id).getAttribute("aria-pressed") === "true";
const toasts = () => ({
  success: success.mock.calls.map(([t]) => t),
  error: failure.mock.calls.map(([t]) => t),
});

async function click(id: string) {
  await act(async () => {
    fireEvent.click(byId(id));
  });
}

/** Opens the item select by keyboard (jsdom has no layout for pointer opening) and picks one. */
function chooseItem(name: string) {
  fireEvent.keyDown(byId("export-item"), { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name }));
}

describe("the screen", () => {
  it("with nothing to export offers the empty card and the import and restore panel", async () => {
    show({});
    expect(byId("export-empty").textContent).toContain("Nothing to export yet");
    expect(byId("export-empty").textContent).toContain("Create palettes, gradients, or brand kits first.");
    expect(screen.queryByTestId("export-card")).toBeNull();
    expect(screen.queryByTestId("bulk-export-card")).toBeNull();
    for (const id of ["import-palette", "create-backup", "restore-backup"]) expect(button(id).disabled).toBe(false);

    // A restore fills the studio: the whole screen shows, the panel free again.
    actions.restoreWorkspace.mockImplementation(async () => {
      useStudio.setState({ palettes: [palette("Restored", "pal_r")] });
    });
    await click("restore-backup");
    expect(actions.restoreWorkspace).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("export-empty")).toBeNull();
    expect(byId("export-item").textContent).toBe("Restored");
    expect(button("restore-backup").disabled).toBe(false);
  });

  it.each<[string, string[], string | null]>([
    ["only colors", ["#112233"], null],
    ["one value that is no color", ["#112233", "banana"], "1 value is not a color: banana. Cards draw it blank; JSON, CSS and tokens leave it out."],
    [
      "two",
      ["banana", "#ff0000; }", "#445566"],
      "2 values are not colors: banana, #ff0000; }. Cards draw them blank; JSON, CSS and tokens leave them out.",
    ],
  ])("says which stored values of the chosen palette are no colors: %s", (_case, hexes, note) => {
    show({ palettes: [{ ...makePalette("Odd", hexes), id: "pal_odd" }] });
    expect(screen.queryByTestId("export-invalid-colors")?.textContent ?? null).toBe(note);
  });

  it("opens on the first palette as JSON, with a live preview", () => {
    show({ palettes: [palette("Sea", "pal_1"), palette("Sky Blue", "pal_2")] });
    expect(pressed("export-source-palette")).toBe(true);
    expect(byId("export-item").textContent).toBe("Sea");
    expect(shownFormats()).toEqual(["json", "css", "tailwind", "figma", "svg", "png"]);
    expect(pressed("export-format-json")).toBe(true);
    expect(JSON.parse(preview()!)).toMatchObject({ name: "Sea" });
    expect(byId("export-preview-format").textContent).toBe("json");
    expect(byId("export-run").textContent).toBe("Export JSON");

    chooseItem("Sky Blue");
    fireEvent.click(byId("export-format-css"));
    expect(preview()).toContain("--color-1: #112233;");
    expect(byId("export-run").textContent).toBe("Export CSS");
  });

  it("with only gradients starts on the empty palette source until the gradient source is chosen", async () => {
    show({ gradients: [gradient] });
    expect(button("export-source-palette").disabled).toBe(true);
    expect(button("export-source-brandkit").disabled).toBe(true);
    expect(preview()).toBe("// Select an item to preview export");
    expect(button("export-run").disabled).toBe(true);

    await click("export-source-gradient");
    expect(shownFormats()).toEqual(["json"]);
    expect(preview()).toBe(":root {\n  --gradient: radial-gradient(circle, #000000 0%, #ffffff 100%);\n}");
    savers.saveJsonExport.mockResolvedValueOnce("/home/me/Documents/Pigmora/sunset-glow.json");
    await click("export-run");
    expect(savers.saveJsonExport).toHaveBeenCalledWith("sunset-glow.json", expect.stringContaining('"css": "radial-gradient'));
    expect(toasts().success).toEqual(["Saved to /home/me/Documents/Pigmora/sunset-glow.json"]);
  });

  it("keeps the chosen format across sources, showing JSON where a source lacks it", async () => {
    show({ palettes: [palette("Sea", "pal_1")], gradients: [gradient], brandKits: [makeBrandKit()] });
    fireEvent.click(byId("export-format-css"));
    await click("export-source-brandkit");
    expect(shownFormats()).toEqual(["json", "css", "markdown"]);
    expect(pressed("export-format-css")).toBe(true);
    await click("export-source-gradient");
    expect(pressed("export-format-json")).toBe(true);
    expect(byId("export-run").textContent).toBe("Export JSON");
    await click("export-source-palette");
    expect(pressed("export-format-css")).toBe(true);
  });

  it("says nothing for a cancelled dialog and reports a failed export", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    show({ palettes: [palette("Sea", "pal_1")] });
    fireEvent.click(byId("export-format-png"));
    expect(preview()).toBe("// Select an item to preview export");
    await click("export-run");
    expect(savers.savePngCard).toHaveBeenCalledWith(expect.stringContaining("<svg"), "sea.png", 2);
    savers.savePngCard.mockRejectedValueOnce(new Error("Failed to render PNG"));
    await click("export-run");
    // The cancelled dialog wrote nothing, so it says nothing.
    expect(toasts()).toEqual({ success: [], error: ["Export failed"] });
  });

  it("acts on the first record once a restore has removed the chosen one", async () => {
    show({ palettes: [palette("Sea", "pal_1"), palette("Sky", "pal_2")] });
    chooseItem("Sky");
    act(() => useStudio.getState().replaceAllState({ palettes: [palette("Moss", "pal_9")] }));
    expect(byId("export-item").textContent).toBe("Moss");
    expect(JSON.parse(preview()!)).toMatchObject({ name: "Moss" });
    expect(byId("export-source-palette").textContent).toContain("1");
  });
});

describe("the import and backup panel", () => {
  const panelButtons = ["import-palette", "create-backup", "restore-backup"];
  const disabled = () => panelButtons.map((id) => button(id).disabled);

  it.each([
    ["import-palette", "importPaletteFromFile"],
    ["create-backup", "backupWorkspace"],
    ["restore-backup", "restoreWorkspace"],
  ] as const)("%s runs %s and keeps all three disabled until it ends", async (id, action) => {
    let finish!: () => void;
    actions[action].mockReturnValueOnce(new Promise<void>((resolve) => (finish = resolve)));
    show({ palettes: [palette("Sea", "pal_1")] });
    await click(id);
    expect(actions[action]).toHaveBeenCalledTimes(1);
    expect(disabled()).toEqual([true, true, true]);
    // The export button is not tied to the panel.
    expect(button("export-run").disabled).toBe(false);
    await act(async () => finish());
    expect(disabled()).toEqual([false, false, false]);
  });

  it("explains which studio can restore a backup", () => {
    show({ palettes: [palette("Sea", "pal_1")] });
    expect(byId("import-backup-card").textContent).toContain(
      "Backups are encrypted with this studio's storage key — only a studio holding the same key can restore them.",
    );
  });

  it("is free again after an action that failed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    actions.restoreWorkspace.mockRejectedValueOnce(new Error("unexpected"));
    show({ brandKits: [makeBrandKit()] });
    await click("restore-backup");
    expect(disabled()).toEqual([false, false, false]);
  });
});

describe("bulk export", () => {
  it("is offered only with palettes", () => {
    show({ brandKits: [makeBrandKit()] });
    expect(button("export-all-json").disabled).toBe(true);
    expect(button("export-all-css").disabled).toBe(true);
  });

  it("saves all palettes as one CSS file", async () => {
    show({ palettes: [palette("Sea", "pal_1"), palette("Sky Blue", "pal_2")] });
    await click("export-all-css");
    savers.saveTextExport.mockResolvedValueOnce("/home/me/Downloads/all-palettes.css");
    await click("export-all-css");
    const [name, text, mime] = savers.saveTextExport.mock.calls[0]!;
    expect([name, mime]).toEqual(["all-palettes.css", "text/css"]);
    expect(text).toMatch(/^:root \{\n {2}--sea-1: #112233;[\s\S]*\}\n\n:root \{\n {2}--sky-blue-1: /);
    expect(toasts().success).toEqual(["Saved to /home/me/Downloads/all-palettes.css"]);
  });

  it("saves each palette as JSON, 200 ms further apart each time, then says how many were written", async () => {
    vi.useFakeTimers();
    savers.saveJsonExport
      .mockResolvedValueOnce("/home/me/a.json")
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce("c.json");
    show({ palettes: [palette("A", "pal_1"), palette("B", "pal_2"), palette("C", "pal_3")] });
    await click("export-all-json");
    await act(() => vi.advanceTimersByTimeAsync(599));
    expect(savers.saveJsonExport).toHaveBeenCalledTimes(2);
    expect(toasts().success).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(savers.saveJsonExport.mock.calls.map(([n]) => n)).toEqual(["a.json", "b.json", "c.json"]);
    // B's dialog was cancelled; C went to a download.
    expect(toasts().success).toEqual(["Exported 2 palettes as JSON, 1 skipped"]);
  });

  it("says nothing when every dialog of the JSON export is cancelled", async () => {
    vi.useFakeTimers();
    savers.saveJsonExport.mockResolvedValue(null);
    show({ palettes: [palette("A", "pal_1"), palette("B", "pal_2")] });
    await click("export-all-json");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(savers.saveJsonExport).toHaveBeenCalledTimes(2);
    expect(toasts().success).toEqual([]);
  });
});

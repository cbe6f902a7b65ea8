// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import {
  AUDIT_LOG_KEY,
  SAVE_DELAY_MS,
  BRAND,
  SECURITY_KEY,
  WORKSPACE_KEY,
  enableAutoSave,
  disableAutoSave,
  flushPendingSave,
  getAuditLog,
  lockSession,
  recordAudit,
  saveEncryptedState,
  unlockWithSecret,
  useSecurity,
  useStudio,
} from "@/store";
import { resetStudio } from "@/shell/test-support";
import { reloadPage } from "./reloadPage";
import { SettingsScreen } from "./SettingsScreen";

vi.mock("./reloadPage", () => ({ reloadPage: vi.fn() }));

const studio = () => useStudio.getState();
const settings = () => studio().settings;
const byTestId = (id: string) => screen.getByTestId(id);
const stat = (label: string) =>
  document.querySelector(`[data-stat="${label}"] [data-slot="stat-value"]`)?.textContent;
const accentText = () => byTestId("settings-accent-text") as HTMLInputElement;

/** Opens a select by keyboard, as jsdom has no layout for pointer opening, and picks an item. */
function choose(trigger: HTMLElement, label: string) {
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name: label }));
}

function show() {
  return render(<SettingsScreen />);
}

beforeEach(async () => {
  await resetStudio();
  vi.mocked(reloadPage).mockClear();
});
afterEach(async () => {
  cleanup();
  disableAutoSave();
  await flushPendingSave();
  lockSession();
  vi.restoreAllMocks();
});

describe("Appearance", () => {
  it.each([
    ["dark", "settings-theme-dark", "dark"],
    ["dark", "settings-theme-light", "light"],
    ["light", "settings-theme-light", "light"],
    ["light", "settings-theme-dark", "dark"],
  ] as const)("with %s, pressing %s leaves %s", (start, button, expected) => {
    studio().setTheme(start);
    show();
    expect(byTestId(`settings-theme-${start}`).getAttribute("data-variant")).toBe("default");
    fireEvent.click(byTestId(button));
    expect(studio().theme).toBe(expected);
    expect(byTestId(`settings-theme-${expected}`).getAttribute("aria-pressed")).toBe("true");
  });

  it.each([
    ["pasting three letters", "ABC", "#ABC"],
    ["a seventh hex digit", "#6366f11", "#6366f1"],
    ["a deleted digit", "#6366f", "#6366f1"],
    ["text that is no hex", "blue", "#6366f1"],
    ["digits without #", "00ff00", "#00ff00"],
    ["surrounding blanks", " #112233 ", "#112233"],
  ])("the accent field stores %s as %s and shows the stored value once left", (_case, typed, stored) => {
    show();
    fireEvent.change(accentText(), { target: { value: typed } });
    expect(settings().accentColor).toBe(stored);
    expect(accentText().value).toBe(typed);
    fireEvent.blur(accentText());
    expect(accentText().value).toBe(stored);
  });

  it("the accent field can be typed into key by key", () => {
    show();
    const stored: string[] = [];
    for (const typed of ["", "#", "#f", "#f0", "#f05", "#f05a", "#f05a2", "#f05a28"]) {
      fireEvent.change(accentText(), { target: { value: typed } });
      expect(accentText().value).toBe(typed);
      stored.push(settings().accentColor);
    }
    // Each complete value is stored the moment it is typed; the rest leaves the last one.
    expect(stored).toEqual(["#6366f1", "#6366f1", "#6366f1", "#6366f1", "#f05", "#f05", "#f05", "#f05a28"]);
  });

  it("the swatch opens a color input that stores every change", () => {
    act(() => studio().updateSettings({ accentColor: "#ABC" }));
    show();
    const swatch = byTestId("settings-accent-swatch");
    expect(swatch.style.backgroundColor).toBe("rgb(170, 187, 204)");
    fireEvent.click(swatch);
    const picker = byTestId("settings-accent-picker") as HTMLInputElement;
    // The native input only takes #rrggbb.
    expect(picker.value).toBe("#aabbcc");
    fireEvent.change(picker, { target: { value: "#10b981" } });
    expect(settings().accentColor).toBe("#10b981");
    expect(accentText().value).toBe("#10b981");
  });

  it.each([
    ["settings-show-hex", "showHexOnSwatch", true],
    ["settings-reduce-motion", "reduceMotion", false],
  ] as const)("%s switches %s from %s", (testId, field, start) => {
    show();
    const control = byTestId(testId);
    expect(control.getAttribute("aria-checked")).toBe(String(start));
    fireEvent.click(control);
    expect(settings()[field]).toBe(!start);
    expect(control.getAttribute("aria-checked")).toBe(String(!start));
    fireEvent.click(control);
    expect(settings()[field]).toBe(start);
  });
});

describe("Default Generation", () => {
  const sizeThumb = () => within(byTestId("settings-palette-size")).getByRole("slider");

  it.each([
    ["ArrowRight", 6],
    ["ArrowLeft", 4],
    ["Home", 3],
    ["End", 20],
  ])("%s on the size slider stores %i", (key, size) => {
    show();
    fireEvent.keyDown(sizeThumb(), { key });
    expect(settings().defaultPaletteSize).toBe(size);
    expect(screen.getByText(/Default palette size:/).textContent).toBe(`Default palette size: ${size}`);
  });

  it("offers the harmony rules in order and stores the choice", () => {
    show();
    const trigger = byTestId("settings-default-harmony");
    expect(trigger.textContent).toBe("Analogous");
    fireEvent.keyDown(trigger, { key: "Enter" });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Analogous",
      "Monochromatic",
      "Complementary",
      "Triadic",
      "Split Complementary",
      "Tetradic",
      "Random",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "Split Complementary" }));
    expect(settings().defaultHarmony).toBe("split-complementary");
    choose(byTestId("settings-default-harmony"), "Random");
    expect(settings().defaultHarmony).toBe("custom");
  });

  it("offers the copy formats in order and stores the choice", () => {
    show();
    const trigger = byTestId("settings-copy-format");
    expect(trigger.textContent).toBe("HEX");
    fireEvent.keyDown(trigger, { key: "Enter" });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "HEX",
      "RGB",
      "HSL",
      "HSV",
      "CMYK",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "CMYK" }));
    expect(settings().copyFormat).toBe("cmyk");
    expect(byTestId("settings-copy-format").textContent).toBe("CMYK");
  });
});

describe("Security", () => {
  const thumb = () => within(byTestId("settings-autolock")).getByRole("slider");
  const shown = () => byTestId("settings-autolock-value").textContent;

  it("sets the timeout from the slider and keeps it in the security record", () => {
    show();
    expect(shown()).toBe("Never");
    for (let i = 0; i < 5; i++) fireEvent.keyDown(thumb(), { key: "ArrowRight" });
    expect(useSecurity.getState().autoLockMinutes).toBe(5);
    expect(shown()).toBe("5 min");
    expect(JSON.parse(localStorage.getItem(SECURITY_KEY)!)).toEqual({
      state: { autoLockMinutes: 5 },
      version: 0,
    });
    fireEvent.keyDown(thumb(), { key: "End" });
    expect(shown()).toBe("60 min");
    fireEvent.keyDown(thumb(), { key: "Home" });
    expect(useSecurity.getState().autoLockMinutes).toBe(0);
    expect(shown()).toBe("Never");
  });

  it("locks the session once, then shows it locked", async () => {
    useSecurity.setState({ appState: "unlocked", sessionUnlocked: true });
    show();
    // The timeout starts at Never: nothing watches for idleness yet.
    expect(byTestId("settings-session-status").textContent).toBe(
      "Unlocked — auto-lock off (manual lock only)",
    );
    fireEvent.keyDown(thumb(), { key: "End" });
    expect(byTestId("settings-session-status").textContent).toBe(
      "Unlocked — auto-lock monitoring active",
    );
    fireEvent.click(byTestId("settings-lock-now"));
    expect(useSecurity.getState()).toMatchObject({ appState: "locked", sessionUnlocked: false });
    expect(byTestId("settings-session-status").textContent).toBe("Locked");
    expect((byTestId("settings-lock-now") as HTMLButtonElement).disabled).toBe(true);
    await vi.waitFor(() => expect(getAuditLog().map((e) => e.type)).toEqual(["storage.lock"]));
  });

  it("still locks when the audit entry cannot be written, and says so in the console", async () => {
    const failure = new Error("quota");
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    useSecurity.setState({
      appState: "unlocked",
      sessionUnlocked: true,
      lockStudio: async () => {
        useSecurity.setState({ appState: "locked", sessionUnlocked: false });
        throw failure;
      },
    });
    show();
    fireEvent.click(byTestId("settings-lock-now"));
    await vi.waitFor(() => expect(logged).toHaveBeenCalledWith(expect.stringContaining("[Quorvel Security]"), failure));
    expect(byTestId("settings-session-status").textContent).toBe("Locked");
  });
});

it("lists the keyboard shortcuts in order", () => {
  show();
  const rows = screen.getAllByTestId("settings-shortcut").map((r) => [
    r.querySelector("span")?.textContent,
    r.querySelector("kbd")?.textContent,
  ]);
  expect(rows).toEqual([
    ["Switch between modules", "⌘ 1-9, 0, S"],
    ["Open Command Palette", "⌘ K"],
    ["Shuffle palette in Color Generator", "Space"],
    ["Close dialogs / Command Palette", "Esc"],
  ]);
});

describe("Local storage", () => {
  const tiles = () => screen.getAllByTestId("storage-stat").map((t) => t.dataset.stat);

  it("on a first run shows zeros, 0.0 KB and Offline", () => {
    show();
    expect(tiles()).toEqual([
      "Palettes", "Gradients", "Brand Kits", "Projects", "History", "Favorites", "Storage", "Mode",
    ]);
    expect(tiles().map((t) => stat(t!))).toEqual(["0", "0", "0", "0", "0", "0", "~ 0.0 KB", "Offline"]);
  });

  it("counts the workspace live, favourites from the history only", () => {
    show();
    act(() => {
      const id = studio().createPalette();
      studio().togglePaletteFavorite(id);
      studio().createPalette();
      studio().createGradient();
      studio().createBrandKit();
      studio().createBrandKit();
      studio().createBrandKit();
      studio().createProject("Acme");
    });
    expect(["Palettes", "Gradients", "Brand Kits", "Projects", "History", "Favorites"].map(stat)).toEqual([
      "2", "1", "3", "1", "2", "0",
    ]);
    act(() => studio().toggleHistoryFavorite(studio().history[1]!.id));
    expect(stat("Favorites")).toBe("1");
  });

  it("reads the stored size anew when the workspace changes", () => {
    show();
    localStorage.setItem(WORKSPACE_KEY, "x".repeat(3072));
    act(() => void studio().createGradient());
    expect(stat("Storage")).toBe("~ 3.0 KB");
  });

  it("shows the size of a save that lands after the change", async () => {
    await unlockWithSecret("test-secret", null);
    show();
    await act(() => saveEncryptedState());
    const size = (localStorage.getItem(WORKSPACE_KEY)!.length / 1024).toFixed(1);
    expect(stat("Storage")).toBe(`~ ${size} KB`);
  });

  it("reads unknown when local storage refuses, and stays usable", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    show();
    expect(stat("Storage")).toBe("~ unknown");
    fireEvent.click(byTestId("settings-theme-light"));
    expect(studio().theme).toBe("light");
  });
});

describe("Reset all data", () => {
  const dialog = () => screen.queryByTestId("settings-reset-dialog");

  it("asks first, with the warning", () => {
    show();
    expect(dialog()).toBeNull();
    fireEvent.click(byTestId("settings-reset"));
    expect(within(dialog()!).getByText("Reset all data?")).toBeTruthy();
    expect(dialog()!.textContent).toContain(
      "This will permanently delete all your palettes, gradients, brand kits, projects, and history. This action cannot be undone. Backups you have already saved stay restorable.",
    );
  });

  it.each([
    ["Cancel", () => fireEvent.click(byTestId("settings-reset-cancel"))],
    ["Escape", () => fireEvent.keyDown(dialog()!, { key: "Escape" })],
    ["the close button", () => fireEvent.click(within(dialog()!).getByRole("button", { name: "Close" }))],
  ])("%s closes without touching the data", (_how, close) => {
    localStorage.setItem(WORKSPACE_KEY, "{}");
    show();
    fireEvent.click(byTestId("settings-reset"));
    close();
    expect(dialog()).toBeNull();
    expect(localStorage.getItem(WORKSPACE_KEY)).toBe("{}");
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it("removes the stored workspace and its set-aside copies and reloads; the audit log, the timeout and the secret stay", async () => {
    await recordAudit("storage.unlock");
    act(() => useSecurity.getState().setAutoLockMinutes(7));
    localStorage.setItem(WORKSPACE_KEY, "{}");
    localStorage.setItem(`${WORKSPACE_KEY}-unreadable-1700000000000`, "x");
    localStorage.setItem(`${WORKSPACE_KEY}-unreadable-1700000000000-2`, "y");
    localStorage.setItem("quorvel-storage-secret-v1", "s".repeat(64));
    const auditText = localStorage.getItem(AUDIT_LOG_KEY);
    show();
    fireEvent.click(byTestId("settings-reset"));
    fireEvent.click(byTestId("settings-reset-confirm"));
    expect(localStorage.getItem(WORKSPACE_KEY)).toBeNull();
    expect(Object.keys(localStorage).filter((k) => k.startsWith(WORKSPACE_KEY))).toEqual([]);
    expect(localStorage.getItem("quorvel-storage-secret-v1")).toBe("s".repeat(64));
    expect(reloadPage).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(AUDIT_LOG_KEY)).toBe(auditText);
    expect(JSON.parse(localStorage.getItem(SECURITY_KEY)!).state.autoLockMinutes).toBe(7);
  });

  it("lets no pending or later change write the workspace back before the reload", async () => {
    await unlockWithSecret("test-secret", null);
    enableAutoSave();
    show();
    act(() => void studio().createPalette("Pending"));
    fireEvent.click(byTestId("settings-reset"));
    fireEvent.click(byTestId("settings-reset-confirm"));
    act(() => void studio().createPalette("After"));
    await flushPendingSave();
    await new Promise((resolve) => setTimeout(resolve, SAVE_DELAY_MS + 50));
    expect(localStorage.getItem(WORKSPACE_KEY)).toBeNull();
  });
});

it("shows the product identity", () => {
  show();
  const lines = [...byTestId("settings-about").children].map((l) => l.textContent);
  expect(lines).toEqual([
    `Pigmora v${BRAND.version} by ${BRAND.company}`,
    BRAND.tagline,
    `Build: ${BRAND.buildId}`,
    `Publisher: ${BRAND.publisher} (${BRAND.publisherDomain})`,
    `Support: ${BRAND.supportEmail}`,
    `${BRAND.copyright} · Encrypted with AES-GCM · Offline-first.`,
  ]);
});

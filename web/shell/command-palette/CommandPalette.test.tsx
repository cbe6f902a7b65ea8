// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { getAuditLog, useSecurity, useStudio } from "@/store";
import { notify } from "@/shell/ui";
import { resetStudio } from "../test-support";
import { CommandPalette, loadCommandPaletteDialog } from "./CommandPalette";
import { commandEntries } from "./commandEntries";

const input = () => screen.queryByPlaceholderText<HTMLInputElement>("Type a command or search…");
const items = () => [...document.querySelectorAll<HTMLElement>('[data-slot="command-item"]')];
const labels = () => items().map((item) => item.querySelector("span")?.textContent);

function pressCtrlK(target: Element | Window = window, init: KeyboardEventInit = {}) {
  act(() => void fireEvent.keyDown(target, { key: "k", ctrlKey: true, ...init }));
}

function openPalette() {
  render(<CommandPalette />);
  pressCtrlK();
  expect(input()).not.toBeNull();
}

function search(text: string) {
  fireEvent.change(input()!, { target: { value: text } });
}

function run(id: string) {
  const item = document.querySelector<HTMLElement>(`[data-command-id="${id}"]`);
  if (!item) throw new Error(`no item ${id}`);
  fireEvent.click(item);
}

// Loaded on first use in the studio; loaded here once, so each test opens it at once.
beforeAll(async () => {
  await loadCommandPaletteDialog();
});

beforeEach(async () => {
  await resetStudio();
  vi.spyOn(notify, "success");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("opening and closing", () => {
  it("toggles with Ctrl+K and Cmd+K, also from a text field", () => {
    render(
      <>
        <input aria-label="field" />
        <CommandPalette />
      </>,
    );
    const field = screen.getByLabelText("field");
    field.focus();
    pressCtrlK(field);
    expect(input()).not.toBeNull();
    pressCtrlK(window, { ctrlKey: false, metaKey: true });
    expect(input()).toBeNull();
  });

  it.each([
    ["Ctrl+Shift+K", { key: "K", ctrlKey: true, shiftKey: true }],
    ["K without a modifier", { key: "k" }],
    ["Alt+K", { key: "k", altKey: true }],
  ])("%s does nothing", (_name, init) => {
    render(<CommandPalette />);
    act(() => void fireEvent.keyDown(window, init));
    expect(input()).toBeNull();
  });

  it("opens on the first Ctrl+K even before its chunk has loaded", async () => {
    vi.resetModules();
    const fresh = await import("./CommandPalette");
    render(<fresh.CommandPalette />);
    pressCtrlK();
    await waitFor(() => expect(input()).not.toBeNull());
  });

  it("closes on Escape", () => {
    openPalette();
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(input()).toBeNull();
  });

  it("starts every opening with an empty search and the full list", () => {
    openPalette();
    search("wcag");
    expect(items()).toHaveLength(1);
    pressCtrlK();
    pressCtrlK();
    expect(input()?.value).toBe("");
    expect(items()).toHaveLength(commandEntries.length);
  });
});

describe("the list", () => {
  it("shows the eighteen entries grouped in first-occurrence order, with the help line", () => {
    openPalette();
    expect(items()).toHaveLength(18);
    const headings = [...document.querySelectorAll("[cmdk-group-heading]")].map((h) => h.textContent);
    expect(headings).toEqual(["Navigate", "Create", "Preferences", "Security", "Export", "Help"]);
    expect(screen.queryByText("Dark / Light")).not.toBeNull();
    expect(screen.queryByText(/anytime to open this palette/)).not.toBeNull();
  });

  it.each([
    ["wcag", ["Accessibility Checker"]],
    ["eyedropper", ["Color Picker"]],
    ["dark", ["Toggle Theme"]],
  ])("typing %s leaves %j", (text, expected) => {
    openPalette();
    search(text);
    expect(labels()).toEqual(expected);
    // cmdk keeps hidden groups in the tree with the hidden attribute.
    expect(screen.getByText("Help").closest("[cmdk-group]")?.hasAttribute("hidden")).toBe(true);
    expect(document.querySelector('[data-slot="command-separator"]')).toBeNull();
  });

  it("orders groups by their best match and highlights the best item", () => {
    openPalette();
    search("lock");
    const shownIds = items().map((item) => item.dataset.commandId);
    expect(shownIds).toEqual(["action-lock", "nav-picker"]);
    expect(items()[0]?.getAttribute("data-selected")).toBe("true");
  });

  it("shows the empty message for qqq", () => {
    openPalette();
    search("qqq");
    expect(items()).toHaveLength(0);
    expect(screen.queryByText("No results found.")).not.toBeNull();
  });

  it("has no entry for the bulk generator", () => {
    const opened: string[] = [];
    const ctx = {
      openModule: (key: string) => void opened.push(key),
      close() {},
      createPalette: () => "pal_x",
      createGradient: () => "grad_x",
      createBrandKit: () => "kit_x",
      toggleTheme() {},
      lockStudio: () => Promise.resolve(),
    };
    for (const entry of commandEntries) entry.action(ctx);
    expect(opened).not.toContain("bulk");
  });
});

describe("entry actions", () => {
  it.each([
    ["nav-dashboard", "dashboard"],
    ["nav-generator", "generator"],
    ["nav-palettes", "palettes"],
    ["nav-gradient", "gradient"],
    ["nav-brand", "brand"],
    ["nav-picker", "picker"],
    ["nav-accessibility", "accessibility"],
    ["nav-projects", "projects"],
    ["nav-history", "history"],
    ["nav-export", "export"],
    ["nav-security", "security"],
    ["nav-settings", "settings"],
    ["action-export", "export"],
  ])("%s opens %s and closes the palette", (id, module) => {
    useStudio.setState({ activeModule: "bulk" });
    openPalette();
    run(id);
    expect(useStudio.getState().activeModule).toBe(module);
    expect(input()).toBeNull();
  });

  it("runs the highlighted entry on Enter", () => {
    openPalette();
    search("eyedropper");
    fireEvent.keyDown(input()!, { key: "Enter" });
    expect(useStudio.getState().activeModule).toBe("picker");
  });

  it("New Palette adds the next numbered palette, notifies, audits its id and opens the manager", async () => {
    useStudio.getState().createPalette("Mine");
    openPalette();
    run("action-new-palette");
    const [created] = useStudio.getState().palettes;
    expect(created?.name).toBe("Palette 2");
    expect(created?.type).toBe("analogous");
    expect(created?.colors).toHaveLength(5);
    expect(notify.success).toHaveBeenCalledWith("Palette created");
    expect(useStudio.getState().activeModule).toBe("palettes");
    await waitFor(() => expect(getAuditLog()).toHaveLength(1));
    expect(getAuditLog()[0]).toMatchObject({ type: "palette.create", detail: created?.id });
  });

  it.each([
    ["action-new-gradient", "gradients", "Gradient created", "gradient"],
    ["action-new-brandkit", "brandKits", "Brand kit created", "brand"],
  ] as const)("%s creates one record, notifies and writes no audit entry", async (id, list, text, module) => {
    openPalette();
    run(id);
    expect(useStudio.getState()[list]).toHaveLength(1);
    expect(notify.success).toHaveBeenCalledWith(text);
    expect(useStudio.getState().activeModule).toBe(module);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(getAuditLog()).toHaveLength(0);
  });

  it("Toggle Theme flips the theme and closes", () => {
    openPalette();
    run("action-toggle-theme");
    expect(useStudio.getState().theme).toBe("light");
    expect(input()).toBeNull();
  });

  it("Lock Studio locks, leaves two lock entries in order, closes and notifies", async () => {
    useSecurity.setState({ appState: "unlocked", sessionUnlocked: true });
    openPalette();
    run("action-lock");
    expect(useSecurity.getState().appState).toBe("locked");
    expect(input()).toBeNull();
    expect(notify.success).toHaveBeenCalledWith("Studio locked");
    await waitFor(() => expect(getAuditLog()).toHaveLength(2));
    const [newest, oldest] = getAuditLog();
    expect(oldest).toMatchObject({ type: "storage.lock" });
    expect(oldest?.detail).toBeUndefined();
    expect(newest).toMatchObject({ type: "storage.lock", detail: "via command palette" });
  });
});

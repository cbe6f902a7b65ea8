// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useStudio } from "@/store";
import type { BrandKit } from "@/store/types";
import { saveTextExport } from "@/palettes/fileSaver";
import { makeBrandKit } from "@/palettes/testing";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { BrandKitBuilderScreen } from "./BrandKitBuilderScreen";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveTextExport: vi.fn(),
}));

const save = vi.mocked(saveTextExport);
const studio = () => useStudio.getState();

beforeEach(async () => {
  await resetStudio();
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
  save.mockResolvedValue(null);
});

afterEach(() => vi.resetAllMocks());

function kit(name: string, patch: Partial<BrandKit> = {}): BrandKit {
  return makeBrandKit({ id: `kit_${name.replace(/\W/g, "")}`, name, updatedAt: 1, ...patch });
}

function show(...brandKits: BrandKit[]) {
  act(() => useStudio.setState({ brandKits }));
  return render(<BrandKitBuilderScreen />);
}

const byId = (id: string) => studio().brandKits.find((k) => k.id === id)!;
const editedName = () => (screen.getByTestId("brand-name") as HTMLInputElement).value;
const items = () => screen.getAllByTestId("brand-list-item");
const activeItem = () => items().find((b) => b.dataset.active === "true")!;
const click = (testId: string) => fireEvent.click(screen.getByTestId(testId));
const tile = (role: string) => screen.getAllByTestId("brand-role-tile").find((t) => t.dataset.role === role)!;
const badge = () => screen.getByTestId("brand-contrast-badge");
const gradientText = () => screen.getByTestId("brand-gradient-text").textContent;
const preset = (label: string) =>
  screen.getAllByTestId("brand-gradient-preset").find((b) => b.dataset.presetLabel === label)!;

function pickRoleColor(role: string, hex: string) {
  fireEvent.click(tile(role));
  fireEvent.change(screen.getByTestId("brand-role-color"), { target: { value: hex } });
}

/** Opens a select by keyboard, as jsdom has no layout for pointer opening, and picks an item. */
function choose(trigger: HTMLElement, label: string) {
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name: label }));
}

describe("the empty state", () => {
  it("invites the first kit", () => {
    show();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Brand Kit Builder");
    expect(screen.getByText("Generate full brand identity systems: colors, typography, gradients.")).toBeTruthy();
    const empty = screen.getByTestId("brand-empty");
    expect(empty.textContent).toContain("No brand kits yet");
    expect(empty.textContent).toContain("Generate your first brand identity in seconds.");
  });

  it.each(["brand-new", "brand-empty-new"])("%s creates a kit and edits it", (testId) => {
    show();
    click(testId);
    expect(studio().brandKits).toHaveLength(1);
    expect(editedName()).toBe("New Brand Kit");
    expect(screen.getByText("Cohesive color, typography, and gradient systems for any brand.")).toBeTruthy();
    // A new kit's text on its background.
    expect(badge().textContent).toBe("19.0:1 AA");
    expect(badge().dataset.aa).toBe("true");
  });
});

describe("choosing the kit to edit", () => {
  const a = kit("Alpha");
  const b = kit("Beta");
  const c = kit("Gamma");

  it("starts on the first kit and follows clicks in the list", () => {
    show(a, b);
    expect(editedName()).toBe("Alpha");
    expect(items().map((i) => i.textContent)).toEqual(["Alpha", "Beta"]);
    fireEvent.click(items()[1]!);
    expect(editedName()).toBe("Beta");
    expect(activeItem().dataset.kitId).toBe(b.id);
  });

  it("starts on the first again on the next visit", () => {
    const first = show(a, b);
    fireEvent.click(items()[1]!);
    first.unmount();
    render(<BrandKitBuilderScreen />);
    expect(editedName()).toBe("Alpha");
  });

  it("selects a new kit, which goes first", () => {
    show(a, b);
    click("brand-new");
    expect(editedName()).toBe("New Brand Kit");
    expect(activeItem().dataset.kitId).toBe(studio().brandKits[0]!.id);
  });

  it("shows the newest kit after deleting the edited one, and the empty state after the last", () => {
    show(a, b, c);
    fireEvent.click(items()[1]!);
    click("brand-delete");
    expect(studio().brandKits.map((k) => k.id)).toEqual([a.id, c.id]);
    expect(editedName()).toBe("Alpha");
    click("brand-delete");
    click("brand-delete");
    expect(screen.getByTestId("brand-empty")).toBeTruthy();
  });

  it("renames the edited kit and stamps it", () => {
    show(a, b);
    fireEvent.change(screen.getByTestId("brand-name"), { target: { value: "Acme Spring" } });
    expect(byId(a.id).name).toBe("Acme Spring");
    expect(byId(a.id).updatedAt).toBeGreaterThan(1);
    expect(screen.getByTestId("brand-preview-heading").textContent).toBe("Acme Spring");
  });
});

describe("color roles", () => {
  it("shows the six roles with their values upper-cased", () => {
    show(kit("K"));
    expect(screen.getAllByTestId("brand-role-tile").map((t) => t.textContent)).toEqual([
      "Primary#6366F1Main brand color — CTAs, links",
      "Secondary#8B5CF6Supporting color — sections, accents",
      "Accent#06B6D4Highlight color — badges, notifications",
      "Background#0A0A0APage background",
      "Surface#171717Cards, panels, elevated surfaces",
      "Text#FAFAFABody copy color",
    ]);
  });

  it.each([
    ["#ffffff", "black"],
    ["#0a0a0a", "white"],
    ["oops", "black"],
  ])("inks a tile of %s in %s", (primary, ink) => {
    show(kit("K", { primary }));
    expect(tile("primary").dataset.ink).toBe(ink);
  });

  it("sets a role from the native color input and leaves the gradient text alone", () => {
    const source = kit("K");
    show(source);
    pickRoleColor("primary", "#ff0000");
    expect(byId(source.id)).toMatchObject({ primary: "#ff0000", gradient: source.gradient });
    expect(gradientText()).toBe(source.gradient);
    fireEvent.click(preset("P → A"));
    expect(byId(source.id).gradient).toBe("linear-gradient(135deg, #ff0000, #06b6d4)");
  });

  it("shows the value's notations beside the color input", () => {
    show(kit("K"));
    fireEvent.click(tile("accent"));
    const input = screen.getByTestId("brand-role-color") as HTMLInputElement;
    expect(input.value).toBe("#06b6d4");
    expect(screen.getByText("#06B6D4", { selector: "[data-slot=popover-content] *" })).toBeTruthy();
  });
});

describe("gradient, regeneration and fonts", () => {
  it("writes P → S → A from the current colors", () => {
    const source = kit("K", { primary: "#112233", secondary: "#445566", accent: "#778899" });
    show(source);
    fireEvent.click(preset("P → S → A"));
    expect(byId(source.id).gradient).toBe("linear-gradient(135deg, #112233, #445566, #778899)");
    expect(gradientText()).toBe("linear-gradient(135deg, #112233, #445566, #778899)");
  });

  it("regenerates primary, secondary, accent and the gradient only", () => {
    const source = kit("K", { primary: "#000001", secondary: "#000002", accent: "#000003" });
    show(source);
    click("brand-regenerate");
    const after = byId(source.id);
    expect(after).toMatchObject({
      name: "K",
      background: source.background,
      surface: source.surface,
      text: source.text,
      typography: source.typography,
    });
    expect([after.primary, after.secondary, after.accent]).not.toEqual(["#000001", "#000002", "#000003"]);
    expect(after.gradient).toBe(`linear-gradient(135deg, ${after.primary}, ${after.accent})`);
  });

  it("changes one font slot and keeps the others", () => {
    const source = kit("K");
    show(source);
    choose(screen.getByTestId("brand-font-heading"), "Playfair Display");
    expect(byId(source.id).typography).toEqual({ ...source.typography, heading: "Playfair Display" });
    expect(screen.getByTestId("brand-font-heading").textContent).toBe("Playfair Display");
  });

  it("offers the same eighteen fonts in every slot", () => {
    show(kit("K"));
    fireEvent.keyDown(screen.getByTestId("brand-font-mono"), { key: "Enter" });
    const options = screen.getAllByRole("option").map((o) => o.textContent);
    expect(options).toHaveLength(18);
    expect(options.slice(0, 3)).toEqual(["Inter", "Geist", "Roboto"]);
    expect(options.at(-1)).toBe("Source Code Pro");
  });
});

describe("live preview", () => {
  it.each([
    ["#0078d7", "#ffffff", "4.5:1 Fail", "false"],
    ["#fafafa", "#0a0a0a", "19.0:1 AA", "true"],
    ["oops", "#0a0a0a", "0.0:1 Fail", "false"],
  ])("grades text %s on %s as %s", (text, background, label, aa) => {
    show(kit("K", { text, background }));
    expect(badge().textContent).toBe(label);
    expect(badge().dataset.aa).toBe(aa);
  });

  it("labels each button in the best text color for its fill", () => {
    show(kit("K", { primary: "#ffffff", secondary: "#000000", accent: "nope" }));
    const labels = screen.getAllByTestId("brand-preview-button").map((b) => [b.textContent, b.style.color]);
    expect(labels).toEqual([
      ["Primary Button", "rgb(10, 10, 10)"],
      ["Secondary Button", "rgb(255, 255, 255)"],
      ["Accent Button", "rgb(0, 0, 0)"],
    ]);
  });
});

describe("export", () => {
  const named = kit("Spring Launch Kit");

  it.each([
    ["brand-export-css", "spring-launch-kit.css", "text/css", ":root {\n  --brand-primary: #6366f1;"],
    ["brand-export-guide", "spring-launch-kit.md", "text/markdown", "# Spring Launch Kit — Brand Kit\n"],
  ])("%s saves %s", async (testId, fileName, mime, start) => {
    show(named);
    await act(async () => click(testId));
    const [name, content, type] = save.mock.calls[0]!;
    expect([name, type]).toEqual([fileName, mime]);
    expect(content.startsWith(start)).toBe(true);
  });

  it.each([
    ["brand-export-css", null, null],
    ["brand-export-guide", null, null],
    ["brand-export-css", "/home/u/kit.css", "Saved to /home/u/kit.css"],
    ["brand-export-guide", "kit.md", "Downloaded kit.md"],
  ])("%s answered %j tells %j", async (testId, answer, text) => {
    save.mockResolvedValue(answer);
    show(named);
    await act(async () => click(testId));
    if (text === null) expect(notify.success).not.toHaveBeenCalled();
    else expect(notify.success).toHaveBeenCalledWith(text);
  });

  it("reports a failed save", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    save.mockRejectedValue(new Error("refused"));
    show(named);
    await act(async () => click("brand-export-guide"));
    expect(notify.error).toHaveBeenCalledWith("Export failed");
  });

  it("names the files of a kit without a name", async () => {
    show(kit(""));
    await act(async () => click("brand-export-css"));
    expect(save.mock.calls[0]![0]).toBe("brand-kit.css");
  });
});

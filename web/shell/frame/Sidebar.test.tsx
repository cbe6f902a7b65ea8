// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useStudio } from "@/store";
import { resetStudio } from "../test-support";
import { studioModules } from "../modules";
import { Sidebar } from "./Sidebar";

const active = () => useStudio.getState().activeModule;
const row = (label: string) => screen.getByRole("button", { name: new RegExp(`^${label}`) });

function press(init: KeyboardEventInit, target: EventTarget = window): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => void target.dispatchEvent(event));
  return event;
}

beforeEach(async () => {
  await resetStudio();
  useStudio.setState({ activeModule: "history" });
});
afterEach(cleanup);

describe("module shortcuts", () => {
  it.each(studioModules.flatMap((m) => [
    [`Ctrl+${m.shortcut}`, m.key, { key: m.shortcut, ctrlKey: true }],
    [`Cmd+${m.shortcut}`, m.key, { key: m.shortcut, metaKey: true }],
  ]))("%s opens %s and keeps the browser's own action", (_name, key, init) => {
    if (key === "history") useStudio.setState({ activeModule: "dashboard" });
    render(<Sidebar />);
    const event = press(init as KeyboardEventInit);
    expect(active()).toBe(key);
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ["Ctrl+b", { key: "b", ctrlKey: true }],
    ["Ctrl+B", { key: "B", ctrlKey: true }],
    ["Ctrl+Shift+B", { key: "B", ctrlKey: true, shiftKey: true }],
    ["Ctrl+s", { key: "s", ctrlKey: true }],
  ])("%s matches regardless of case and other modifiers", (_name, init) => {
    render(<Sidebar />);
    press(init);
    expect(active()).toBe(init.key.toLowerCase() === "b" ? "bulk" : "security");
  });

  it.each([
    ["a key with no module", { key: "x", ctrlKey: true }],
    ["Ctrl+Shift+1 where Shift+1 gives !", { key: "!", ctrlKey: true, shiftKey: true }],
    ["a shortcut key without Ctrl or Cmd", { key: "3" }],
    ["Alt with a shortcut key", { key: "3", altKey: true }],
  ])("%s does nothing", (_name, init) => {
    render(<Sidebar />);
    const event = press(init);
    expect(active()).toBe("history");
    expect(event.defaultPrevented).toBe(false);
  });

  it.each([
    ["an input", () => document.createElement("input")],
    ["a text area", () => document.createElement("textarea")],
    ["a content-editable element", () => {
      const el = document.createElement("div");
      el.setAttribute("contenteditable", "true");
      return el;
    }],
    ["a child of a content-editable element", () => {
      const host = document.createElement("div");
      host.setAttribute("contenteditable", "");
      return host.appendChild(document.createElement("span"));
    }],
  ])("inside %s the key reaches the field", (_name, make) => {
    render(<Sidebar />);
    const field = make();
    document.body.appendChild(field.parentElement ?? field);
    const event = press({ key: "3", ctrlKey: true }, field);
    expect(active()).toBe("history");
    expect(event.defaultPrevented).toBe(false);
  });

  it("still switches from a non-editable element", () => {
    render(<Sidebar />);
    press({ key: "3", ctrlKey: true }, row("Dashboard"));
    expect(active()).toBe("palettes");
  });

  it("stops listening when unmounted", () => {
    const { unmount } = render(<Sidebar />);
    unmount();
    press({ key: "3", ctrlKey: true });
    expect(active()).toBe("history");
  });
});

describe("rows", () => {
  it("lists the groups in sidebar order and marks the active row", () => {
    render(<Sidebar />);
    const headings = ["Studio", "Tools", "Library", "System"].map((h) => screen.getByText(h));
    for (let i = 1; i < headings.length; i++) {
      expect(headings[i - 1]!.compareDocumentPosition(headings[i]!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    }
    const current = document.querySelectorAll('[aria-current="page"]');
    expect(current).toHaveLength(1);
    expect(current[0]?.getAttribute("data-active")).toBe("true");
    expect(current[0]?.textContent).toContain("History");
  });

  it("opens a module on click", () => {
    render(<Sidebar />);
    fireEvent.click(row("Gradient Studio"));
    expect(active()).toBe("gradient");
  });

  it("shows live counts for palettes, gradients and projects only when above 0", () => {
    render(<Sidebar />);
    const badges = () => [...document.querySelectorAll('[data-slot="nav-count"]')].map((b) => b.textContent);
    expect(badges()).toEqual([]);
    act(() => {
      const s = useStudio.getState();
      for (let i = 0; i < 3; i++) s.createPalette();
      s.createGradient();
      s.createProject("Acme");
      s.createBrandKit();
    });
    expect(row("Palette Manager").querySelector('[data-slot="nav-count"]')?.textContent).toBe("3");
    expect(row("Gradient Studio").querySelector('[data-slot="nav-count"]')?.textContent).toBe("1");
    expect(row("Projects").querySelector('[data-slot="nav-count"]')?.textContent).toBe("1");
    expect(badges()).toHaveLength(3);
  });
});

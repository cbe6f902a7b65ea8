// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { toast } from "sonner";
import { notify } from "./notify";
import { Toaster } from "./sonner";
import { installDomStubs } from "./test-stubs";

installDomStubs();

const toasts = () => [...document.querySelectorAll<HTMLElement>("[data-sonner-toast]")];
const region = () => document.querySelector<HTMLElement>("[data-sonner-toaster]");

// The toaster adds and removes toasts on timers; run them inside act.
function flush(ms = 0) {
  act(() => vi.advanceTimersByTime(ms));
}

describe("notify in the Toaster", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    act(() => void toast.dismiss());
    flush(1000);
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ["success", notify.success, "Palette created"],
    ["error", notify.error, "Copy failed"],
  ] as const)("%s shows one toast of that kind with the text", (kind, show, text) => {
    render(<Toaster />);
    act(() => show(text));
    flush();
    const item = screen.getByText(text).closest<HTMLElement>("[data-sonner-toast]");
    expect(item?.dataset.type).toBe(kind);
    expect(toasts()).toHaveLength(1);
  });

  it("shows an empty text as a toast too", () => {
    render(<Toaster />);
    act(() => notify.success(""));
    flush();
    expect(toasts()).toHaveLength(1);
  });

  it("sits bottom right with rich colours, shows the newest three and closes them after 4 s", () => {
    render(<Toaster />);
    act(() => {
      for (const text of ["one", "two", "three", "four"]) notify.success(text);
    });
    flush();
    expect(region()?.dataset.xPosition).toBe("right");
    expect(region()?.dataset.yPosition).toBe("bottom");
    expect(toasts().every((t) => t.dataset.richColors === "true")).toBe(true);
    const visible = toasts().filter((t) => t.dataset.visible === "true");
    expect(visible.map((t) => t.textContent)).toEqual(["four", "three", "two"]);
    flush(4000);
    flush(1000);
    expect(toasts()).toHaveLength(0);
  });

  it("keeps an error with a longer duration up past 4 s", () => {
    render(<Toaster />);
    act(() => notify.error("Read the path", { duration: 20_000 }));
    flush();
    flush(5000);
    expect(toasts().map((t) => t.textContent)).toEqual(["Read the path"]);
    flush(16_000);
    flush(1000);
    expect(toasts()).toHaveLength(0);
  });

  it.each([
    [true, "dark"],
    [false, "light"],
  ])("follows the system's colour preference (dark: %s)", (prefersDark, theme) => {
    const media = window.matchMedia("(prefers-color-scheme: dark)");
    vi.spyOn(window, "matchMedia").mockReturnValue({ ...media, matches: prefersDark });
    render(<Toaster />);
    act(() => notify.success("Saved"));
    flush();
    expect(region()?.dataset.sonnerTheme).toBe(theme);
  });
});

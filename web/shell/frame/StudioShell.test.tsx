// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useStudio } from "@/store";
import type { ModuleKey } from "@/store/types";
import { SplashScreen } from "../root/SplashScreen";
import { resetStudio } from "../test-support";
import { Toaster } from "../ui";
import { ActiveModuleView } from "./ActiveModuleView";
import { LogoTile } from "./LogoTile";
import { StudioShell } from "./StudioShell";

// The real merge, counted.
const merges = vi.hoisted(() => ({ count: 0 }));
vi.mock("tailwind-merge", async (importOriginal) => {
  const real = await importOriginal<typeof import("tailwind-merge")>();
  return { ...real, twMerge: (...args: Parameters<typeof real.twMerge>) => (merges.count++, real.twMerge(...args)) };
});

const setModule = (key: string) => act(() => useStudio.setState({ activeModule: key as ModuleKey }));
const moduleWord = () => document.querySelector('[data-slot="title-bar-module"]')?.textContent;
const shownModule = () => document.querySelector("[data-module]")?.getAttribute("data-module");

function renderFrame() {
  return render(
    <StudioShell>
      <ActiveModuleView />
    </StudioShell>,
  );
}

beforeEach(resetStudio);
afterEach(() => {
  cleanup();
  delete window.__pigmoraTestThrow;
});

describe("title bar", () => {
  it.each([
    ["palettes", "Palettes"],
    ["accessibility", "Accessibility"],
    ["dashboard", "Dashboard"],
    ["somewhere", "Somewhere"],
  ])("shows the key %s as %s", (key, word) => {
    renderFrame();
    setModule(key);
    expect(moduleWord()).toBe(word);
  });

  it("puts the theme on the document root and toggles it with the sun and moon", () => {
    document.documentElement.classList.add("light");
    renderFrame();
    const root = document.documentElement.classList;
    expect([root.contains("dark"), root.contains("light")]).toEqual([true, false]);
    const toggle = screen.getByRole("button", { name: "Toggle theme" });
    expect(toggle.querySelector('[data-icon="sun"]')).not.toBeNull();
    fireEvent.click(toggle);
    expect([root.contains("dark"), root.contains("light")]).toEqual([false, true]);
    expect(toggle.querySelector('[data-icon="moon"]')).not.toBeNull();
  });

  it("keeps the last theme on the document after the frame goes", () => {
    useStudio.setState({ theme: "light" });
    const { unmount } = renderFrame();
    unmount();
    expect(document.documentElement.classList.contains("light")).toBe(true);
  });

  it("gives the window dots no action", () => {
    renderFrame();
    const before = useStudio.getState();
    for (const title of ["Close", "Minimize", "Maximize"]) fireEvent.click(screen.getByTitle(title));
    expect(useStudio.getState()).toBe(before);
  });
});

describe("active module view", () => {
  it("shows the dashboard for an unknown key", () => {
    renderFrame();
    setModule("nope");
    expect(shownModule()).toBe("dashboard");
    expect(screen.getByText(/Welcome back/)).not.toBeNull();
  });

  it("switches to every module key and remounts the screen", async () => {
    renderFrame();
    const keys = ["generator", "bulk", "palettes", "gradient", "brand", "picker", "accessibility",
      "projects", "history", "export", "security", "settings", "dashboard"];
    for (const key of keys) {
      setModule(key);
      // Every screen but the dashboard is loaded on first use: until then the
      // main area is empty. The screen left is gone at once, not kept hidden.
      expect(document.querySelectorAll("[data-module]").length).toBeLessThanOrEqual(1);
      expect([key, undefined]).toContain(shownModule());
      await waitFor(() => expect(document.querySelectorAll(`[data-module="${key}"]`)).toHaveLength(1), { timeout: 20_000 });
      expect(document.querySelectorAll("[data-module]")).toHaveLength(1);
    }
  }, 60_000);

  it("throws from the next screen while the test hook is set", () => {
    renderFrame();
    window.__pigmoraTestThrow = true;
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => setModule("palettes")).toThrow("Test crash requested");
    vi.restoreAllMocks();
  });
});

describe("the first screen", () => {
  it("draws the splash, the frame and the dashboard without a class merge, then prepares the merge once idle", async () => {
    merges.count = 0;
    render(
      <>
        <SplashScreen />
        <Toaster />
      </>,
    );
    cleanup();
    renderFrame();
    expect(shownModule()).toBe("dashboard");
    // Its tables take about 10 ms to build on the first call.
    expect(merges.count).toBe(0);
    await waitFor(() => expect(merges.count).toBe(1), { timeout: 5000 });
  });
});

describe("logo tile", () => {
  it("draws the brand gradient at the given size, 32 by default", () => {
    const { container } = render(
      <>
        <LogoTile />
        <LogoTile size={64} />
      </>,
    );
    const svgs = [...container.querySelectorAll("svg")];
    expect(svgs.map((s) => s.getAttribute("width"))).toEqual(["32", "64"]);
    const stops = [...svgs[0]!.querySelectorAll("stop")].map((s) => s.getAttribute("stop-color"));
    expect(stops).toEqual(["#6366f1", "#06b6d4"]);
    // Each tile names its own gradient, so two on one page do not share one.
    const ids = svgs.map((s) => s.querySelector("linearGradient")?.id);
    expect(new Set(ids).size).toBe(2);
  });
});

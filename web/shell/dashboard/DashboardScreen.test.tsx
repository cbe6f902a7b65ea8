// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useStudio } from "@/store";
import { resetStudio } from "../test-support";
import { DashboardScreen } from "./DashboardScreen";

const stat = (label: string) =>
  document.querySelector(`[data-stat="${label}"] [data-slot="stat-value"]`)?.textContent;
const stats = () => ["Palettes", "Gradients", "Projects", "Favorites"].map(stat);
const recentRows = () => [...document.querySelectorAll<HTMLElement>('[data-slot="recent-palette"]')];
const studio = () => useStudio.getState();

beforeEach(resetStudio);
afterEach(cleanup);

describe("fresh workspace", () => {
  it("shows zero counts, six quick actions and the empty state", () => {
    render(<DashboardScreen />);
    expect(stats()).toEqual(["0", "0", "0", "0"]);
    expect(document.querySelectorAll('[data-slot="quick-action"]')).toHaveLength(6);
    expect(screen.queryByText("Start your first palette")).not.toBeNull();
    expect(screen.queryByText("Recent Palettes")).toBeNull();
  });

  it("opens the generator from the empty state", () => {
    render(<DashboardScreen />);
    fireEvent.click(screen.getByRole("button", { name: /Open Color Generator/ }));
    expect(studio().activeModule).toBe("generator");
  });

  it.each([
    ["generator"], ["palettes"], ["gradient"], ["brand"], ["picker"], ["accessibility"],
  ])("quick action %s opens its module", (key) => {
    render(<DashboardScreen />);
    fireEvent.click(document.querySelector(`[data-slot="quick-action"][data-module-key="${key}"]`)!);
    expect(studio().activeModule).toBe(key);
  });
});

describe("counts and recent palettes", () => {
  it("follows the store live", () => {
    render(<DashboardScreen />);
    act(() => {
      studio().createPalette();
      studio().createGradient();
      studio().createGradient();
      studio().createProject("Acme");
    });
    expect(stats().slice(0, 3)).toEqual(["1", "2", "1"]);
  });

  it("counts favourite history entries, not favourite palettes", () => {
    render(<DashboardScreen />);
    act(() => {
      const id = studio().createPalette();
      studio().togglePaletteFavorite(id);
    });
    expect(stat("Favorites")).toBe("0");
    act(() => studio().toggleHistoryFavorite(studio().history[0]!.id));
    expect(stat("Favorites")).toBe("1");
  });

  it("lists the first four of six palettes with at most six stripes each", () => {
    act(() => {
      for (let i = 1; i <= 6; i++) studio().createPalette(`P${i}`, "triadic", 8);
    });
    render(<DashboardScreen />);
    const rows = recentRows();
    expect(rows.map((r) => r.textContent?.match(/P\d/)?.[0])).toEqual(["P6", "P5", "P4", "P3"]);
    for (const r of rows) expect(r.querySelectorAll('[data-slot="palette-stripe"]')).toHaveLength(6);
    expect(rows[0]?.textContent).toContain("triadic · 8 colors");
    expect(screen.queryByText("Start your first palette")).toBeNull();
  });

  it("has no singular form for one color", () => {
    act(() => void studio().createPalette("Solo", "monochromatic", 1));
    render(<DashboardScreen />);
    expect(recentRows()[0]?.textContent).toContain("1 colors");
  });

  it.each([
    ["a recent palette", () => recentRows()[0]!],
    ["View all", () => screen.getByRole("button", { name: "View all →" })],
  ])("%s opens the palette manager", (_name, target) => {
    act(() => void studio().createPalette());
    render(<DashboardScreen />);
    fireEvent.click(target());
    expect(studio().activeModule).toBe("palettes");
  });
});

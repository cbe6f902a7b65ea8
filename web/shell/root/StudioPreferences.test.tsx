// @vitest-environment jsdom
import { useState } from "react";
import { act, render } from "@testing-library/react";
import { MotionGlobalConfig, motion, useReducedMotionConfig } from "motion/react";
import { useStudio } from "@/store";
import { resetStudio } from "@/shell/test-support";
import { ACCENT_PROPERTIES, StudioPreferences, accentCss } from "./StudioPreferences";

const root = document.documentElement;
const set = (patch: Partial<ReturnType<typeof useStudio.getState>["settings"]>) =>
  act(() => useStudio.getState().updateSettings(patch));
const accentValues = () => ACCENT_PROPERTIES.map((name) => root.style.getPropertyValue(name));

function MotionMode() {
  return <span data-testid="mode">{String(useReducedMotionConfig())}</span>;
}

beforeEach(async () => {
  await resetStudio();
  root.removeAttribute("style");
});

afterEach(() => {
  MotionGlobalConfig.skipAnimations = false;
  root.removeAttribute("data-reduce-motion");
});

describe("accentCss", () => {
  it.each([
    ["#e11d48", "#e11d48"],
    ["  E11D48 ", "#E11D48"],
    ["#abc", "#abc"],
    ["#e11d4880", "#e11d4880"],
    ["#e11d4", null],
    ["red", null],
    ["", null],
  ])("%j gives %j", (text, css) => {
    expect(accentCss(text)).toBe(css);
  });
});

describe("StudioPreferences", () => {
  it("puts the accent on the highlight, active-row and focus-ring tokens, and takes it off for a non-color", () => {
    render(<StudioPreferences>x</StudioPreferences>);
    expect(accentValues()).toEqual(Array(4).fill("#6366f1"));
    set({ accentColor: "#e11d48" });
    expect(accentValues()).toEqual(Array(4).fill("#e11d48"));
    // A stored text that is no color leaves the theme's own values.
    set({ accentColor: "oops" });
    expect(accentValues()).toEqual(Array(4).fill(""));
  });

  it("turns motion off on the document, in the motion library and for running animations", () => {
    const view = render(
      <StudioPreferences>
        <MotionMode />
        <motion.div />
      </StudioPreferences>,
    );
    const mode = () => view.getByTestId("mode").textContent;
    expect([root.getAttribute("data-reduce-motion"), MotionGlobalConfig.skipAnimations, mode()]).toEqual([null, false, "false"]);
    set({ reduceMotion: true });
    expect([root.getAttribute("data-reduce-motion"), MotionGlobalConfig.skipAnimations, mode()]).toEqual(["true", true, "true"]);
    set({ reduceMotion: false });
    expect([root.getAttribute("data-reduce-motion"), MotionGlobalConfig.skipAnimations, mode()]).toEqual([null, false, "false"]);
  });

  it("turns motion off as well while the system asks for reduced motion, and on again when it stops", () => {
    // The system's preference, as the engine reports it through the media query.
    const listeners = new Set<() => void>();
    let reduced = true;
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) =>
        ({
          get matches() {
            return query === "(prefers-reduced-motion: reduce)" && reduced;
          },
          media: query,
          addEventListener: (_: string, listener: () => void) => listeners.add(listener),
          removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
        }) as unknown as MediaQueryList,
    );
    const systemChanges = (to: boolean) =>
      act(() => {
        reduced = to;
        for (const listener of listeners) listener();
      });
    try {
      const view = render(
        <StudioPreferences>
          <MotionMode />
        </StudioPreferences>,
      );
      const state = () => [root.getAttribute("data-reduce-motion"), MotionGlobalConfig.skipAnimations, view.getByTestId("mode").textContent];
      expect(state()).toEqual(["true", true, "true"]);
      systemChanges(false);
      expect(state()).toEqual([null, false, "false"]);
      // Either one is enough: the studio's own setting with the system's off…
      set({ reduceMotion: true });
      expect(state()).toEqual(["true", true, "true"]);
      // …and the system's with the setting on stays off when one of them goes.
      systemChanges(true);
      set({ reduceMotion: false });
      expect(state()).toEqual(["true", true, "true"]);
      view.unmount();
      expect(listeners.size).toBe(0);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("keeps the studio mounted when the switch turns", () => {
    const mounted = vi.fn();
    function Probe() {
      // Runs once per mount.
      useState(mounted);
      return null;
    }
    render(
      <StudioPreferences>
        <Probe />
      </StudioPreferences>,
    );
    set({ reduceMotion: true });
    set({ reduceMotion: false });
    expect(mounted).toHaveBeenCalledOnce();
  });
});

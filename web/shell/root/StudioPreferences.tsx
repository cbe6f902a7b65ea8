// The Appearance preferences that act on every screen: the accent color and
// reduce motion. They are applied on the document so that popups and toasts,
// which render outside the studio frame, follow them too.
import { useEffect, useLayoutEffect, useSyncExternalStore, type ReactNode } from "react";
import { MotionConfig, MotionGlobalConfig } from "motion/react";
import { typedHexValue } from "@/color";
import { useStudio } from "@/store";

/** The custom properties the accent drives: highlights, active rows, focus rings. */
export const ACCENT_PROPERTIES = ["--highlight", "--sidebar-primary", "--ring", "--sidebar-ring"] as const;

/** The accent as CSS, or null for text that is no color (the theme's own values stay). */
export const accentCss = typedHexValue;

export function applyAccent(root: HTMLElement, accent: string): void {
  const css = accentCss(accent);
  for (const name of ACCENT_PROPERTIES) {
    if (css === null) root.style.removeProperty(name);
    else root.style.setProperty(name, css);
  }
}

export function applyReduceMotion(root: HTMLElement, on: boolean): void {
  if (on) root.setAttribute("data-reduce-motion", "true");
  else root.removeAttribute("data-reduce-motion");
  // Animations already running on mounted elements stop too, not only new ones.
  MotionGlobalConfig.skipAnimations = on;
}

const SYSTEM_REDUCED_MOTION = "(prefers-reduced-motion: reduce)";

function followSystemMotion(listener: () => void): () => void {
  const list = window.matchMedia?.(SYSTEM_REDUCED_MOTION);
  list?.addEventListener?.("change", listener);
  return () => list?.removeEventListener?.("change", listener);
}
const systemReducesMotion = (): boolean => window.matchMedia?.(SYSTEM_REDUCED_MOTION).matches === true;

/** Motion is off when the studio's setting or the system's preference says so. */
export function useReducedMotion(): boolean {
  const setting = useStudio((s) => s.settings.reduceMotion);
  const system = useSyncExternalStore(followSystemMotion, systemReducesMotion, () => false);
  return setting || system;
}

// Before paint, so a screen never shows one frame in the old accent or motion.
const useBeforePaint = typeof window === "undefined" ? useEffect : useLayoutEffect;

export function StudioPreferences({ children }: { children: ReactNode }) {
  const accent = useStudio((s) => s.settings.accentColor);
  const reduceMotion = useReducedMotion();

  useBeforePaint(() => applyAccent(document.documentElement, accent), [accent]);
  useBeforePaint(() => applyReduceMotion(document.documentElement, reduceMotion), [reduceMotion]);

  // Always the same element, so that turning the switch does not remount the studio.
  return (
    <MotionConfig reducedMotion={reduceMotion ? "always" : "never"} skipAnimations={reduceMotion}>
      {children}
    </MotionConfig>
  );
}

import {
  useEffect,
  useLayoutEffect,
  useSyncExternalStore,
  type ComponentProps,
  type ReactElement,
  type ReactNode,
} from "react";
import { whenIdle } from "@/lib/idle";
import type * as TooltipModule from "./tooltip";

type Tooltips = typeof TooltipModule;

// The frame's tooltips (the popper, the layers and a root per trigger) would
// cost the first screen's script and its mount: they come once the page is
// idle after the first paint, or on the first pointer move or key before that.
let tooltips: Tooltips | null = null;
let loading = false;
let armed = false;
let waiting = false;
// Where the focus was when the plain triggers gave way to the real ones.
let focusPath: number[] | null = null;
const listeners = new Set<() => void>();

const shown = (): Tooltips | null => (armed ? tooltips : null);

function notify(): void {
  if (shown() === null) return;
  const active = document.activeElement;
  focusPath = active && active !== document.body ? pathOf(active) : null;
  for (const listener of listeners) listener();
}

function load(): void {
  if (loading) return;
  loading = true;
  import("./tooltip").then(
    (m) => {
      tooltips = m;
      notify();
    },
    (error: unknown) => {
      loading = false;
      console.error("[Pigmora] The tooltips could not be loaded:", error);
    },
  );
}

const ARMING_EVENTS = ["pointermove", "keydown"] as const;

function arm(): void {
  if (armed) return;
  armed = true;
  for (const type of ARMING_EVENTS) window.removeEventListener(type, arm, true);
  load();
  notify();
}

function waitToArm(): void {
  if (waiting || armed) return;
  waiting = true;
  for (const type of ARMING_EVENTS) window.addEventListener(type, arm, { capture: true, passive: true });
  whenIdle(arm);
}

function pathOf(element: Element): number[] {
  const path: number[] = [];
  for (let node: Element | null = element; node?.parentElement; node = node.parentElement) {
    path.unshift(Array.prototype.indexOf.call(node.parentElement.children, node));
  }
  return path;
}

function elementAt(path: readonly number[]): Element | null {
  let node: Element | null = document.documentElement;
  for (const index of path) node = node?.children[index] ?? null;
  return node;
}

// The real trigger replaces the plain one in the same place, with the same
// markup: a focused trigger stays focused.
function keepFocus(): void {
  const path = focusPath;
  focusPath = null;
  if (path === null || (document.activeElement && document.activeElement !== document.body)) return;
  const element = elementAt(path);
  if (element instanceof HTMLElement) element.focus({ preventScroll: true });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function useTooltips(): Tooltips | null {
  const loaded = useSyncExternalStore(subscribe, shown, () => null);
  useEffect(() => {
    if (!loaded) waitToArm();
  }, [loaded]);
  useLayoutEffect(() => {
    if (loaded) keepFocus();
  }, [loaded]);
  return loaded;
}

/** A tooltip provider whose library comes after the first paint. */
export function DeferredTooltipProvider({ delayDuration, children }: { delayDuration: number; children: ReactNode }) {
  const t = useTooltips();
  return t ? <t.TooltipProvider delayDuration={delayDuration}>{children}</t.TooltipProvider> : children;
}

/** `children` (one element) with a tooltip once the library has come. */
export function DeferredTooltip({
  content,
  side,
  children,
}: {
  content: ReactNode;
  side?: ComponentProps<Tooltips["TooltipContent"]>["side"];
  children: ReactElement;
}) {
  const t = useTooltips();
  if (!t) return children;
  return (
    <t.Tooltip>
      <t.TooltipTrigger asChild>{children}</t.TooltipTrigger>
      <t.TooltipContent side={side}>{content}</t.TooltipContent>
    </t.Tooltip>
  );
}

// Space shuffles the generator, and the bench times it from the key press to
// the frame that shows the new colors.

import { afterNextPaint } from "@/lib/afterNextPaint";
import { timingMark } from "@/lib/userTiming";

export const SHUFFLE_START_MARK = "generator:shuffle:start";
export const SHUFFLE_PAINTED_MARK = "generator:shuffle:painted";

interface KeyLike {
  code: string;
  target: EventTarget | null;
  defaultPrevented: boolean;
}

function isTextField(element: Element): boolean {
  if (element.tagName === "INPUT" || element.tagName === "TEXTAREA" || element.tagName === "SELECT") {
    return true;
  }
  const editable = element.closest("[contenteditable]");
  return editable !== null && editable.getAttribute("contenteditable") !== "false";
}

/**
 * Space on anything inside the screen's container but a text field. Popups
 * render outside the container and keep their keys; so does a control that
 * has already used the key (the rule select opens on Space).
 */
export function isShuffleKey(event: KeyLike, container: Element | null): boolean {
  if (event.code !== "Space" || event.defaultPrevented) return false;
  const target = event.target;
  if (!(target instanceof Element) || container === null || !container.contains(target)) {
    return false;
  }
  return !isTextField(target);
}

export function markShuffleStart(): void {
  timingMark(SHUFFLE_START_MARK);
}

/** Marks the end of a shuffle once the committed colors have been painted. */
export function markShufflePaintedAfterNextFrame(): void {
  const mark = (): void => {
    timingMark(SHUFFLE_PAINTED_MARK);
  };
  if (typeof requestAnimationFrame !== "function") return mark();
  afterNextPaint(mark);
}

import { useEffect, useState } from "react";

const NOTHING_SEEN = Symbol("nothing seen");

/**
 * False while `key` is new, true once the next frame is painted: a long list
 * draws what is in view first and the rest after that frame. The rest waits
 * for the paint itself (a frame callback, then a task), so input and timers
 * that came in meanwhile are served before it.
 */
export function useFrameAfter(key: unknown): boolean {
  const [seen, setSeen] = useState<unknown>(NOTHING_SEEN);
  useEffect(() => {
    if (seen === key) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setSeen(key), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [key, seen]);
  return seen === key;
}

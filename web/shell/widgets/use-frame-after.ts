import { useEffect, useState } from "react";
import { afterNextPaint } from "@/lib/afterNextPaint";

const NOTHING_SEEN = Symbol("nothing seen");

/**
 * False while `key` is new, true once the next frame is painted: a long list
 * draws what is in view first and the rest after that frame. The rest waits
 * for the paint itself, so input and timers that came in meanwhile are
 * served before it.
 */
export function useFrameAfter(key: unknown): boolean {
  const [seen, setSeen] = useState<unknown>(NOTHING_SEEN);
  useEffect(() => {
    if (seen === key) return;
    return afterNextPaint(() => setSeen(key));
  }, [key, seen]);
  return seen === key;
}

import { useEffect, useState } from "react";

const NOTHING_SEEN = Symbol("nothing seen");

/**
 * False while `key` is new, true from the next frame on: a long list draws
 * what is in view first and the rest a frame later.
 */
export function useFrameAfter(key: unknown): boolean {
  const [seen, setSeen] = useState<unknown>(NOTHING_SEEN);
  useEffect(() => {
    if (seen === key) return;
    const frame = requestAnimationFrame(() => setSeen(key));
    return () => cancelAnimationFrame(frame);
  }, [key, seen]);
  return seen === key;
}

import { formatDistance } from "date-fns";
import { now } from "@/color/random";

/**
 * The distance between a time and now in English words: "5 minutes ago",
 * "in about 2 hours". Times are milliseconds since the epoch; `at` defaults
 * to the studio clock, so it agrees with the store's timestamps.
 */
export function formatRelativeTime(time: number, at: number = now()): string {
  // A record restored from an old or hand-edited file may carry no usable
  // time; the library throws on those, and one bad row must not take the
  // whole screen down.
  if (!Number.isFinite(time) || !Number.isFinite(at)) return "";
  try {
    return formatDistance(time, at, { addSuffix: true });
  } catch {
    // Finite but beyond the range a Date can hold.
    return "";
  }
}

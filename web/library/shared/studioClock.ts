// One clock for every relative time on screen ("5 minutes ago"). It ticks
// only while something shows a relative time, so an idle studio with no such
// screen open runs no timer.
import { useSyncExternalStore } from "react";
import { now } from "@/color/random";
import { formatRelativeTime } from "./formatRelativeTime";

/** Often enough for minute-level wording, rare enough to cost nothing. */
export const STUDIO_CLOCK_TICK_MS = 30_000;

// Added to the studio clock: the end-to-end tests move time on with it.
let shift = 0;
let current = now();
let timer: ReturnType<typeof setInterval> | null = null;
const listeners = new Set<() => void>();

const reading = (): number => now() + shift;

function tick(): void {
  current = reading();
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  if (timer === null) {
    current = reading();
    timer = setInterval(tick, STUDIO_CLOCK_TICK_MS);
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  };
}

function snapshot(): number {
  // With nobody watching the value is not kept up to date: the first screen
  // that mounts must not start from an old reading. A second's tolerance keeps
  // repeated reads in one render equal.
  if (timer === null) {
    const fresh = reading();
    if (Math.abs(fresh - current) >= 1000) current = fresh;
  }
  return current;
}

/** The studio clock as of its last tick (milliseconds since the epoch). */
export function useStudioNow(): number {
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}

/**
 * `time` as "5 minutes ago", moving on while the screen stays open. A record
 * made since the last tick reads as just now, not "in less than a minute".
 */
export function useRelativeTime(time: number): string {
  const at = useStudioNow();
  const madeSinceTick = time > at && time <= reading();
  return formatRelativeTime(time, madeSinceTick ? time : at);
}

/** Moves the studio clock on by `ms` and ticks at once. */
export function advanceStudioClock(ms: number): void {
  shift += ms;
  tick();
}

/** Back to the plain clock (tests). */
export function resetStudioClock(): void {
  shift = 0;
  current = reading();
}

declare global {
  interface Window {
    /** End-to-end hook: moves every relative time on by `ms`. */
    __pigmoraAdvanceClock?: (ms: number) => void;
  }
}

if (typeof window !== "undefined") window.__pigmoraAdvanceClock = advanceStudioClock;

import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";
import { whenIdle } from "./whenIdle";

/** Joins classes; of two that set the same property the later one stays. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

/**
 * `own` with a caller's classes over it. No two of `own` may set the same
 * property: with nothing from the caller they are taken as written, unmerged.
 */
export function withClasses(own: string, extra: string | undefined): string {
  return extra ? cn(own, extra) : own;
}

/**
 * tailwind-merge builds its tables on its first call, about 10 ms at start-up.
 * Nothing the first screen draws needs a merge, so they are built once the
 * page is idle, before a later screen asks for one.
 */
export function prepareClassMerge(): () => void {
  return whenIdle(() => void twMerge("p-0"));
}

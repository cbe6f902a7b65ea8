import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";
import { whenIdle } from "./whenIdle";

/** Joins classes; of two that set the same property the later one stays. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

/**
 * tailwind-merge builds its tables on its first call, about 10 ms at start-up.
 * Nothing the first screen draws needs a merge, so they are built once the
 * page is idle, before a later screen asks for one.
 */
export function prepareClassMerge(): () => void {
  return whenIdle(() => void twMerge("p-0"));
}

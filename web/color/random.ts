// The engine's only sources of chance and time. Tests swap them; the product
// never seeds or stores a draw.

type Source = () => number;

const platformRandom: Source = () => Math.random();
const platformClock: Source = () => Date.now();

let draw: Source = platformRandom;
let clock: Source = platformClock;

/** A uniform draw in [0, 1). */
export function random(): number {
  return draw();
}

/** Milliseconds since the epoch. */
export function now(): number {
  return clock();
}

/** Replace the uniform draw; null restores the platform's generator. */
export function setRandomSource(fn: Source | null): void {
  draw = fn ?? platformRandom;
}

/** Replace the clock; null restores the platform's clock. */
export function setClock(fn: Source | null): void {
  clock = fn ?? platformClock;
}

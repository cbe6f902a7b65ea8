// Shared by the TypeScript benches.

export const RUNS = 7;

/** Best of RUNS runs, after one warm-up, in milliseconds. */
export function time(work: () => unknown): number {
  work();
  let best = Infinity;
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    work();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

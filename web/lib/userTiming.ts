// Timing entries the benches and tests read. Each name keeps at most
// `USER_TIMING_LIMIT` entries, so a long session does not collect them
// without end: past that, the older ones of the name are dropped.
export const USER_TIMING_LIMIT = 5000;

const counts = new Map<string, number>();

function make(name: string, kind: "mark" | "measure", add: () => void): void {
  if (typeof performance === "undefined") return;
  const key = `${kind}:${name}`;
  const seen = counts.get(key) ?? 0;
  const full = seen >= USER_TIMING_LIMIT;
  try {
    if (full && kind === "mark") performance.clearMarks(name);
    else if (full) performance.clearMeasures(name);
    add();
    counts.set(key, full ? 1 : seen + 1);
  } catch {
    // no user timing here
  }
}

export function timingMark(name: string): void {
  make(name, "mark", () => performance.mark(name));
}

export function timingMeasure(name: string, options: PerformanceMeasureOptions): void {
  make(name, "measure", () => performance.measure(name, options));
}

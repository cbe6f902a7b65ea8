import { USER_TIMING_LIMIT, timingMark, timingMeasure } from "./userTiming";

describe("timing entries", () => {
  afterEach(() => {
    performance.clearMarks();
    performance.clearMeasures();
  });

  it.each([
    ["mark", (name: string) => timingMark(name)],
    ["measure", (name: string) => timingMeasure(name, { start: performance.now() })],
  ] as const)("keep at most the limit of each %s name, then start again", (kind, add) => {
    for (let i = 0; i < USER_TIMING_LIMIT; i++) add("kept");
    add("other");
    expect(performance.getEntriesByName("kept", kind)).toHaveLength(USER_TIMING_LIMIT);
    add("kept");
    expect(performance.getEntriesByName("kept", kind)).toHaveLength(1);
    // Another name keeps its own.
    expect(performance.getEntriesByName("other", kind)).toHaveLength(1);
  });
});

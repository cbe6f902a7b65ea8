// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { setClock } from "@/color/random";
import { STUDIO_CLOCK_TICK_MS, advanceStudioClock, resetStudioClock, useRelativeTime } from "./studioClock";

const MINUTE = 60_000;
const base = Date.UTC(2026, 6, 15, 12, 0, 0);
let clock = base;

function Time({ at, id }: { at: number; id: string }) {
  return <span data-testid={id}>{useRelativeTime(at)}</span>;
}
const shown = (id = "t") => screen.getByTestId(id).textContent;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  clock = base;
  setClock(() => clock);
  resetStudioClock();
});

afterEach(() => {
  vi.useRealTimers();
  setClock(null);
  resetStudioClock();
});

// Time passes for the studio; the interval is what lets the screen see it.
function pass(ms: number) {
  clock += ms;
  act(() => vi.advanceTimersByTime(ms));
}

describe("the studio clock", () => {
  it("moves a time on while the screen stays open, one tick at a time", () => {
    render(<Time at={base} id="t" />);
    expect(shown()).toBe("less than a minute ago");
    pass(STUDIO_CLOCK_TICK_MS * 4);
    expect(shown()).toBe("2 minutes ago");
    pass(10 * MINUTE);
    expect(shown()).toBe("12 minutes ago");
  });

  it("starts a newly shown screen from the present, not from an old tick", () => {
    const first = render(<Time at={base} id="t" />);
    first.unmount();
    clock += 3 * 60 * MINUTE;
    render(<Time at={base} id="t" />);
    expect(shown()).toBe("about 3 hours ago");
  });

  it("reads a record made since the last tick as just now", () => {
    const view = render(<Time at={base} id="t" />);
    clock += 20_000;
    view.rerender(
      <>
        <Time at={base} id="t" />
        <Time at={clock} id="new" />
      </>,
    );
    expect(shown("new")).toBe("less than a minute ago");
  });

  it("keeps one timer for every time shown and none once they are gone", () => {
    const view = render(
      <>
        <Time at={base} id="a" />
        <Time at={base - MINUTE} id="b" />
      </>,
    );
    expect(vi.getTimerCount()).toBe(1);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("moves on at once when the seam shifts it", () => {
    render(<Time at={base} id="t" />);
    act(() => advanceStudioClock(10 * MINUTE));
    expect(shown()).toBe("10 minutes ago");
    act(() => window.__pigmoraAdvanceClock?.(50 * MINUTE));
    expect(shown()).toBe("about 1 hour ago");
  });
});

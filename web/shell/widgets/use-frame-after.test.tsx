// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { useFrameAfter } from "./use-frame-after";

// Frame callbacks run only when a test says a frame starts.
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 1;
const startFrame = () =>
  act(() => {
    const due = [...frames.values()];
    frames = new Map();
    for (const callback of due) callback(performance.now());
  });
const runTasks = () => act(() => vi.runOnlyPendingTimers());

beforeEach(() => {
  vi.useFakeTimers();
  frames = new Map();
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    frames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => void frames.delete(id));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function Probe({ value }: { value: unknown }) {
  return <output data-testid="after">{String(useFrameAfter(value))}</output>;
}
const after = () => screen.getByTestId("after").textContent;

describe("useFrameAfter", () => {
  it("turns true only once the next frame is painted, and false again for a new key", () => {
    const { rerender } = render(<Probe value="a" />);
    for (const key of ["a", "b"]) {
      if (key !== "a") rerender(<Probe value={key} />);
      expect(after()).toBe("false");
      // The frame's callbacks run before it paints: the rest still waits.
      startFrame();
      expect(after()).toBe("false");
      runTasks();
      expect(after()).toBe("true");
    }
  });

  it("leaves nothing waiting once its list is gone", () => {
    const { unmount } = render(<Probe value="a" />);
    unmount();
    expect(frames.size).toBe(0);
    const { unmount: unmountLater } = render(<Probe value="b" />);
    startFrame();
    unmountLater();
    expect(vi.getTimerCount()).toBe(0);
  });
});

// @vitest-environment jsdom
// A file of its own: frames requested under fake timers never run afterwards,
// which would stall the first refresh of every later screen in the same page.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { installAutoLockMonitor, useSecurity } from "@/store";
import { resetStudio } from "@/shell/test-support";
import { SecurityCenterScreen } from "./SecurityCenterScreen";

const idle = () =>
  within(screen.getByTestId("security-autolock"))
    .getAllByTestId("status-row")
    .find((r) => r.dataset.label === "Idle time")
    ?.querySelector('[data-slot="status-value"]')?.textContent;

beforeEach(resetStudio);
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it("counts idle time once a second from the first second on, and falls back after the mouse moves", () => {
  vi.useFakeTimers({ now: new Date("2026-07-03T10:00:00Z") });
  useSecurity.setState({ appState: "unlocked", sessionUnlocked: true, refreshAudit: () => new Promise<void>(() => undefined) });
  const remove = installAutoLockMonitor(window);
  try {
    fireEvent.mouseMove(window);
    act(() => vi.advanceTimersByTime(5_000));
    render(<SecurityCenterScreen />);
    expect(idle()).toBe("0m 0s");
    act(() => vi.advanceTimersByTime(999));
    expect(idle()).toBe("0m 0s");
    act(() => vi.advanceTimersByTime(1));
    expect(idle()).toBe("0m 6s");
    act(() => vi.advanceTimersByTime(119_000));
    expect(idle()).toBe("2m 5s");
    act(() => vi.advanceTimersByTime(400));
    fireEvent.mouseMove(window);
    act(() => vi.advanceTimersByTime(600));
    expect(idle()).toBe("0m 0s");
  } finally {
    remove();
  }
});

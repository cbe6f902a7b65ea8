// @vitest-environment jsdom
// A file of its own: frames requested under fake timers never run afterwards,
// which would stall the first refresh of every later screen in the same page.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { installAutoLockMonitor, useSecurity } from "@/store";
import { resetStudio } from "@/shell/test-support";
import { SecurityCenterScreen } from "./SecurityCenterScreen";

// Counts the renders of every status line by label; each still draws the real row.
const rowRenders = vi.hoisted(() => new Map<string, number>());
vi.mock("./StatusRow", async (importOriginal) => {
  const real = await importOriginal<typeof import("./StatusRow")>();
  return {
    StatusRow: (props: Parameters<typeof real.StatusRow>[0]) => {
      rowRenders.set(props.label, (rowRenders.get(props.label) ?? 0) + 1);
      return real.StatusRow(props);
    },
  };
});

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

it("shows the idle time at once, counts it once a second, and falls back after the mouse moves", () => {
  vi.useFakeTimers({ now: new Date("2026-07-03T10:00:00Z") });
  useSecurity.setState({ appState: "unlocked", sessionUnlocked: true, refreshAudit: () => new Promise<void>(() => undefined) });
  const remove = installAutoLockMonitor(window);
  try {
    fireEvent.mouseMove(window);
    act(() => vi.advanceTimersByTime(5_000));
    render(<SecurityCenterScreen />);
    expect(idle()).toBe("0m 5s");
    act(() => vi.advanceTimersByTime(999));
    expect(idle()).toBe("0m 5s");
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

it("redraws no line as the seconds go by (the idle time is written into its line), and the monitor line when the monitor stops", () => {
  vi.useFakeTimers({ now: new Date("2026-07-03T10:00:00Z") });
  useSecurity.setState({
    appState: "unlocked",
    sessionUnlocked: true,
    autoLockMinutes: 15,
    refreshAudit: () => new Promise<void>(() => undefined),
  });
  const status = () =>
    within(screen.getByTestId("security-autolock"))
      .getAllByTestId("status-row")
      .find((r) => r.dataset.label === "Status")
      ?.querySelector('[data-slot="status-value"]')?.textContent;
  const remove = installAutoLockMonitor(window);
  try {
    render(<SecurityCenterScreen />);
    // Past the first frame's audit refresh, so only the ticks are left.
    act(() => vi.advanceTimersByTime(100));
    expect(status()).toBe("Monitoring activity");
    const before = new Map(rowRenders);
    act(() => vi.advanceTimersByTime(10_000));
    expect(idle()).toBe("0m 10s");
    const redrawn = [...rowRenders].filter(([label, n]) => n !== before.get(label)).map(([label]) => label);
    expect(redrawn).toEqual([]);
  } finally {
    remove();
  }
  act(() => vi.advanceTimersByTime(1_000));
  expect(status()).toBe("Disabled");
});

it("keeps the idle line one line high, stops counting while the studio is hidden and is right again at once when it shows", () => {
  vi.useFakeTimers({ now: new Date("2026-07-03T10:00:00Z") });
  useSecurity.setState({ appState: "unlocked", sessionUnlocked: true, refreshAudit: () => new Promise<void>(() => undefined) });
  const visibility = vi.spyOn(document, "visibilityState", "get");
  const show = (state: DocumentVisibilityState) =>
    act(() => {
      visibility.mockReturnValue(state);
      document.dispatchEvent(new Event("visibilitychange"));
    });
  const remove = installAutoLockMonitor(window);
  try {
    fireEvent.mouseMove(window);
    render(<SecurityCenterScreen />);
    const line = within(screen.getByTestId("security-autolock"))
      .getAllByTestId("status-row")
      .find((r) => r.dataset.label === "Idle time");
    expect(line?.classList.contains("studio-live-line")).toBe(true);
    act(() => vi.advanceTimersByTime(3_000));
    expect(idle()).toBe("0m 3s");

    show("hidden");
    const before = rowRenders.get("Idle time");
    act(() => vi.advanceTimersByTime(60_000));
    expect([idle(), rowRenders.get("Idle time")]).toEqual(["0m 3s", before]);

    show("visible");
    expect(idle()).toBe("1m 3s");
    act(() => vi.advanceTimersByTime(1_000));
    expect(idle()).toBe("1m 4s");
  } finally {
    remove();
    visibility.mockRestore();
  }
});

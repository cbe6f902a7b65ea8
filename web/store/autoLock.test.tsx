// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { freshModules, type Modules } from "./tools/freshModules";
import { installMemoryStorage } from "./tools/memoryStorage";

const T0 = 1_700_000_000_000;
let m: Modules;
let monitor: typeof import("./autoLock");
let locks: number;
let elapsed: number;
const removals: (() => void)[] = [];

async function setup(minutes: number, install = true): Promise<void> {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  vi.setSystemTime(T0);
  // jsdom's own storage starts a timer per write, which would blur the timer counts.
  installMemoryStorage();
  m = await freshModules();
  monitor = await import("./autoLock");
  locks = 0;
  elapsed = 0;
  const lockStudio = m.security.useSecurity.getState().lockStudio;
  m.security.useSecurity.setState({
    sessionUnlocked: true,
    appState: "unlocked",
    autoLockMinutes: minutes,
    lockStudio: () => {
      locks++;
      return lockStudio();
    },
  });
  if (install) removals.push(monitor.installAutoLockMonitor(window));
}

/** Moves the clock to `seconds` after installation. */
function at(seconds: number): void {
  vi.advanceTimersByTime(seconds * 1000 - elapsed);
  elapsed = seconds * 1000;
}

const locked = () => m.security.useSecurity.getState().appState === "locked";
const move = () => window.dispatchEvent(new MouseEvent("mousemove"));

afterEach(() => {
  // Each test loads its own modules; their monitors must not hear the next test's events.
  removals.splice(0).forEach((remove) => remove());
  vi.useRealTimers();
});

describe("the idle monitor", () => {
  it("with a timeout of 0 never arms a timer and never locks", async () => {
    await setup(0);
    at(5);
    move();
    window.dispatchEvent(new Event("blur"));
    expect(vi.getTimerCount()).toBe(1); // the poll alone
    at(7200);
    expect(locked()).toBe(false);
  });

  it("locks 60 s after one move with a 1-minute timeout", async () => {
    await setup(1);
    at(15);
    move();
    expect(vi.getTimerCount()).toBe(2);
    at(74.999);
    expect(locked()).toBe(false);
    at(75);
    expect(locked()).toBe(true);
    expect(m.security.useSecurity.getState().sessionUnlocked).toBe(false);
    at(300);
    expect(locks).toBe(1);
  });

  it("after a blur the poll locks at its first tick past 60 s of idle time", async () => {
    await setup(1);
    at(15);
    move();
    at(35);
    const before = monitor.lastActivityAt;
    window.dispatchEvent(new Event("blur"));
    expect(monitor.lastActivityAt).toBe(before);
    // The timer now falls due at 95 s; the poll ticks at 90 s.
    at(89.999);
    expect(locked()).toBe(false);
    at(90);
    expect(locked()).toBe(true);
    at(120);
    expect(locks).toBe(1);
  });

  it("without any event the poll locks once the timeout has passed since installation", async () => {
    await setup(1);
    at(59.999);
    expect(locked()).toBe(false);
    at(60);
    expect(locked()).toBe(true);
  });

  it("activity while locked moves the time but arms nothing", async () => {
    await setup(1);
    m.security.useSecurity.setState({ sessionUnlocked: false, appState: "locked" });
    at(10);
    move();
    expect(monitor.lastActivityAt).toBe(T0 + 10_000);
    expect(vi.getTimerCount()).toBe(1);
  });

  it("an unlock after a long idle time starts the idle period afresh", async () => {
    await setup(1);
    m.security.useSecurity.setState({ sessionUnlocked: false, appState: "locked" });
    at(600);
    m.security.useSecurity.setState({ sessionUnlocked: true, appState: "unlocked" });
    expect(monitor.lastActivityAt).toBe(T0 + 600_000);
    at(630);
    expect(locked()).toBe(false);
    at(660);
    expect(locked()).toBe(true);
  });

  it("a longer timeout chosen while a timer runs: the old timer finds too little idle time", async () => {
    await setup(1);
    at(1);
    move(); // timer due at 61 s
    at(31);
    m.security.setAutoLockMinutes(2); // the idle period restarts at 31 s
    at(179.999);
    expect(locked()).toBe(false);
    at(180); // first poll tick with 120 s idle
    expect(locked()).toBe(true);
  });

  it("a timeout turned off while a timer runs keeps the studio open", async () => {
    await setup(1);
    at(1);
    move();
    at(10);
    m.security.setAutoLockMinutes(0);
    at(3600);
    expect(locked()).toBe(false);
  });

  it("any activity re-arms with the new timeout", async () => {
    await setup(1);
    at(1);
    move();
    m.security.setAutoLockMinutes(3);
    at(2);
    move(); // armed for 180 s: due at 182 s
    at(181.999);
    expect(locked()).toBe(false);
    at(182);
    expect(locked()).toBe(true);
  });

  it.each(["mousemove", "keydown", "click", "scroll", "touchstart"])("counts a window %s as activity", async (name) => {
    await setup(1);
    at(20);
    window.dispatchEvent(new Event(name));
    expect(monitor.lastActivityAt).toBe(T0 + 20_000);
  });

  it("counts only window-level events", async () => {
    await setup(1);
    const panel = document.body.appendChild(document.createElement("div"));
    at(20);
    panel.dispatchEvent(new Event("scroll"));
    expect(monitor.lastActivityAt).toBe(T0);
    panel.dispatchEvent(new MouseEvent("mousemove", { bubbles: true }));
    expect(monitor.lastActivityAt).toBe(T0 + 20_000);
  });

  it("removal drops listeners, timers and the monitoring flag", async () => {
    await setup(1, false);
    expect(monitor.autoLockMonitoring).toBe(false);
    const remove = monitor.installAutoLockMonitor(window);
    removals.push(remove);
    expect(monitor.autoLockMonitoring).toBe(true);
    expect(monitor.installAutoLockMonitor(window)).toBe(remove);
    move();
    remove();
    expect(monitor.autoLockMonitoring).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    at(30);
    move();
    expect(monitor.lastActivityAt).toBe(T0);
    at(600);
    expect(locked()).toBe(false);
  });

  it("useAutoLock installs on the first render only and removes on unmount", async () => {
    await setup(1, false);
    const { rerender, unmount } = renderHook(() => monitor.useAutoLock());
    rerender();
    rerender();
    expect(monitor.autoLockMonitoring).toBe(true);
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(monitor.autoLockMonitoring).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("the public entry shows the live values", async () => {
    await setup(1, false);
    const store = await import("./index");
    expect(store.autoLockMonitoring).toBe(false);
    removals.push(monitor.installAutoLockMonitor(window));
    at(42);
    move();
    expect(store.autoLockMonitoring).toBe(true);
    expect(store.lastActivityAt).toBe(T0 + 42_000);
    expect(store.AUTO_LOCK_ACTIVITY_EVENTS).toEqual(["mousemove", "keydown", "click", "scroll", "touchstart"]);
  });
});

// @vitest-environment jsdom
import { StrictMode } from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { hydrateRoot } from "react-dom/client";
import { renderToString } from "react-dom/server";
import type { AppState } from "@/store/types";
import { installDomStubs } from "@/shell/ui/test-stubs";

installDomStubs();

// The gate starts the sequence once per page load, so each test loads fresh modules.
async function freshGate(bootStudio: () => Promise<void> = () => new Promise(() => undefined)) {
  vi.resetModules();
  const [{ SessionGate }, store] = await Promise.all([import("./SessionGate"), import("@/store")]);
  const boot = vi.fn(bootStudio);
  store.useSecurity.setState({ bootStudio: boot });
  const setAppState = (appState: AppState, workspaceLoaded = true) =>
    act(() => store.useSecurity.setState({ appState, workspaceLoaded }));
  const gate = () => (
    <SessionGate>
      <p>Studio</p>
    </SessionGate>
  );
  return { SessionGate, store, boot, setAppState, gate };
}

const shown = () =>
  document.querySelector("[data-slot=splash-screen]")
    ? "splash"
    : document.querySelector("[data-slot=lock-screen]")
      ? "lock"
      : screen.queryByText("Studio")
        ? "studio"
        : "nothing";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("what the gate shows", () => {
  it("follows appState through its three values", async () => {
    const { gate, setAppState } = await freshGate();
    render(gate());
    expect(shown()).toBe("splash");
    setAppState("unlocked");
    expect(shown()).toBe("studio");
    setAppState("locked");
    expect(shown()).toBe("lock");
    setAppState("unlocked");
    expect(shown()).toBe("studio");
  });
});

describe("the studio before the stored workspace is in it", () => {
  it("is not shown: the splash stays until the load is done", async () => {
    const { gate, setAppState, store } = await freshGate();
    render(gate());
    setAppState("unlocked", false);
    expect(shown()).toBe("splash");
    act(() => store.useSecurity.setState({ workspaceLoaded: true }));
    expect(shown()).toBe("studio");
  });
});

describe("start-up", () => {
  it("calls bootStudio once per page load, even with a second mount and strict effects", async () => {
    const { gate, boot } = await freshGate();
    const first = render(<StrictMode>{gate()}</StrictMode>);
    first.unmount();
    render(gate());
    expect(boot).toHaveBeenCalledTimes(1);
  });

  it("is started once by the page before it hydrates; the gate then starts no second one", async () => {
    const { gate, boot } = await freshGate();
    const { startBoot } = await import("./SessionGate");
    startBoot();
    startBoot();
    render(gate());
    expect(boot).toHaveBeenCalledTimes(1);
  });

  it("hydrates the prerendered splash when the sequence finished first, then shows the studio", async () => {
    const { gate, store } = await freshGate(async () => {
      store.useSecurity.setState({ appState: "unlocked", workspaceLoaded: true });
    });
    const { startBoot } = await import("./SessionGate");
    const container = document.createElement("div");
    container.innerHTML = renderToString(gate());
    document.body.append(container);
    expect(container.querySelector("[data-slot=splash-screen]")).not.toBeNull();
    startBoot();
    await act(async () => undefined);
    const recoverable = vi.fn();
    await act(async () => {
      hydrateRoot(container, gate(), { onRecoverableError: recoverable });
    });
    expect(recoverable).not.toHaveBeenCalled();
    expect(container.textContent).toBe("Studio");
    container.remove();
  });

  it("does not start when the gate first mounts in another state", async () => {
    const { gate, boot, setAppState } = await freshGate();
    setAppState("locked");
    render(gate());
    expect(boot).not.toHaveBeenCalled();
  });

  it("shows the studio once the sequence unlocks", async () => {
    let finish = () => undefined as void;
    const { gate, store } = await freshGate(
      () =>
        new Promise<void>((resolve) => {
          finish = () => {
            store.useSecurity.setState({ appState: "unlocked", workspaceLoaded: true });
            resolve();
          };
        }),
    );
    render(gate());
    await act(async () => finish());
    expect(shown()).toBe("studio");
  });

  it.each([
    ["rejects", () => Promise.reject(new Error("no crypto"))],
    ["ends still booting", () => Promise.resolve()],
  ])("offers a reload on the splash when the sequence %s", async (_name, bootStudio) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { gate } = await freshGate(bootStudio);
    const reload = vi.fn();
    vi.stubGlobal("location", { ...window.location, reload });
    const first = render(gate());
    await act(async () => undefined);
    // A gate mounted again (after a crash screen, say) still offers it.
    first.unmount();
    render(gate());
    expect(shown()).toBe("splash");
    expect(screen.queryByRole("alert")?.textContent).toContain("could not open your workspace");
    fireEvent.click(screen.getByRole("button", { name: "Reload" }));
    expect(reload).toHaveBeenCalledTimes(1);
    vi.unstubAllGlobals();
  });
});

describe("lock screen", () => {
  async function lockedGate(unlock: () => Promise<boolean>) {
    const fresh = await freshGate();
    const unlockSession = vi.fn(unlock);
    fresh.store.useSecurity.setState({ unlockSession });
    fresh.setAppState("locked");
    render(fresh.gate());
    return { ...fresh, unlockSession, button: () => screen.getByRole("button") as HTMLButtonElement };
  }

  it("runs one unlock at a time and is busy meanwhile", async () => {
    let answer: (ok: boolean) => void = () => undefined;
    const { unlockSession, button } = await lockedGate(
      () => new Promise<boolean>((resolve) => (answer = resolve)),
    );
    expect(button().textContent).toBe(" Unlock Studio");
    fireEvent.click(button());
    fireEvent.click(button());
    expect(unlockSession).toHaveBeenCalledTimes(1);
    expect(button().disabled).toBe(true);
    expect(button().textContent).toBe(" Unlocking…");
    await act(async () => answer(false));
    // A failed unlock leaves the screen ready for another try, with no message.
    expect(shown()).toBe("lock");
    expect(button().disabled).toBe(false);
    expect(button().textContent).toBe(" Unlock Studio");
    fireEvent.click(button());
    expect(unlockSession).toHaveBeenCalledTimes(2);
  });

  it("clears the busy mark when the unlock throws", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { button } = await lockedGate(() => Promise.reject(new Error("boom")));
    await act(async () => void fireEvent.click(button()));
    expect(button().disabled).toBe(false);
  });

  it("gives way to the studio when the unlock succeeds", async () => {
    const { store, button } = await lockedGate(async () => {
      store.useSecurity.setState({ appState: "unlocked" });
      return true;
    });
    await act(async () => void fireEvent.click(button()));
    expect(shown()).toBe("studio");
  });
});

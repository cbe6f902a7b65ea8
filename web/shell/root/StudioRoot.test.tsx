// @vitest-environment jsdom
import { StrictMode } from "react";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useSecurity, useStudio } from "@/store";
import type { StorageNotice } from "@/store/types";
import { notify } from "@/shell/ui";
import { resetStudio } from "../test-support";
import { StudioRoot } from "./StudioRoot";
import { useStorageNotice } from "./useStorageNotice";

const notice: StorageNotice = {
  kind: "set-aside",
  reason: "unreadable",
  setAsideKey: "quorvel-studio-encrypted-v1-unreadable-1",
  message: "Your saved workspace could not be opened.",
  at: 1,
};

beforeEach(async () => {
  await resetStudio();
  // The gate's own start-up is not under test here.
  useSecurity.setState({ bootStudio: () => new Promise(() => undefined) });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__pigmoraTestThrow;
});

describe("composition", () => {
  const paletteInput = () => screen.queryByPlaceholderText("Type a command or search…");
  const ctrl = (key: string) => act(() => void fireEvent.keyDown(window, { key, ctrlKey: true }));

  it("has module shortcuts and the command palette only while unlocked", { timeout: 30_000 }, async () => {
    render(<StudioRoot />);
    ctrl("3");
    ctrl("k");
    expect(useStudio.getState().activeModule).toBe("dashboard");
    expect(paletteInput()).toBeNull();

    act(() => useSecurity.setState({ appState: "unlocked", workspaceLoaded: true }));
    expect(document.querySelector('[data-module="dashboard"]')).not.toBeNull();
    ctrl("3");
    // The palette manager is loaded on first use.
    await waitFor(() => expect(document.querySelector('[data-module="palettes"]')).not.toBeNull(), {
      timeout: 20_000,
    });
    ctrl("k");
    // So is the command palette.
    await waitFor(() => expect(paletteInput()).not.toBeNull(), { timeout: 20_000 });

    act(() => useSecurity.setState({ appState: "locked" }));
    expect(paletteInput()).toBeNull();
    expect(document.querySelector("[data-slot=lock-screen]")).not.toBeNull();

    // Back on the module that was active, with the palette closed again.
    act(() => useSecurity.setState({ appState: "unlocked", workspaceLoaded: true }));
    expect(document.querySelector('[data-module="palettes"]')).not.toBeNull();
    expect(paletteInput()).toBeNull();
  });

  it("shows the crash screen for a screen that throws, and recovers to the framed dashboard", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    useSecurity.setState({ appState: "unlocked", workspaceLoaded: true });
    render(<StudioRoot />);
    window.__pigmoraTestThrow = true;
    ctrl("3");
    expect(document.querySelector("[data-slot=crash-screen]")).not.toBeNull();
    window.__pigmoraTestThrow = false;
    fireEvent.click(screen.getByRole("button", { name: "Back to dashboard" }));
    expect(document.querySelector('[data-module="dashboard"]')).not.toBeNull();
    expect(screen.queryByRole("navigation", { name: "Modules" })).not.toBeNull();
  });
});

describe("storage notice", () => {
  function Probe() {
    useStorageNotice();
    return null;
  }

  it("shows a set-aside workspace once as an error notification", () => {
    const error = vi.spyOn(notify, "error").mockImplementation(() => undefined);
    render(
      <StrictMode>
        <Probe />
      </StrictMode>,
    );
    expect(error).not.toHaveBeenCalled();
    act(() => useSecurity.setState({ storageNotice: notice }));
    expect(error).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith(notice.message);
    expect(useSecurity.getState().storageNotice).toBeNull();
  });

  it("shows a notice that was set before the studio mounted", () => {
    const error = vi.spyOn(notify, "error").mockImplementation(() => undefined);
    useSecurity.setState({ storageNotice: notice });
    render(<Probe />);
    expect(error).toHaveBeenCalledTimes(1);
  });
});

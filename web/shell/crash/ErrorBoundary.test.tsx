// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { BRAND, getAuditLog, useStudio } from "@/store";
import { resetStudio } from "../test-support";
import { ErrorBoundary } from "./ErrorBoundary";

// Throws while `failing.on` is true; the tests flip it to recover.
const failing = { on: true, value: new Error("Screen exploded") as unknown };
function Fragile() {
  if (failing.on) throw failing.value;
  return <p>All good</p>;
}

const errorId = () => document.querySelector('[data-slot="crash-error-id"]')?.textContent ?? "";
const button = (name: string) => screen.getByRole("button", { name });

function crash(value: unknown = new Error("Screen exploded")) {
  failing.on = true;
  failing.value = value;
  render(
    <ErrorBoundary>
      <Fragile />
    </ErrorBoundary>,
  );
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(async () => {
  await resetStudio();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("crash screen", () => {
  it("replaces the tree, names the error and logs it", () => {
    crash();
    expect(screen.queryByRole("heading", { name: "Something went wrong" })).not.toBeNull();
    expect(screen.queryByText("Screen exploded")).not.toBeNull();
    expect(errorId()).toMatch(/^err_[0-9a-z]+_[0-9a-z]{0,6}$/);
    expect(consoleError).toHaveBeenCalledWith(
      "[ErrorBoundary] Caught:",
      expect.any(Error),
      expect.objectContaining({ componentStack: expect.any(String) }),
    );
  });

  it("writes an app.exit audit entry with the message and the id", async () => {
    crash();
    await waitFor(() => expect(getAuditLog()).toHaveLength(1));
    expect(getAuditLog()[0]).toMatchObject({
      type: "app.exit",
      detail: `CRASH: Screen exploded [${errorId()}]`,
    });
  });

  it("still shows the crash screen when the audit write fails", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    crash();
    expect(screen.queryByText("Something went wrong")).not.toBeNull();
  });

  it("shows a thrown value that is not an error", () => {
    crash("just text");
    expect(screen.queryByText("just text")).not.toBeNull();
  });
});

describe("Back to dashboard", () => {
  it("sets the dashboard and renders the children again", () => {
    useStudio.setState({ activeModule: "palettes" });
    crash();
    failing.on = false;
    fireEvent.click(button("Back to dashboard"));
    expect(useStudio.getState().activeModule).toBe("dashboard");
    expect(screen.queryByText("All good")).not.toBeNull();
  });

  it("crashes again at once with a new id and a second audit entry when the screen still fails", async () => {
    crash();
    const first = errorId();
    await waitFor(() => expect(getAuditLog()).toHaveLength(1));
    act(() => fireEvent.click(button("Back to dashboard")));
    expect(screen.queryByText("Something went wrong")).not.toBeNull();
    expect(errorId()).not.toBe(first);
    await waitFor(() => expect(getAuditLog()).toHaveLength(2));
    expect(getAuditLog()[0]?.detail).toContain(`[${errorId()}]`);
  });
});

describe("Reload app", () => {
  it("reloads the page", () => {
    const reload = vi.fn();
    vi.stubGlobal("location", { ...window.location, reload });
    crash();
    fireEvent.click(button("Reload app"));
    expect(reload).toHaveBeenCalledTimes(1);
  });
});

describe("Copy crash report", () => {
  function stubClipboard(writeText: (text: string) => Promise<void>) {
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  }
  afterEach(() => {
    Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
  });

  it("copies the fourteen-line report with the component stack and alerts the support contact", async () => {
    const writeText = vi.fn((_text: string) => Promise.resolve());
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    stubClipboard(writeText);
    crash();
    fireEvent.click(button("Copy crash report"));
    await waitFor(() =>
      expect(alert).toHaveBeenCalledWith(
        `Crash report copied to clipboard. Send it to ${BRAND.supportEmail}`,
      ),
    );
    const report = writeText.mock.calls[0]![0];
    const lines = report.split("\n");
    expect(lines[0]).toBe("Pigmora — Crash Report");
    expect(lines[4]).toBe(`Error ID: ${errorId()}`);
    expect(lines[8]).toBe("Error: Screen exploded");
    const componentStack = report.slice(report.indexOf("Component Stack:\n") + 17);
    expect(componentStack).toContain("Fragile");
  });

  it.each([
    ["the write fails", () => stubClipboard(() => Promise.reject(new Error("denied")))],
    ["there is no clipboard", () => undefined],
  ])("shows nothing when %s", async (_name, setUp) => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    setUp();
    crash();
    fireEvent.click(button("Copy crash report"));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(alert).not.toHaveBeenCalled();
  });
});

// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { notify } from "@/shell/ui";
import { COPIED_MS, CopyButton } from "./copy-button";

function setClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, "clipboard", {
    configurable: true,
    value: writeText ? { writeText } : undefined,
  });
}

const showsCheck = () => document.querySelector(".lucide-check") !== null;

async function click(element: HTMLElement) {
  await act(async () => {
    fireEvent.click(element);
  });
}

describe("CopyButton", () => {
  let success: ReturnType<typeof vi.spyOn>;
  let error: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    success = vi.spyOn(notify, "success").mockImplementation(() => {});
    error = vi.spyOn(notify, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    ["HEX", "HEX copied"],
    [undefined, "Copied to clipboard"],
  ])("with label %s copies the value and notifies %s", async (label, message) => {
    const writeText = vi.fn(() => Promise.resolve());
    setClipboard(writeText);
    render(<CopyButton value="#6366F1" label={label} />);
    await click(screen.getByRole("button", { name: /#6366F1/ }));
    expect(writeText).toHaveBeenCalledWith("#6366F1");
    expect(success).toHaveBeenCalledWith(message);
    expect(error).not.toHaveBeenCalled();
  });

  it("shows the check mark for 1200 ms", async () => {
    vi.useFakeTimers();
    setClipboard(() => Promise.resolve());
    render(<CopyButton value="#abcdef" />);
    await click(screen.getByRole("button"));
    expect(showsCheck()).toBe(true);
    act(() => vi.advanceTimersByTime(COPIED_MS - 1));
    expect(showsCheck()).toBe(true);
    act(() => vi.advanceTimersByTime(1));
    expect(showsCheck()).toBe(false);
    expect(COPIED_MS).toBe(1200);
  });

  it("a second copy restarts the 1200 ms", async () => {
    vi.useFakeTimers();
    setClipboard(() => Promise.resolve());
    render(<CopyButton value="#abcdef" />);
    await click(screen.getByRole("button"));
    act(() => vi.advanceTimersByTime(1000));
    await click(screen.getByRole("button"));
    act(() => vi.advanceTimersByTime(1000));
    expect(showsCheck()).toBe(true);
    act(() => vi.advanceTimersByTime(200));
    expect(showsCheck()).toBe(false);
  });

  it.each([
    ["refused", () => Promise.reject(new Error("denied"))],
    ["missing", undefined],
  ])("when the clipboard is %s it notifies an error and keeps the copy icon", async (_name, writeText) => {
    setClipboard(writeText);
    render(<CopyButton value="#abcdef" label="HEX" />);
    await click(screen.getByRole("button"));
    expect(error).toHaveBeenCalledWith("Copy failed");
    expect(success).not.toHaveBeenCalled();
    expect(showsCheck()).toBe(false);
  });

  it("copies inside a clickable card without clicking the card", async () => {
    setClipboard(() => Promise.resolve());
    const onCardClick = vi.fn();
    render(
      <div onClick={onCardClick}>
        <CopyButton value="rgb(1, 2, 3)" iconOnly />
      </div>,
    );
    await click(screen.getByRole("button"));
    expect(success).toHaveBeenCalled();
    expect(onCardClick).not.toHaveBeenCalled();
  });

  it.each([
    [false, "rgb(1, 2, 3)"],
    [true, ""],
  ])("iconOnly %s shows the text %j beside the icon", (iconOnly, text) => {
    render(<CopyButton value="rgb(1, 2, 3)" iconOnly={iconOnly} />);
    const button = screen.getByRole("button");
    expect(button.getAttribute("type")).toBe("button");
    expect(button.getAttribute("title")).toBe("Copy rgb(1, 2, 3)");
    expect(button.textContent).toBe(text);
  });
});

// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { guessColorName } from "@/color";
import { installDomStubs } from "@/shell/ui/test-stubs";
import { SwatchCard } from "./swatch-card";

installDomStubs();

const token = (hex: string, extra: { locked?: boolean; name?: string } = {}) => ({
  id: "tok_1",
  hex,
  locked: false,
  ...extra,
});

const cornerLock = (container: HTMLElement) =>
  container.querySelector("svg.lucide-lock[aria-hidden]:not(button svg)");

describe("SwatchCard", () => {
  it.each([
    [true, "Unlock color", true],
    [false, "Lock color", false],
  ])("locked %s: the lock button is titled %s; corner lock %s", (locked, title, corner) => {
    const onLockToggle = vi.fn();
    const { container } = render(
      <SwatchCard color={token("#6366f1", { locked })} onLockToggle={onLockToggle} />,
    );
    fireEvent.click(screen.getByTitle(title));
    expect(onLockToggle).toHaveBeenCalledTimes(1);
    expect(cornerLock(container) !== null).toBe(corner);
  });

  it.each([
    [{}, ["Adjust color"]],
    [{ onRemove: () => {} }, ["Remove color", "Adjust color"]],
    [{ onRemove: () => {}, onLockToggle: () => {} }, ["Lock color", "Remove color", "Adjust color"]],
  ])("shows only the controls it has handlers for (%#)", (handlers, titles) => {
    render(<SwatchCard color={token("#6366f1")} {...handlers} />);
    expect(screen.getAllByRole("button").map((b) => b.title)).toEqual(titles);
  });

  it.each([
    ["#ffffff", "text-black"],
    ["#000080", "text-white"],
  ])("draws the controls and texts on %s in %s", (hex, ink) => {
    render(<SwatchCard color={token(hex)} onRemove={() => {}} />);
    expect(screen.getByTitle("Remove color").className).toContain(ink);
    expect(screen.getByText(hex.toUpperCase()).parentElement?.className).toContain(ink);
  });

  it.each([
    [{ name: "Brand Violet" }, "Brand Violet"],
    [{}, guessColorName("#6366f1")],
  ])("names the color by its token name or a guess (%#)", (extra, name) => {
    render(<SwatchCard color={token("#6366f1", extra)} />);
    expect(screen.getByText(name)).toBeTruthy();
  });

  it("hides the hex and name when showInfo is false", () => {
    render(<SwatchCard color={token("#6366f1", { name: "Ink" })} showInfo={false} />);
    expect(screen.queryByText("#6366F1")).toBeNull();
    expect(screen.queryByText("Ink")).toBeNull();
  });

  it.each([
    [true, ["#6366F1", "Ink"]],
    [false, ["Ink"]],
  ])("with showHex %s shows %j at the bottom", (showHex, texts) => {
    const { container } = render(<SwatchCard color={token("#6366f1", { name: "Ink" })} showHex={showHex} />);
    expect(screen.queryByText("#6366F1") !== null).toBe(showHex);
    expect(screen.getByText("Ink")).toBeTruthy();
    expect(container.querySelectorAll("[data-slot=swatch-hex]").length).toBe(texts.length - 1);
  });

  it("keeps clicks on its controls and in the adjust popover from reaching a card around it", async () => {
    const user = userEvent.setup();
    const onCardClick = vi.fn();
    const onRemove = vi.fn();
    render(
      <div onClick={onCardClick}>
        <SwatchCard color={token("#6366f1", { name: "Ink" })} onRemove={onRemove} />
      </div>,
    );
    await user.click(screen.getByTitle("Remove color"));
    await user.click(screen.getByTitle("Adjust color"));
    await user.click(await screen.findByRole("dialog"));
    expect(onRemove).toHaveBeenCalledTimes(1);
    expect(onCardClick).not.toHaveBeenCalled();
  });

  it("adjusts the color through the native color input of its popover", async () => {
    const user = userEvent.setup();
    const onReplace = vi.fn();
    render(<SwatchCard color={token("#6366F1", { name: "Ink" })} onReplace={onReplace} />);
    await user.click(screen.getByTitle("Adjust color"));
    const popover = await screen.findByRole("dialog");
    const input = screen.getByLabelText("Color") as HTMLInputElement;
    expect(input.value).toBe("#6366f1");
    fireEvent.change(input, { target: { value: "#112233" } });
    expect(onReplace).toHaveBeenCalledWith("#112233");
    expect(popover.textContent).toContain("Ink");
    expect(popover.textContent).toContain("rgb(99, 102, 241)");
  });
});

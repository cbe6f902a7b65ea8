// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./tooltip";
import { installDomStubs } from "./test-stubs";

installDomStubs();

function Tip() {
  return (
    <Tooltip>
      <TooltipTrigger>Row</TooltipTrigger>
      <TooltipContent>Palette Manager</TooltipContent>
    </Tooltip>
  );
}

function hover(element: HTMLElement) {
  fireEvent.pointerMove(element, { pointerType: "mouse" });
}

const isOpen = () => screen.queryByRole("tooltip") !== null;

describe("Tooltip delay", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, (tip: ReactNode) => ReactNode, number]>([
    ["with no provider it opens at once", (tip) => tip, 0],
    ["it waits for the enclosing provider's delay", (tip) => <TooltipProvider delayDuration={400}>{tip}</TooltipProvider>, 400],
    [
      "the nearest provider decides",
      (tip) => (
        <TooltipProvider delayDuration={900}>
          <TooltipProvider delayDuration={300}>{tip}</TooltipProvider>
        </TooltipProvider>
      ),
      300,
    ],
  ])("%s", (_name, wrap, delay) => {
    render(<>{wrap(<Tip />)}</>);
    hover(screen.getByText("Row"));
    if (delay > 0) {
      act(() => vi.advanceTimersByTime(delay - 1));
      expect(isOpen()).toBe(false);
    }
    act(() => vi.advanceTimersByTime(1));
    expect(isOpen()).toBe(true);
    expect(screen.getByRole("tooltip").textContent).toBe("Palette Manager");
  });
});

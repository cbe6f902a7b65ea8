// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installDomStubs } from "./test-stubs";

installDomStubs();

// Each case gets the module fresh: the tooltips arm once per page.
async function renderTips() {
  const { DeferredTooltip, DeferredTooltipProvider } = await import("./deferred-tooltip");
  render(
    <DeferredTooltipProvider delayDuration={0}>
      <DeferredTooltip content="Palette Manager">
        <button type="button">Palettes</button>
      </DeferredTooltip>
      <DeferredTooltip content="History">
        <button type="button">History</button>
      </DeferredTooltip>
    </DeferredTooltipProvider>,
  );
}

const trigger = (name: string) => screen.getByRole("button", { name });
// The real trigger marks its state; the plain one has no attribute of its own.
const isReal = (name: string) => trigger(name).hasAttribute("data-state");
const WAIT = { timeout: 10000 };

beforeEach(() => vi.resetModules());
afterEach(cleanup);

describe("DeferredTooltip", () => {
  it.each([
    ["a pointer move", () => fireEvent.pointerMove(window)],
    ["a key", () => fireEvent.keyDown(window, { key: "Tab" })],
  ])("shows the plain trigger until %s brings the tooltip", async (_name, act0) => {
    await renderTips();
    expect(isReal("Palettes")).toBe(false);
    act(act0);
    await waitFor(() => expect(isReal("Palettes")).toBe(true), WAIT);

    fireEvent.pointerMove(trigger("History"), { pointerType: "mouse" });
    await waitFor(() => expect(screen.getByRole("tooltip").textContent).toBe("History"), WAIT);
  });

  it("comes on its own once the page is idle", async () => {
    await renderTips();
    await waitFor(() => expect(isReal("History")).toBe(true), WAIT);
  });

  it("keeps the focus on a trigger focused before the tooltip came", async () => {
    await renderTips();
    const plain = trigger("History");
    plain.focus();
    act(() => fireEvent.pointerMove(window));
    await waitFor(() => expect(isReal("History")).toBe(true), WAIT);
    expect(trigger("History")).not.toBe(plain);
    expect(document.activeElement).toBe(trigger("History"));
  });
});

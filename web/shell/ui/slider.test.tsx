// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { Slider, type SliderProps } from "./slider";
import { installDomStubs } from "./test-stubs";

installDomStubs();

const thumbValues = () => screen.getAllByRole("slider").map((t) => t.getAttribute("aria-valuenow"));

describe("Slider", () => {
  it.each<[string, SliderProps, (string | null)[]]>([
    ["one thumb per value", { value: [30] }, ["30"]],
    ["value wins over defaultValue", { value: [20, 60, 80], defaultValue: [5] }, ["20", "60", "80"]],
    ["defaultValue when there is no value", { defaultValue: [10, 90] }, ["10", "90"]],
    ["two thumbs at the ends without either", {}, ["0", "100"]],
    ["the ends follow min and max", { min: 10, max: 50 }, ["10", "50"]],
  ])("%s", (_name, props, expected) => {
    render(<Slider {...props} />);
    expect(thumbValues()).toEqual(expected);
  });

  it("reports every thumb's value, stepped and clamped, in thumb order", () => {
    const onValueChange = vi.fn();
    render(<Slider defaultValue={[20, 95]} step={10} onValueChange={onValueChange} />);
    const [low, high] = screen.getAllByRole("slider");
    // The primitive moves the thumb that last took focus.
    low!.focus();
    fireEvent.keyDown(low!, { key: "ArrowRight" });
    expect(onValueChange).toHaveBeenLastCalledWith([30, 95]);
    high!.focus();
    fireEvent.keyDown(high!, { key: "ArrowRight" });
    expect(onValueChange).toHaveBeenLastCalledWith([30, 100]);
  });

  it("names its parts", () => {
    const { container } = render(<Slider value={[40]} />);
    const slots = [...container.querySelectorAll("[data-slot]")].map((el) => el.getAttribute("data-slot"));
    expect(slots).toEqual(["slider", "slider-track", "slider-range", "slider-thumb"]);
  });
});

// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { AddColorTile, ShuffleTile } from "./tiles";

describe.each([
  ["AddColorTile", AddColorTile, "Add"],
  ["ShuffleTile", ShuffleTile, "Shuffle"],
])("%s", (_name, Tile, text) => {
  it("is a plain button that calls onClick", () => {
    const onClick = vi.fn();
    render(<Tile onClick={onClick} />);
    const button = screen.getByRole("button", { name: text });
    expect(button.getAttribute("type")).toBe("button");
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it.each([
    [undefined, "h-28"],
    ["sm" as const, "h-20"],
    ["xl" as const, "h-44"],
  ])("size %s gives the height %s and never shrinks", (size, height) => {
    render(<Tile onClick={() => {}} size={size} className="w-24" />);
    const classes = screen.getByRole("button").className.split(" ");
    expect(classes).toEqual(expect.arrayContaining([height, "shrink-0", "w-24"]));
  });
});

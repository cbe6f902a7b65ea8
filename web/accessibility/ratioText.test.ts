import { ratioText } from "./ratioText";

describe("ratioText", () => {
  it.each([
    [5.7, 2, "5.70"],
    [0, 2, "0.00"],
    [21, 2, "21.00"],
    [4.5, 2, "4.50"],
    [5.7, 1, "5.7"],
    [5.46, 1, "5.5"],
    [1.15, 1, "1.2"],
    [4.45, 1, "4.5"],
    [4.44, 1, "4.4"],
    [0, 1, "0.0"],
    [20.96, 1, "21.0"],
  ] as const)("%s with %s decimals is %s", (ratio, decimals, text) => {
    expect(ratioText(ratio, decimals)).toBe(text);
  });
});

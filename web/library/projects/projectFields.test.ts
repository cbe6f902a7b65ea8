import { acceptPartialHex, colorInputValue } from "./projectFields";

describe("acceptPartialHex", () => {
  it.each([
    ["", "#"],
    ["#", "#"],
    ["12", "#12"],
    ["#12", "#12"],
    ["AbC", "#AbC"],
    ["abcdef", "#abcdef"],
    ["#ABCDEF", "#ABCDEF"],
  ])("keeps %j as %j", (typed, kept) => {
    expect(acceptPartialHex(typed)).toBe(kept);
  });

  it.each(["abcdef1", "#abcdef1", "g", "#12g", "1#2", "##1", " #12", "#12 "])("refuses %j", (typed) => {
    expect(acceptPartialHex(typed)).toBeNull();
  });
});

describe("colorInputValue", () => {
  it.each([
    ["#ABCDEF", "#abcdef"],
    ["#123456", "#123456"],
    ["#12", "#000000"],
    ["#abc", "#000000"],
    ["#", "#000000"],
  ])("shows %j as %j", (color, shown) => {
    expect(colorInputValue(color)).toBe(shown);
  });
});

import { partialHexEntry } from "./hexEntry";

describe("partialHexEntry", () => {
  it.each([
    ["#ffffff", "#ffffff"],
    ["ABCDEF", "#ABCDEF"],
    ["#fff", "#fff"],
    ["#", "#"],
    ["", "#"],
    ["#1", "#1"],
    ["12", "#12"],
    ["#12345", "#12345"],
  ])("keeps %j as %j", (typed, stored) => {
    expect(partialHexEntry(typed)).toBe(stored);
  });

  it.each(["#1234567", "#ggg", "##12", "12#", " #123", "#12 ", "rgb(0,0,0)"])(
    "drops %j",
    (typed) => {
      expect(partialHexEntry(typed)).toBeNull();
    },
  );
});

import { guessColorName } from "./naming";

describe("guessColorName", () => {
  it.each([
    // modifiers, tested in order
    ["#ff0000", "Vivid Red"],
    ["#6366f1", "Indigo"],
    ["#06b6d4", "Vivid Cyan"],
    ["#8b5cf6", "Violet"],
    ["#330000", "Deep Red"],
    ["#ffcccc", "Pale Red"],
    ["#aa7777", "Muted Red"],
    ["#aabbcc", "Muted Sky"],
    // hue rounds to 360
    ["#ff0001", "Vivid Rose"],
    // lightness below 25 wins over low saturation
    ["#2a1f1f", "Deep Red"],
  ])("%s is %s", (hex, name) => {
    expect(guessColorName(hex)).toBe(name);
  });

  it.each([
    ["#8e3c3c", 0, "Red"],
    ["#8e513c", 15, "Vermilion"],
    ["#92553f", 16, "Orange"],
    ["#8e3c57", 340, "Pink"],
    ["#903c57", 341, "Rose"],
  ])("hue boundary %s (hue %i) is %s", (hex, _, name) => {
    expect(guessColorName(hex)).toBe(name);
  });

  it.each([
    ["#000000", "Black"],
    ["#1a1a1a", "Black"],
    ["#404040", "Charcoal"],
    ["#808080", "Gray"],
    ["#b0b0b0", "Silver"],
    ["#e0e0e0", "Mist"],
    ["#f0f0f0", "White"],
    ["#ffffff", "White"],
    // saturation 7 is still grey, and greys get no modifier
    ["#8a7f7f", "Gray"],
  ])("grey %s is %s", (hex, name) => {
    expect(guessColorName(hex)).toBe(name);
  });

  it.each(["nope", "", "#12345g"])("unparsable %j is Color", (hex) => {
    expect(guessColorName(hex)).toBe("Color");
  });
});

import { acceptStopHex, colorInputValue, gradientPaint, paintableGradient, stopColorPaint, typeLabel } from "./gradientEdits";

describe("acceptStopHex", () => {
  it.each([
    ["", "#"],
    ["#", "#"],
    ["ab", "#ab"],
    ["#ab", "#ab"],
    ["#AbC", "#AbC"],
    ["#abcde", "#abcde"],
    ["abcdef", "#abcdef"],
    ["#ABCDEF", "#ABCDEF"],
  ])("stores %j as %j", (typed, stored) => {
    expect(acceptStopHex(typed)).toBe(stored);
  });

  it.each(["#abg", "#abcdef0", "abcdef0", "##ab", " #ab", "#ab ", "red", "#a-b"])(
    "drops %j",
    (typed) => {
      expect(acceptStopHex(typed)).toBeNull();
    },
  );
});

describe("colorInputValue", () => {
  it.each([
    ["#AABBCC", "#aabbcc"],
    ["#abc", "#aabbcc"],
    ["#ab", "#000000"],
    ["#", "#000000"],
    ["oops", "#000000"],
  ])("%j gives %j", (hex, value) => {
    expect(colorInputValue(hex)).toBe(value);
  });
});

describe("paintableGradient", () => {
  it.each([
    "linear-gradient(135deg, #112233 0%, #445566 100%)",
    "radial-gradient(circle, #eb3349 0%, #f45c43 100%)",
    "conic-gradient(from 0deg, #7c3aed 0%, #ec4899 33.333333333333336%)",
    "linear-gradient(135deg, #abcd 0%, #abcdef80 100%)",
    "LINEAR-GRADIENT(90deg, rgb(1, 2, 3), hsl(10, 20%, 30%))",
  ])("paints %j", (css) => {
    expect(paintableGradient(css)).toBe(css);
  });

  it.each([
    ["a url", "linear-gradient(90deg, #fff 0%, #000 100%), url(http://example.com/x.png)"],
    ["an escaped url", "linear-gradient(90deg, #fff, #000), \\75 rl(x)"],
    ["another function", "image-set(x 1x)"],
    ["quotes", 'linear-gradient(90deg, #fff, #000), image("x")'],
    ["a declaration break", "linear-gradient(90deg, #fff, #000); color: red"],
    ["no function at all", "#112233"],
    ["empty text", ""],
    ["a stop still being typed", "linear-gradient(135deg, #ab 0%, #abcdef 100%)"],
    ["a bare hash", "linear-gradient(135deg, # 0%, #abcdef 100%)"],
    ["five digits", "radial-gradient(circle, #abcde 0%, #fff 100%)"],
    ["a non-hex digit", "linear-gradient(90deg, #abcdeg 0%, #fff 100%)"],
  ])("does not paint text with %s", (_case, css) => {
    expect(paintableGradient(css)).toBeUndefined();
  });

  it("paints nothing, explicitly, where it cannot paint the CSS", () => {
    expect(gradientPaint("linear-gradient(135deg, #ab 0%, #abcdef 100%)")).toEqual({ backgroundImage: "none" });
    expect(gradientPaint("linear-gradient(135deg, #abc 0%, #abcdef 100%)")).toEqual({
      backgroundImage: "linear-gradient(135deg, #abc 0%, #abcdef 100%)",
    });
  });
});

describe("typeLabel", () => {
  it.each([
    ["linear", "Linear"],
    ["conic", "Conic"],
    ["", ""],
  ])("%j shows as %j", (type, label) => {
    expect(typeLabel(type)).toBe(label);
  });
});

describe("stopColorPaint", () => {
  it.each([
    ["#abc", "#abc"],
    ["#abcd", "#abcd"],
    ["#aabbcc", "#aabbcc"],
    ["#ab", "transparent"],
    ["#", "transparent"],
    ["#abcde", "transparent"],
  ])("%j paints %j", (hex, paint) => {
    expect(stopColorPaint(hex)).toEqual({ backgroundColor: paint });
  });
});

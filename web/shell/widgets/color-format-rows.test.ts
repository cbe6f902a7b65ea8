import { colorCopyText, colorFormatRows, copyFormatLabel } from "./color-format-rows";

const valuesOf = (hex: string) =>
  Object.fromEntries(colorFormatRows.map((row) => [row.key, row.value(hex)]));

describe("colorFormatRows", () => {
  it("lists the seven notations in display order", () => {
    expect(colorFormatRows.map((row) => [row.key, row.label])).toEqual([
      ["hex", "HEX"],
      ["rgb", "RGB"],
      ["hsl", "HSL"],
      ["hsv", "HSV"],
      ["cmyk", "CMYK"],
      ["css", "CSS Var"],
      ["tailwind", "Tailwind"],
    ]);
  });

  it.each([
    [
      "#6366f1",
      {
        hex: "#6366F1",
        rgb: "rgb(99, 102, 241)",
        hsl: "hsl(239, 84%, 67%)",
        hsv: "hsv(239, 59%, 95%)",
        cmyk: "cmyk(59%, 58%, 0%, 5%)",
        css: "--color-6366f1",
        tailwind: "blue-500",
      },
    ],
    [
      "#fff",
      {
        hex: "#FFF",
        rgb: "rgb(255, 255, 255)",
        hsl: "hsl(0, 0%, 100%)",
        hsv: "hsv(0, 0%, 100%)",
        cmyk: "cmyk(0%, 0%, 0%, 0%)",
        css: "--color-fff",
        tailwind: "red-500",
      },
    ],
    [
      "oops",
      { hex: "OOPS", rgb: "—", hsl: "—", hsv: "—", cmyk: "—", css: "--color-oops", tailwind: "custom-500" },
    ],
  ])("shows %s in every notation", (hex, expected) => {
    expect(valuesOf(hex)).toEqual(expected);
  });
});

describe("colorCopyText", () => {
  it.each([
    ["#6366f1", "hex", "#6366f1"],
    ["#6366f1", "rgb", "rgb(99, 102, 241)"],
    ["#6366f1", "hsl", colorFormatRows.find((r) => r.key === "hsl")!.value("#6366f1")],
    ["#6366f1", "hsv", colorFormatRows.find((r) => r.key === "hsv")!.value("#6366f1")],
    ["#6366f1", "cmyk", colorFormatRows.find((r) => r.key === "cmyk")!.value("#6366f1")],
    // Nothing to convert: the text goes as it stands, never a dash.
    ["oops", "rgb", "oops"],
    ["oops", "hex", "oops"],
  ] as const)("%s as %s is %s", (hex, format, text) => {
    expect(colorCopyText(hex, format)).toBe(text);
  });

  it.each([
    ["hex", "HEX"],
    ["rgb", "RGB"],
    ["cmyk", "CMYK"],
  ] as const)("names %s %s", (format, label) => {
    expect(copyFormatLabel(format)).toBe(label);
  });
});

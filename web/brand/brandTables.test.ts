import { makeBrandKit } from "@/palettes/testing";
import { brandGradientPresets, contrastBadge, fontFamilyCss } from "./brandTables";

describe("contrastBadge", () => {
  it.each([
    ["a new kit's text on its background (18.968)", "#fafafa", "#0a0a0a", { aa: true, text: "19.0:1 AA" }],
    ["a ratio that shows as 4.5 but fails (4.4989)", "#0078d7", "#ffffff", { aa: false, text: "4.5:1 Fail" }],
    ["black on white", "#000000", "#ffffff", { aa: true, text: "21.0:1 AA" }],
    ["equal colors", "#777777", "#777777", { aa: false, text: "1.0:1 Fail" }],
    ["an unparsable text color", "oops", "#ffffff", { aa: false, text: "0.0:1 Fail" }],
    ["an unparsable background", "#ffffff", "", { aa: false, text: "0.0:1 Fail" }],
  ])("grades %s", (_case, text, background, badge) => {
    expect(contrastBadge(text, background)).toEqual(badge);
  });
});

describe("brandGradientPresets", () => {
  const kit = makeBrandKit({ primary: "#112233", secondary: "#445566", accent: "#778899" });

  it.each([
    ["P → A", "linear-gradient(135deg, #112233, #778899)"],
    ["P → S", "linear-gradient(135deg, #112233, #445566)"],
    ["S → A", "linear-gradient(135deg, #445566, #778899)"],
    ["P → S → A", "linear-gradient(135deg, #112233, #445566, #778899)"],
  ])("%s writes %s", (label, text) => {
    expect(brandGradientPresets.find((p) => p.label === label)!.gradient(kit)).toBe(text);
  });
});

describe("fontFamilyCss", () => {
  it.each([
    ["Playfair Display", "heading", '"Playfair Display", system-ui, sans-serif'],
    ["Fira Code", "mono", '"Fira Code", monospace'],
    ['Evil"; color: red', "body", '"Evil\\"; color: red", system-ui, sans-serif'],
    ["Back\\slash\nline", "body", '"Back\\\\slash\\a line", system-ui, sans-serif'],
  ] as const)("%j in the %s slot gives %j", (name, slot, css) => {
    expect(fontFamilyCss(name, slot)).toBe(css);
  });
});

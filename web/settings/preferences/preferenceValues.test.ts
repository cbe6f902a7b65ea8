import { WORKSPACE_KEY } from "@/store";
import { accentColorFromText, colorInputValue, sessionStatusText, storageSizeText } from "./preferenceValues";

describe("accentColorFromText", () => {
  it.each([
    ["ABC", "#ABC"],
    ["#6366F1", "#6366F1"],
    ["6366f1", "#6366f1"],
    ["#6366f1aa", "#6366f1aa"],
    ["  #123456 ", "#123456"],
    ["  abc", "#abc"],
    ["#6366f11", null],
    ["#6366f", null],
    ["", null],
    ["#", null],
    ["ggg", null],
    ["##abc", null],
  ])("%j gives %j", (text, stored) => {
    expect(accentColorFromText(text)).toBe(stored);
  });
});

describe("colorInputValue", () => {
  it.each([
    ["#6366f1", "#6366f1"],
    ["#ABC", "#aabbcc"],
    ["#6366F1AA", "#6366f1"],
    ["not a color", "#000000"],
  ])("%s shows as %s", (hex, shown) => {
    expect(colorInputValue(hex)).toBe(shown);
  });
});

describe("storageSizeText", () => {
  const storageWith = (item: string | null) =>
    ({ getItem: (key: string) => (key === WORKSPACE_KEY ? item : "x".repeat(99999)) }) as Storage;

  it.each([
    ["no stored workspace", null, "~ 0.0 KB"],
    ["an empty item", "", "~ 0.0 KB"],
    ["1,536 characters", "x".repeat(1536), "~ 1.5 KB"],
    ["100 characters", "x".repeat(100), "~ 0.1 KB"],
    ["2 MiB", "x".repeat(2 * 1024 * 1024), "~ 2048.0 KB"],
  ])("%s reads %s", (_case, item, text) => {
    expect(storageSizeText(() => storageWith(item))).toBe(text);
  });

  it("reads unknown when storage is missing or refuses", () => {
    expect(storageSizeText(() => null)).toBe("~ unknown");
    expect(
      storageSizeText(() => {
        throw new Error("SecurityError");
      }),
    ).toBe("~ unknown");
    const refusing = { getItem: () => { throw new Error("denied"); } } as unknown as Storage;
    expect(storageSizeText(() => refusing)).toBe("~ unknown");
  });
});


describe("sessionStatusText", () => {
  it.each([
    [true, 5, "Unlocked — auto-lock monitoring active"],
    [true, 60, "Unlocked — auto-lock monitoring active"],
    [true, 0, "Unlocked — auto-lock off (manual lock only)"],
    [false, 5, "Locked"],
    [false, 0, "Locked"],
  ])("unlocked %s, %i minutes: %s", (unlocked, minutes, text) => {
    expect(sessionStatusText(unlocked, minutes)).toBe(text);
  });
});

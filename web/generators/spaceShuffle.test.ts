// @vitest-environment jsdom
import { isShuffleKey } from "./spaceShuffle";

function page() {
  document.body.innerHTML = `
    <div id="screen" tabindex="-1">
      <button id="button">Shuffle</button>
      <input id="input" />
      <textarea id="textarea"></textarea>
      <div contenteditable="true"><span id="editable">text</span></div>
      <div contenteditable="false"><span id="fixed">text</span></div>
    </div>
    <button id="outside">Elsewhere</button>`;
  return document.getElementById("screen")!;
}

describe("isShuffleKey", () => {
  it.each([
    ["screen", "Space", false, true],
    ["button", "Space", false, true],
    ["fixed", "Space", false, true],
    ["input", "Space", false, false],
    ["textarea", "Space", false, false],
    ["editable", "Space", false, false],
    ["outside", "Space", false, false],
    ["button", "Enter", false, false],
    ["button", "Space", true, false],
  ])("on #%s with %s (already handled: %s) shuffles: %s", (id, code, defaultPrevented, expected) => {
    const screen = page();
    const target = document.getElementById(id);
    expect(isShuffleKey({ code, target, defaultPrevented }, screen)).toBe(expected);
  });

  it("does nothing without a container", () => {
    page();
    const target = document.getElementById("button");
    expect(isShuffleKey({ code: "Space", target, defaultPrevented: false }, null)).toBe(false);
  });
});

// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { styleSingleton } from "./lasting-style-singleton";

describe("lasting style singleton", () => {
  it("adds its style element on the first use and keeps it, with its first styles, after the last", () => {
    const Style = styleSingleton();
    const before = document.head.querySelectorAll("style").length;
    const first = render(<Style styles="body[data-locked] { overflow: hidden; }" />);
    const added = [...document.head.querySelectorAll("style")].slice(before);
    expect(added.map((tag) => tag.textContent)).toEqual(["body[data-locked] { overflow: hidden; }"]);
    first.unmount();
    const again = render(<Style styles="body[data-locked] { overflow: clip; }" />);
    again.unmount();
    expect([...document.head.querySelectorAll("style")].slice(before)).toEqual(added);
    expect(added[0]!.isConnected).toBe(true);
    expect(added[0]!.textContent).toBe("body[data-locked] { overflow: hidden; }");
  });
});

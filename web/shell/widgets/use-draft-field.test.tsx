// @vitest-environment jsdom
import { useState } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { typedHexValue } from "@/color";
import { useDraftField } from "./use-draft-field";

let setOutside: (value: string) => void = () => {};
const commits: string[] = [];

function Field({ accepts }: { accepts?: (text: string) => boolean }) {
  const [stored, setStored] = useState("#6366f1");
  setOutside = setStored;
  const field = useDraftField({
    value: stored,
    toStored: typedHexValue,
    commit: (next) => {
      commits.push(next);
      setStored(next);
    },
    accepts,
  });
  return (
    <>
      <input data-testid="field" {...field} />
      <output data-testid="stored">{stored}</output>
    </>
  );
}

const field = () => screen.getByTestId("field") as HTMLInputElement;
const stored = () => screen.getByTestId("stored").textContent;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });

beforeEach(() => (commits.length = 0));

describe("useDraftField", () => {
  it("keeps every keystroke as a draft and stores each valid value at once", () => {
    render(<Field />);
    const steps: [typed: string, stored: string, invalid: boolean][] = [
      ["", "#6366f1", true],
      ["#", "#6366f1", true],
      ["#a", "#6366f1", true],
      ["#ab", "#6366f1", true],
      ["#abc", "#abc", false],
      ["#abcd", "#abc", true],
      ["#abcdef", "#abcdef", false],
    ];
    for (const [typed, expected, invalid] of steps) {
      type(typed);
      expect(field().value, typed).toBe(typed);
      expect(stored(), typed).toBe(expected);
      expect(field().getAttribute("aria-invalid"), typed).toBe(String(invalid));
    }
    expect(commits).toEqual(["#abc", "#abcdef"]);
  });

  it.each([
    ["an unfinished draft", "#12", "#6366f1"],
    ["a valid draft stored in its own form", " ABC ", "#ABC"],
  ])("shows the stored value again on blur after %s", (_case, typed, shown) => {
    render(<Field />);
    type(typed);
    fireEvent.blur(field());
    expect(field().value).toBe(shown);
    expect(field().getAttribute("aria-invalid")).toBe("false");
  });

  it("keeps pasting a complete value working", () => {
    render(<Field />);
    type("#00ff00");
    expect(stored()).toBe("#00ff00");
    expect(commits).toEqual(["#00ff00"]);
  });

  it("gives way to a change of the stored value made elsewhere", () => {
    render(<Field />);
    type("#12");
    act(() => setOutside("#ff0000"));
    expect(field().value).toBe("#ff0000");
    expect(field().getAttribute("aria-invalid")).toBe("false");
  });

  it("refuses texts outside its accepted form keystroke by keystroke", () => {
    render(<Field accepts={(text) => /^#?[0-9a-f]{0,6}$/i.test(text)} />);
    type("#12");
    type("#12g");
    expect(field().value).toBe("#12");
  });
});

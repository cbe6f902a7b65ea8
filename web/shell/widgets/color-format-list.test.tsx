// @vitest-environment jsdom
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ColorFormatList } from "./color-format-list";

function shownValues() {
  return screen.getAllByTitle(/.+/).filter((el) => el.tagName === "SPAN").map((el) => el.textContent);
}

const hexValue = () => screen.getByTitle(/^#/);

describe("ColorFormatList", () => {
  it("shows a color in every notation", () => {
    render(<ColorFormatList hex="#6366f1" />);
    expect(shownValues()).toEqual([
      "#6366F1",
      "rgb(99, 102, 241)",
      "hsl(239, 84%, 67%)",
      "hsv(239, 59%, 95%)",
      "cmyk(59%, 58%, 0%, 5%)",
      "--color-6366f1",
      "blue-500",
    ]);
    expect(screen.getAllByRole("button", { name: /^Copy / })).toHaveLength(7);
  });

  it("shows the rows of #000000 for an invalid hex", () => {
    render(<ColorFormatList hex="oops" />);
    expect(shownValues().slice(0, 2)).toEqual(["#000000", "rgb(0, 0, 0)"]);
  });

  it.each([false, true])("with compact %s shows the channel bars only when not compact", (compact) => {
    const { container } = render(<ColorFormatList hex="#ff8000" compact={compact} />);
    expect(within(container).queryByText("R") === null).toBe(compact);
  });

  it("shows the red channel and the lightness in the bars", () => {
    render(<ColorFormatList hex="#ff8000" />);
    expect(screen.getByText("255")).toBeTruthy();
    expect(screen.getByText("50%")).toBeTruthy();
  });

  describe("inline HEX edit", () => {
    it.each([
      ["three digits", "abc", "{Enter}", "#abc"],
      ["a leading #", "#A1B2C3", "{Enter}", "#A1B2C3"],
      ["eight digits, any case", "Aa11Bb22", "{Enter}", "#Aa11Bb22"],
      ["blanks around the text", "  123456 ", "{Enter}", "#123456"],
      ["a blur commits too", "fff", "{Tab}", "#fff"],
    ])("commits %s", async (_name, typed, finish, expected) => {
      const user = userEvent.setup();
      const onChange = vi.fn();
      render(<ColorFormatList hex="#6366f1" onChange={onChange} />);
      await user.dblClick(hexValue());
      const input = screen.getByRole("textbox", { name: "HEX value" });
      expect(document.activeElement).toBe(input);
      expect((input as HTMLInputElement).value).toBe("#6366f1");
      await user.clear(input);
      await user.type(input, typed + finish);
      expect(onChange).toHaveBeenCalledTimes(1);
      expect(onChange).toHaveBeenCalledWith(expected);
      expect(screen.queryByRole("textbox")).toBeNull();
    });

    it.each([
      ["an invalid text on Enter", "zz{Enter}"],
      ["Escape after a valid text", "abc{Escape}"],
    ])("drops %s and leaves edit mode", async (_name, keys) => {
      const user = userEvent.setup();
      const onChange = vi.fn();
      render(<ColorFormatList hex="#6366f1" onChange={onChange} />);
      await user.dblClick(hexValue());
      const input = screen.getByRole("textbox");
      await user.clear(input);
      await user.type(input, keys);
      expect(screen.queryByRole("textbox")).toBeNull();
      await user.click(document.body);
      expect(onChange).not.toHaveBeenCalled();
      expect(hexValue().textContent).toBe("#6366F1");
    });

    it("starts each edit from the hex prop", async () => {
      const user = userEvent.setup();
      render(<ColorFormatList hex="#6366f1" onChange={() => {}} />);
      await user.dblClick(hexValue());
      await user.type(screen.getByRole("textbox"), "99{Escape}");
      await user.dblClick(hexValue());
      expect((screen.getByRole("textbox") as HTMLInputElement).value).toBe("#6366f1");
    });

    it("does nothing on a double click when editableHex is false", async () => {
      const user = userEvent.setup();
      render(<ColorFormatList hex="#6366f1" onChange={() => {}} editableHex={false} />);
      await user.dblClick(hexValue());
      expect(screen.queryByRole("textbox")).toBeNull();
    });
  });
});

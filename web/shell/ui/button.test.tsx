// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { Button } from "./button";

describe("Button", () => {
  it("lets the caller's class replace the component's own for the same property", () => {
    render(<Button className="h-12 px-8">Save</Button>);
    const button = screen.getByRole("button", { name: "Save" });
    expect(button.className).toContain("h-12");
    expect(button.className).toContain("px-8");
    expect(button.className).not.toMatch(/(^|\s)h-9(\s|$)/);
    expect(button.className).not.toMatch(/(^|\s)px-4(\s|$)/);
  });

  it.each([
    [{}, "default", "default", "bg-primary"],
    [{ variant: "outline" as const, size: "sm" as const }, "outline", "sm", "border"],
    [{ variant: "destructive" as const }, "destructive", "default", "bg-destructive"],
    [{ variant: "ghost" as const, size: "icon" as const }, "ghost", "icon", "size-9"],
  ])("names its part and variant for %o", (props, variant, size, someClass) => {
    render(<Button {...props}>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.dataset.slot).toBe("button");
    expect(button.dataset.variant).toBe(variant);
    expect(button.dataset.size).toBe(size);
    expect(button.className.split(" ")).toContain(someClass);
  });

  it("with asChild gives its look to the child element and renders no button", () => {
    render(
      <Button asChild variant="outline">
        <a href="#docs">Docs</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Docs" });
    expect(link.dataset.slot).toBe("button");
    expect(link.className).toContain("border");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("passes the button's own attributes on", () => {
    render(
      <Button type="submit" disabled aria-label="Send">
        x
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Send" });
    expect(button.getAttribute("type")).toBe("submit");
    expect(button.hasAttribute("disabled")).toBe(true);
  });
});

// @vitest-environment jsdom
import { render, screen } from "@testing-library/react";
import { twMerge } from "tailwind-merge";
import { Button, buttonVariants } from "./button";

describe("Button", () => {
  it("lets the caller's class replace the component's own for the same property", () => {
    render(<Button className="h-12 px-8">Save</Button>);
    const button = screen.getByRole("button", { name: "Save" });
    expect(button.className).toContain("h-12");
    expect(button.className).toContain("px-8");
    expect(button.className).not.toMatch(/(^|\s)h-9(\s|$)/);
    expect(button.className).not.toMatch(/(^|\s)px-4(\s|$)/);
  });

  // Without a caller's class the button takes them unmerged.
  it("has no class of its own that another of its own overrides, in any variant and size", () => {
    const variants = ["default", "destructive", "outline", "secondary", "ghost", "link"] as const;
    const sizes = ["default", "sm", "lg", "icon"] as const;
    for (const variant of variants) {
      for (const size of sizes) {
        const own = buttonVariants({ variant, size });
        expect(twMerge(own), `${variant} ${size}`).toBe(own);
      }
    }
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

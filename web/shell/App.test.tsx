import { renderToString } from "react-dom/server";
import { useSecurity } from "@/store";
import { App, bodyClass } from "./App";

describe("the prerendered page", () => {
  it("is the booting splash followed by the two empty toast regions", () => {
    const boot = vi.fn(() => Promise.resolve());
    useSecurity.setState({ bootStudio: boot });
    const html = renderToString(<App />);
    const splash = html.indexOf('data-slot="splash-screen"');
    const second = html.indexOf('aria-label="Notifications (F8)"');
    const toaster = html.indexOf('aria-label="Notifications alt+T"');
    expect(splash).toBeGreaterThanOrEqual(0);
    expect(second).toBeGreaterThan(splash);
    expect(toaster).toBeGreaterThan(second);
    expect(html).toContain("Quorvel Tech LTD");
    expect(html).toContain("Opening your encrypted workspace…");
    // The entering block starts transparent at 90 % by its stylesheet, not by script.
    expect(html).toMatch(/class="[^"]*animate-in[^"]*fade-in-0[^"]*\[--studio-enter-scale:0\.9\]/);
    expect(html).not.toContain("style=");
    expect(boot).not.toHaveBeenCalled();
  });

  it("names the font classes", () => {
    expect(bodyClass.split(" ")).toEqual(["geist-sans-variable", "geist-mono-variable"]);
  });
});

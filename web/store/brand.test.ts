import { BRAND, BUILD_MARKER } from "./brand";
import { createHash } from "./sha256";

describe("BRAND", () => {
  it("carries the product's identity", () => {
    expect(BRAND).toMatchObject({
      company: "Quorvel Tech LTD",
      product: "Pigmora",
      tagline: "Enterprise Color Intelligence Platform",
      version: "11.0.0",
      buildId: "QUORVEL-PGM-11.0.0-20260703",
      publisher: "Quorvel Tech LTD",
      brandColors: {
        primary: "#6366f1",
        secondary: "#8b5cf6",
        accent: "#06b6d4",
        gradient: ["#6366f1", "#06b6d4"],
      },
      fonts: { heading: "Geist", body: "Geist", mono: "Geist Mono" },
    });
    expect(Object.keys(BRAND)).toEqual([
      "company", "product", "tagline", "legal", "copyright", "version", "buildId",
      "publisher", "publisherDomain", "supportEmail", "brandColors", "fonts",
    ]);
    expect(BRAND.copyright).toMatch(/^© 2026 Quorvel Tech LTD\b/);
    expect(BRAND.supportEmail).toMatch(/^[^@\s]+@[^@\s]+\.[a-z]+$/);
  });

  it("keeps the version inside the build id", () => {
    const [maker, initials, version, date] = BRAND.buildId.split("-");
    expect([maker, initials, version]).toEqual(["QUORVEL", "PGM", BRAND.version]);
    expect(date).toMatch(/^\d{8}$/);
  });

  it.each<[string, () => void]>([
    ["a member", () => ((BRAND as { version: string }).version = "0")],
    ["a nested color", () => ((BRAND.brandColors as { primary: string }).primary = "#000000")],
    ["the gradient list", () => ((BRAND.brandColors.gradient as unknown as string[])[0] = "#000000")],
    ["a font", () => ((BRAND.fonts as { mono: string }).mono = "x")],
  ])("refuses a change to %s", (_name, change) => {
    expect(change).toThrow(TypeError);
    expect(BRAND.version).toBe("11.0.0");
    expect(BRAND.brandColors.gradient).toEqual(["#6366f1", "#06b6d4"]);
    expect(BRAND.brandColors.primary).toBe("#6366f1");
    expect(BRAND.fonts.mono).toBe("Geist Mono");
  });
});

describe("BUILD_MARKER", () => {
  it("is 64 hex digits naming the brand, so it outlives version updates", () => {
    expect(BUILD_MARKER).toMatch(/^[0-9a-f]{64}$/);
    expect(BUILD_MARKER).toBe(createHash("sha256").update(`${BRAND.company}|${BRAND.product}`).digest("hex"));
  });
});

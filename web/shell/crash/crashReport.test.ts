import { buildCrashReport, describeThrown, makeErrorId } from "./crashReport";

describe("makeErrorId", () => {
  it.each([
    [0, 0.5, "err_0_i"],
    [1_700_000_000_000, 0.123456789, "err_loyw3v28_4fzzzx"],
    [Date.UTC(2026, 6, 3), 0, "err_mr462o00_"],
  ])("at %d with %d gives %s", (now, random, id) => {
    expect(makeErrorId(now, random)).toBe(id);
  });

  it("has the form err_<base-36 clock>_<up to six base-36 characters>", () => {
    for (let i = 0; i < 50; i++) expect(makeErrorId()).toMatch(/^err_[0-9a-z]+_[0-9a-z]{0,6}$/);
  });
});

describe("buildCrashReport", () => {
  const now = new Date(Date.UTC(2026, 6, 3, 9, 5, 7, 42));

  function reportLines(error: unknown, componentStack: string | null, userAgent: string | null = "UA/1") {
    const text = buildCrashReport({ errorId: "err_x_y", error, componentStack, now, userAgent });
    expect(text.endsWith("\n")).toBe(true);
    return text.slice(0, -1).split("\n");
  }

  it("writes the fourteen lines in order", () => {
    const error = new Error("boom");
    error.stack = "Error: boom\n    at Screen";
    expect(reportLines(error, "\n    at Screen\n    at main")).toEqual([
      "Pigmora — Crash Report",
      "================================",
      "Build: QUORVEL-PGM-11.0.0-20260703",
      "Version: 11.0.0",
      "Error ID: err_x_y",
      "Timestamp: 2026-07-03T09:05:07.042Z",
      "User Agent: UA/1",
      "",
      "Error: boom",
      "Stack:",
      "Error: boom",
      "    at Screen",
      "",
      "Component Stack:",
      "    at Screen",
      "    at main",
    ]);
  });

  it("fills in the placeholders for what is missing", () => {
    const error = new Error("no trace");
    error.stack = undefined;
    const lines = reportLines(error, null, null);
    expect(lines).toHaveLength(14);
    expect(lines[6]).toBe("User Agent: unknown");
    expect(lines[10]).toBe("(no stack)");
    expect(lines[13]).toBe("(no component stack)");
  });
});

describe("describeThrown", () => {
  it.each([
    ["an error", new TypeError("bad"), "bad"],
    ["an error-like object", { message: "like", stack: "" }, "like"],
    ["a string", "plain text", "plain text"],
    ["a number", 42, "Non-error value thrown: 42"],
    ["a plain object", { code: 7 }, 'Non-error value thrown: {"code":7}'],
    ["undefined", undefined, "Non-error value thrown: undefined"],
  ])("gives a message for %s", (_name, value, message) => {
    expect(describeThrown(value).message).toBe(message);
  });

  it("has no stack for values that are not errors", () => {
    expect(describeThrown("x").stack).toBeNull();
    expect(describeThrown({ message: "m", stack: "" }).stack).toBeNull();
  });
});

import { setClock } from "@/color/random";
import { formatRelativeTime } from "./formatRelativeTime";

const SECOND = 1000;
const MINUTE = 60 * SECOND;

// Mid-July: no zone changes its clocks in the sixty days before, so minute
// distances stay exact wherever the tests run.
const base = Date.UTC(2026, 6, 15, 12, 0, 0);

describe("formatRelativeTime by minutes", () => {
  it.each([
    [0, "less than a minute ago"],
    [29 * SECOND, "less than a minute ago"],
    [30 * SECOND, "1 minute ago"],
    [89 * SECOND, "1 minute ago"],
    [90 * SECOND, "2 minutes ago"],
    [5 * MINUTE, "5 minutes ago"],
    [44 * MINUTE + 29 * SECOND, "44 minutes ago"],
    [44 * MINUTE + 30 * SECOND, "about 1 hour ago"],
    [89 * MINUTE, "about 1 hour ago"],
    [90 * MINUTE, "about 2 hours ago"],
    [149 * MINUTE, "about 2 hours ago"],
    [150 * MINUTE, "about 3 hours ago"],
    [1439 * MINUTE, "about 24 hours ago"],
    [1440 * MINUTE, "1 day ago"],
    [2519 * MINUTE, "1 day ago"],
    [2520 * MINUTE, "2 days ago"],
    [43199 * MINUTE, "30 days ago"],
    [43200 * MINUTE, "about 1 month ago"],
    [86399 * MINUTE, "about 2 months ago"],
    [86400 * MINUTE, "2 months ago"],
  ])("%i ms before now reads %s", (distance, text) => {
    expect(formatRelativeTime(base - distance, base)).toBe(text);
  });

  it.each([
    [10 * SECOND, "in less than a minute"],
    [5 * MINUTE, "in 5 minutes"],
    [2 * 60 * MINUTE, "in about 2 hours"],
    [3 * 1440 * MINUTE, "in 3 days"],
  ])("%i ms after now reads %s", (distance, text) => {
    expect(formatRelativeTime(base + distance, base)).toBe(text);
  });
});

describe("formatRelativeTime by calendar months", () => {
  // Wall-clock dates, so whole calendar months hold in any time zone.
  const local = (year: number, month: number, day: number, minute = 0) =>
    new Date(year, month - 1, day, 12, minute).getTime();
  const at = local(2026, 7, 15);

  it.each([
    ["11 months", local(2025, 8, 16), "11 months ago"],
    ["a minute short of 12 months", local(2025, 7, 15, 1), "12 months ago"],
    ["12 months", local(2025, 7, 15), "about 1 year ago"],
    ["a minute short of 1 year 3 months", local(2025, 4, 15, 1), "about 1 year ago"],
    ["1 year 3 months", local(2025, 4, 15), "over 1 year ago"],
    ["a minute short of 1 year 9 months", local(2024, 10, 15, 1), "over 1 year ago"],
    ["1 year 9 months", local(2024, 10, 15), "almost 2 years ago"],
    ["2 years", local(2024, 7, 15), "about 2 years ago"],
    ["3 years 6 months", local(2023, 1, 15), "over 3 years ago"],
  ])("%s before now reads %s", (_distance, time, text) => {
    expect(formatRelativeTime(time, at)).toBe(text);
  });

  it("counts future years the same way", () => {
    expect(formatRelativeTime(local(2028, 5, 15), at)).toBe("in almost 2 years");
  });
});

describe("formatRelativeTime inputs", () => {
  afterEach(() => setClock(null));

  it("measures from the studio clock by default", () => {
    setClock(() => base);
    expect(formatRelativeTime(base - 3 * MINUTE)).toBe("3 minutes ago");
  });

  it.each([NaN, Infinity, -Infinity, 9e15])("gives no text for the unusable time %s", (time) => {
    expect(formatRelativeTime(time, base)).toBe("");
  });
});

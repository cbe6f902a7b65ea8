import { notify } from "@/shell/ui";
import { savedFileNotice, saveWithNotice } from "./saveNotice";

beforeEach(() => {
  vi.spyOn(notify, "success").mockImplementation(() => "");
  vi.spyOn(notify, "error").mockImplementation(() => "");
});

afterEach(() => vi.restoreAllMocks());

describe("saveWithNotice", () => {
  it.each([
    ["a written path", "/home/ana/Documents/Pigmora/sea.json", "Saved to /home/ana/Documents/Pigmora/sea.json"],
    ["a browser download", "sea.json", "Downloaded sea.json"],
    ["a cancelled dialog", null, null],
  ])("after %s tells %j", async (_case, answer, text) => {
    expect(savedFileNotice(answer)).toBe(text);
    await expect(saveWithNotice(async () => answer)).resolves.toBe(answer);
    if (text === null) expect(notify.success).not.toHaveBeenCalled();
    else expect(notify.success).toHaveBeenCalledExactlyOnceWith(text);
    expect(notify.error).not.toHaveBeenCalled();
  });

  it("reports a failed save with the caller's text and no success", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(saveWithNotice(() => Promise.reject(new Error("disk full")), "PNG export failed")).resolves.toBeNull();
    expect(notify.error).toHaveBeenCalledExactlyOnceWith("PNG export failed");
    expect(notify.success).not.toHaveBeenCalled();
  });
});

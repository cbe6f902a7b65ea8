import { hostNoticeText } from "./useHostNotices";

describe("host notices", () => {
  it("say which copy was restored and where the damaged file is", () => {
    const savedAt = Date.UTC(2026, 11, 16, 9, 30);
    const text = hostNoticeText({ kind: "storage-restored", keptAt: "/data/ls.damaged-1", copySavedAt: savedAt });
    expect(text).toContain("last good copy");
    expect(text).toContain(new Date(savedAt).toLocaleString());
    expect(text).toContain("/data/ls.damaged-1");
  });

  it("say where the damaged file is when nothing could be restored", () => {
    const text = hostNoticeText({ kind: "storage-damaged", keptAt: "/data/ls.damaged-2" });
    expect(text).toMatch(/no good copy/);
    expect(text).toContain("/data/ls.damaged-2");
  });

  it("say that the studio restarted after a fault", () => {
    expect(hostNoticeText({ kind: "restarted" })).toMatch(/^The studio restarted after a fault/);
  });

  it("ignore kinds they do not know", () => {
    expect(hostNoticeText({ kind: "other" } as unknown as HostNotice)).toBeNull();
  });
});

// @vitest-environment jsdom
// Where the save dialog opens: the last folder of this run, else
// ~/Documents/Pigmora, else home; through the real saving layer.

type FileSaver = typeof import("./fileSaver");

interface Host {
  home: string | null;
  /** Paths that exist. */
  existing: Set<string>;
  /** What the dialog answers. */
  picked: string | null;
  writeError?: string;
}

// Each test is a fresh page load: the remembered folder starts empty.
async function loadLayer(host: Host): Promise<{ layer: FileSaver; defaults: string[] }> {
  vi.resetModules();
  const defaults: string[] = [];
  window.hostBridge = {
    async invoke(cmd, args) {
      const a = args as { directory?: string; path?: string; options?: { defaultPath?: string } };
      if (cmd === "plugin:path|resolve_directory") {
        if (host.home === null) throw new Error("unknown directory");
        return a.path ? `${host.home}/${a.path}` : host.home;
      }
      if (cmd === "plugin:fs|exists") return host.existing.has(a.path ?? "");
      if (cmd === "plugin:dialog|save") {
        defaults.push(a.options?.defaultPath ?? "");
        return host.picked;
      }
      if (host.writeError) throw new Error(host.writeError);
      return null;
    },
  };
  return { layer: await import("./fileSaver"), defaults };
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  // A failed write ends in a download, which jsdom cannot follow: the host's
  // answer of where it landed is given here instead.
  document.addEventListener("click", (event) => {
    event.preventDefault();
    const link = event.target as HTMLAnchorElement;
    const detail = { url: link.href, path: `/home/u/Downloads/${link.download}`, error: null };
    setTimeout(() => window.dispatchEvent(new CustomEvent("pigmora-download", { detail })));
  });
});

afterEach(() => {
  delete window.hostBridge;
  vi.restoreAllMocks();
});

const host = (patch: Partial<Host>): Host => ({ home: "/home/u", existing: new Set(), picked: null, ...patch });

describe("the first save dialog of a run", () => {
  it.each([
    ["~/Documents/Pigmora when it exists", host({ existing: new Set(["/home/u/Documents/Pigmora"]) }), "/home/u/Documents/Pigmora/sea.json"],
    ["the home folder when it does not", host({}), "/home/u/sea.json"],
    ["the name alone when the host knows no home", host({ home: null }), "sea.json"],
  ])("opens in %s", async (_label, h, expected) => {
    const { layer, defaults } = await loadLayer(h);
    await layer.saveTextFile({ filename: "sea.json", content: "{}" });
    expect(defaults).toEqual([expected]);
  });
});

describe("later dialogs of the run", () => {
  it("open in the folder the last file was saved to", async () => {
    const h = host({ existing: new Set(["/home/u/Documents/Pigmora"]), picked: "/srv/work/brand/a.css" });
    const { layer, defaults } = await loadLayer(h);
    await layer.saveTextFile({ filename: "a.css", content: "" });
    h.picked = "/srv/work/cards/b.png";
    await layer.saveBinaryFile({ filename: "b.png", data: new Uint8Array([1]) });
    await layer.saveTextFile({ filename: "c.md", content: "" });
    expect(defaults).toEqual([
      "/home/u/Documents/Pigmora/a.css",
      "/srv/work/brand/b.png",
      "/srv/work/cards/c.md",
    ]);
  });

  it.each([
    ["a cancelled dialog", { picked: null }],
    ["a write that failed", { picked: "/srv/elsewhere/a.css", writeError: "refused" }],
  ])("keep the earlier folder after %s", async (_label, patch) => {
    const h = host({ picked: "/srv/work/a.css" });
    const { layer, defaults } = await loadLayer(h);
    await layer.saveTextFile({ filename: "a.css", content: "" });
    Object.assign(h, patch);
    await layer.saveTextFile({ filename: "b.css", content: "" });
    await layer.saveTextFile({ filename: "c.css", content: "" });
    expect(defaults).toEqual(["/home/u/a.css", "/srv/work/b.css", "/srv/work/c.css"]);
  });

  it("a file saved at the root of the disk gives the root", async () => {
    const { layer, defaults } = await loadLayer(host({ picked: "/a.css" }));
    await layer.saveTextFile({ filename: "a.css", content: "" });
    await layer.saveTextFile({ filename: "b.css", content: "" });
    expect(defaults[1]).toBe("/b.css");
  });
});

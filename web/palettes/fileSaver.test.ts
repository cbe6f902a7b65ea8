// @vitest-environment jsdom
import { resolveObjectURL } from "node:buffer";

type FileSaver = typeof import("./fileSaver");

interface Download {
  url: string;
  filename: string;
  attached: boolean;
}

interface HostCall {
  cmd: string;
  args: unknown;
  headers: Record<string, string> | undefined;
}

// Each test is a fresh page load: the layer's one-time preparation starts over.
async function loadLayer(): Promise<FileSaver> {
  vi.resetModules();
  return import("./fileSaver");
}

let downloads: Download[];
// Inside the host: where the host says each download landed (null: it says nothing).
let landing: ((download: Download) => { path: string; error: string | null } | null) | null = null;
function captureDownloads(event: MouseEvent) {
  const link = event.target;
  if (!(link instanceof HTMLAnchorElement)) return;
  const download = { url: link.href, filename: link.download, attached: link.isConnected };
  downloads.push(download);
  event.preventDefault(); // jsdom cannot navigate
  const landed = landing?.(download);
  if (landed) {
    queueMicrotask(() =>
      window.dispatchEvent(new CustomEvent("pigmora-download", { detail: { url: download.url, ...landed } })),
    );
  }
}

// As the host does: into the Downloads folder, "name (1)" once the name is taken.
function landInDownloads() {
  const taken = new Set<string>();
  landing = ({ filename }) => {
    const dot = filename.lastIndexOf(".");
    let name = filename;
    for (let n = 1; taken.has(name); n++) name = `${filename.slice(0, dot)} (${n})${filename.slice(dot)}`;
    taken.add(name);
    return { path: `/home/u/Downloads/${name}`, error: null };
  };
}

async function downloaded(download: Download | undefined) {
  const blob = resolveObjectURL(download?.url ?? "");
  if (!blob) throw new Error("the download's object URL is gone");
  return { type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) };
}

// A stand-in for the host's bridge: the dialog answers `savePath`, writes
// fail with `writeError` when it is set.
function installHost(savePath: unknown, writeError?: string) {
  const calls: HostCall[] = [];
  landInDownloads();
  window.hostBridge = {
    async invoke(cmd, args, options) {
      // No home folder known: the dialog gets the name alone (saveFolder.test.ts covers folders).
      if (cmd === "plugin:path|resolve_directory") return null;
      calls.push({ cmd, args, headers: options?.headers });
      if (cmd === "plugin:dialog|save") return savePath;
      if (writeError) throw new Error(writeError);
      return null;
    },
  };
  return calls;
}

const text = (bytes: unknown) => new TextDecoder().decode(bytes as Uint8Array);
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  downloads = [];
  document.addEventListener("click", captureDownloads);
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  landing = null;
  document.removeEventListener("click", captureDownloads);
  delete window.hostBridge;
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.doUnmock("@/bridge/native");
});

describe("outside the desktop host", () => {
  it("downloads text under the file name, with no dialog and no log", async () => {
    const layer = await loadLayer();
    const answer = await layer.saveTextFile({ filename: "sea.css", content: ":root { --é: 1; }" });
    expect(answer).toBe("sea.css");
    expect(downloads).toEqual([{ url: expect.stringMatching(/^blob:/), filename: "sea.css", attached: true }]);
    const file = await downloaded(downloads[0]);
    expect(file.type).toBe("text/plain;charset=utf-8");
    expect(text(file.bytes)).toBe(":root { --é: 1; }");
    expect(document.querySelectorAll("a")).toHaveLength(0);
    expect(layer.hasNativeFileApi()).toBe(false);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each([
    ["no type", undefined, "application/octet-stream"],
    ["a given type", "image/png", "image/png"],
  ])("downloads bytes with %s", async (_label, mime, type) => {
    const layer = await loadLayer();
    const data = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 255]);
    expect(await layer.saveBinaryFile({ filename: "card.png", data, mime })).toBe("card.png");
    const file = await downloaded(downloads[0]);
    expect(file.type).toBe(type);
    expect([...file.bytes]).toEqual([...data]);
  });

  it("keeps the object URL alive for one second", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const layer = await loadLayer();
    await layer.saveTextFile({ filename: "a.txt", content: "a" });
    const url = downloads[0]!.url;
    vi.advanceTimersByTime(999);
    expect(resolveObjectURL(url)).toBeDefined();
    vi.advanceTimersByTime(1);
    expect(resolveObjectURL(url)).toBeUndefined();
  });
});

describe("inside the desktop host", () => {
  it("writes the text to the picked path and answers the path", async () => {
    const calls = installHost("/home/u/Documents/Pigmora/sea.css");
    const layer = await loadLayer();
    const filters = [{ name: "CSS Stylesheet", extensions: ["css"] }];
    const answer = await layer.saveTextFile({ filename: "sea.css", content: "a é 😀", filters });
    expect(answer).toBe("/home/u/Documents/Pigmora/sea.css");
    expect(layer.hasNativeFileApi()).toBe(true);
    expect(calls.map((call) => call.cmd)).toEqual(["plugin:dialog|save", "plugin:fs|write_text_file"]);
    expect(calls[0]?.args).toEqual({ options: { defaultPath: "sea.css", filters } });
    expect(decodeURIComponent(calls[1]!.headers!.path!)).toBe("/home/u/Documents/Pigmora/sea.css");
    expect(text(calls[1]?.args)).toBe("a é 😀");
    expect(downloads).toEqual([]);
  });

  it("writes bytes through the binary write", async () => {
    const calls = installHost("/tmp/card.png");
    const layer = await loadLayer();
    const data = new Uint8Array([1, 2, 3]);
    expect(await layer.saveBinaryFile({ filename: "card.png", data })).toBe("/tmp/card.png");
    expect(calls[1]?.cmd).toBe("plugin:fs|write_file");
    expect([...(calls[1]?.args as Uint8Array)]).toEqual([1, 2, 3]);
  });

  it.each([
    ["no filters", undefined],
    ["an empty list", []],
  ])("offers every file when given %s", async (_label, filters) => {
    const calls = installHost("/tmp/a");
    const layer = await loadLayer();
    await layer.saveTextFile({ filename: "a", content: "", filters });
    expect(calls[0]?.args).toEqual({
      options: { defaultPath: "a", filters: [{ name: "All files", extensions: ["*"] }] },
    });
  });

  it.each([
    ["null", null],
    ["an empty text", ""],
  ])("answers null with no write or download when the dialog answers %s", async (_label, answer) => {
    const calls = installHost(answer);
    const layer = await loadLayer();
    expect(await layer.saveTextFile({ filename: "a.css", content: "x" })).toBeNull();
    expect(await layer.saveBinaryFile({ filename: "a.png", data: new Uint8Array() })).toBeNull();
    expect(calls.map((call) => call.cmd)).toEqual(["plugin:dialog|save", "plugin:dialog|save"]);
    expect(downloads).toEqual([]);
  });

  it.each([
    ["text", "[Quorvel Save] Native save failed, falling back to browser:"],
    ["bytes", "[Quorvel Save] Native binary save failed:"],
  ])("logs a refused write of %s and offers a download instead, named by the path it landed at", async (kind, logText) => {
    installHost("/home/u/Documents/out.css", "cannot write /home/u/Documents/out.css: Permission denied");
    const layer = await loadLayer();
    const save = () =>
      kind === "text"
        ? layer.saveTextFile({ filename: "out.css", content: "body {}" })
        : layer.saveBinaryFile({ filename: "out.css", data: new Uint8Array([7]) });
    const answers = [await save(), await save()];
    expect(answers).toEqual(["/home/u/Downloads/out.css", "/home/u/Downloads/out (1).css"]);
    expect(consoleError).toHaveBeenCalledWith(
      logText,
      expect.objectContaining({ message: "cannot write /home/u/Documents/out.css: Permission denied" }),
    );
    expect(downloads.map((download) => download.filename)).toEqual(["out.css", "out.css"]);
    expect(answers.map((answer) => layer.savedMessage(answer!))).toEqual([
      "Could not write /home/u/Documents/out.css (Permission denied) — saved to /home/u/Downloads/out.css instead",
      "Could not write /home/u/Documents/out.css (Permission denied) — saved to /home/u/Downloads/out (1).css instead",
    ]);
    // Told once: a later message for the same path is a plain one.
    expect(layer.savedMessage(answers[0]!, "Backup saved to")).toBe("Backup saved to /home/u/Downloads/out.css");
  });

  it("falls back to a download when the dialog itself fails, and says so", async () => {
    landInDownloads();
    window.hostBridge = {
      invoke: async (cmd) => {
        throw new Error(`Command ${cmd} not allowed by ACL`);
      },
    };
    const layer = await loadLayer();
    const answer = await layer.saveTextFile({ filename: "a.md", content: "# A" });
    expect(answer).toBe("/home/u/Downloads/a.md");
    expect(consoleError).toHaveBeenCalledOnce();
    expect(text((await downloaded(downloads[0])).bytes)).toBe("# A");
    expect(layer.savedMessage(answer!, "Backup saved to")).toBe(
      "The save dialog could not open (Command plugin:dialog|save not allowed by ACL) — backup saved to /home/u/Downloads/a.md instead",
    );
  });

  it.each<[string, { path: string; error: string | null } | null, string]>([
    ["a failed download", { path: "/home/u/Downloads/a.md", error: "disk full" }, "a.md"],
    ["no word from the host", null, "a.md"],
  ])("answers the file name after %s", async (_case, landed, answer) => {
    vi.useFakeTimers();
    installHost("/x/a.md", "cannot write /x/a.md: Read-only file system");
    landing = () => landed;
    const layer = await loadLayer();
    const saved = layer.saveTextFile({ filename: "a.md", content: "# A" });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(await saved).toBe(answer);
  });

  it("lets two first saves of the run share the one preparation, both native", async () => {
    const calls = installHost("/tmp/x");
    const layer = await loadLayer();
    const answers = await Promise.all([
      layer.saveTextFile({ filename: "a.css", content: "a" }),
      layer.saveTextFile({ filename: "b.css", content: "b" }),
    ]);
    expect(answers).toEqual(["/tmp/x", "/tmp/x"]);
    expect(calls.filter((call) => call.cmd === "plugin:dialog|save")).toHaveLength(2);
    expect(downloads).toEqual([]);
  });

  it("stays in browser mode when the bindings cannot be fetched", async () => {
    // A chunk that fails to load cannot happen in Node; the module mock stands in for it.
    vi.doMock("@/bridge/native", () => {
      throw new Error("Failed to fetch dynamically imported module");
    });
    const calls = installHost("/tmp/x");
    const layer = await loadLayer();
    await layer.loadNativeFileApi();
    expect(layer.hasNativeFileApi()).toBe(false);
    // Still the host's download: it says where the file landed.
    expect(await layer.saveTextFile({ filename: "a.css", content: "a" })).toBe("/home/u/Downloads/a.css");
    expect(calls).toEqual([]);
  });
});

describe("export savers", () => {
  async function dialogFor(save: (layer: FileSaver) => Promise<unknown>) {
    const calls = installHost("/tmp/out");
    await save(await loadLayer());
    return { options: (calls[0]?.args as { options: unknown }).options, written: text(calls[1]?.args) };
  }
  const all = { name: "All files", extensions: ["*"] };

  it.each([
    ["palette.CSS", { name: "CSS Stylesheet", extensions: ["css"] }],
    ["notes.xyz", { name: "Text File", extensions: ["xyz"] }],
    ["brand.guide.MD", { name: "Markdown", extensions: ["md"] }],
    ["README", { name: "Text File", extensions: ["readme"] }],
    ["odd.constructor", { name: "Text File", extensions: ["constructor"] }],
    ["tokens.json", { name: "JSON", extensions: ["json"] }],
  ])("saveTextExport of %s offers %o and every file", async (filename, first) => {
    const { options } = await dialogFor((layer) => layer.saveTextExport(filename, "x"));
    expect(options).toEqual({ defaultPath: filename, filters: [first, all] });
  });

  it("saveSvgExport offers SVG images and every file", async () => {
    const { options, written } = await dialogFor((layer) => layer.saveSvgExport("card.svg", "<svg/>"));
    expect(options).toEqual({ defaultPath: "card.svg", filters: [{ name: "SVG Image", extensions: ["svg"] }, all] });
    expect(written).toBe("<svg/>");
  });

  it.each([
    ["a value as two-space JSON", { name: "Sea", colors: ["#fff"] }, '{\n  "name": "Sea",\n  "colors": [\n    "#fff"\n  ]\n}'],
    ["text unchanged", '{"a":1}', '{"a":1}'],
    ["nothing as null", undefined, "null"],
  ])("saveJsonExport writes %s", async (_label, data, expected) => {
    const { options, written } = await dialogFor((layer) => layer.saveJsonExport("p.json", data));
    expect(options).toEqual({ defaultPath: "p.json", filters: [{ name: "JSON", extensions: ["json"] }, all] });
    expect(written).toBe(expected);
  });

  it.each([
    ["saveTextExport", (layer: FileSaver) => layer.saveTextExport("a.txt", "x"), "text/plain"],
    ["saveTextExport with a type", (layer: FileSaver) => layer.saveTextExport("a.csv", "x", "text/csv"), "text/csv"],
    ["saveSvgExport", (layer: FileSaver) => layer.saveSvgExport("a.svg", "<svg/>"), "image/svg+xml"],
    ["saveJsonExport", (layer: FileSaver) => layer.saveJsonExport("a.json", "{}"), "application/json"],
  ])("%s downloads with its media type", async (_label, save, type) => {
    await save(await loadLayer());
    expect((await downloaded(downloads[0])).type).toBe(type);
  });

  it("names a dialog filter for each of the nine extensions", async () => {
    const { fileTypeNames } = await loadLayer();
    expect(fileTypeNames).toEqual({
      json: "JSON",
      css: "CSS Stylesheet",
      js: "JavaScript",
      ts: "TypeScript",
      svg: "SVG Image",
      png: "PNG Image",
      md: "Markdown",
      txt: "Text File",
      html: "HTML Document",
    });
  });
});

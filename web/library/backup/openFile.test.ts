// @vitest-environment jsdom
import type { FileFilter } from "@/bridge/native";
import { stubFilePicker, type PickerStub } from "./testing";

const native = vi.hoisted(() => ({
  pick_open_path: vi.fn<(options: { filters?: FileFilter[] }) => Promise<string | null>>(),
  read_text_from_path: vi.fn<(path: string) => Promise<string>>(),
}));
vi.mock("@/bridge/native", () => native);

type OpenFile = typeof import("./openFile");

// The open layer decides its mode once per page load: each test is a new page.
async function freshOpenLayer(): Promise<OpenFile> {
  vi.resetModules();
  return import("./openFile");
}

let picker: PickerStub | null = null;
const answerPicker = (...answers: Parameters<typeof stubFilePicker>) => {
  picker = stubFilePicker(...answers);
  return picker;
};

afterEach(() => {
  picker?.restore();
  picker = null;
  delete window.hostBridge;
  vi.useRealTimers();
  vi.restoreAllMocks();
  native.pick_open_path.mockReset();
  native.read_text_from_path.mockReset();
});

const JSON_FILTER: FileFilter = { name: "JSON", extensions: ["json"] };
const ALL: FileFilter = { name: "All files", extensions: ["*"] };
const BACKUP: FileFilter = { name: "Quorvel Backup", extensions: ["quorvel-backup"] };

describe("the browser picker", () => {
  it("reads the chosen file as UTF-8, without its byte-order mark", async () => {
    const { openTextFile } = await freshOpenLayer();
    const bytes = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('{"name":"Grüße"}')]);
    const { opened } = answerPicker(new Blob([bytes]));
    expect(await openTextFile()).toBe('{"name":"Grüße"}');
    expect(opened).toHaveLength(1);
    expect(opened[0]!.isConnected).toBe(false);
    expect(opened[0]!.multiple).toBe(false);
  });

  it("answers null when the picker is closed without a file", async () => {
    const { openTextFile } = await freshOpenLayer();
    answerPicker(null);
    expect(await openTextFile()).toBeNull();
  });

  it("answers null once the window has its focus back and no file came", async () => {
    vi.useFakeTimers();
    const { openTextFile } = await freshOpenLayer();
    answerPicker();
    const result = openTextFile();
    await vi.advanceTimersByTimeAsync(0);
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(await result).toBeNull();
  });

  it("rejects with 'Failed to read file' when the read fails", async () => {
    const { openTextFile } = await freshOpenLayer();
    vi.spyOn(FileReader.prototype, "readAsText").mockImplementation(function (this: FileReader) {
      queueMicrotask(() => this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>));
    });
    answerPicker("text");
    await expect(openTextFile()).rejects.toThrow("Failed to read file");
  });

  it.each<[string, FileFilter[] | undefined, string]>([
    ["no filters", undefined, ""],
    ["only a catch-all", [ALL], ""],
    ["JSON", [JSON_FILTER], ".json"],
    ["the backup filters", [BACKUP, ALL], ".quorvel-backup"],
    ["a filter of two extensions", [{ name: "Images", extensions: ["png", "jpg"] }, ALL], ".png,.jpg"],
  ])("accepts by extension for %s", async (_case, filters, accept) => {
    const { openTextFile } = await freshOpenLayer();
    const { opened } = answerPicker(null);
    await openTextFile(filters ? { filters } : {});
    expect(opened[0]!.accept).toBe(accept);
  });

  it("refuses a file above the read limit without reading it", async () => {
    const { openTextFile, MAX_READ_BYTES } = await freshOpenLayer();
    const read = vi.spyOn(FileReader.prototype, "readAsText");
    const huge = new File(["x"], "huge.json");
    Object.defineProperty(huge, "size", { value: MAX_READ_BYTES + 1 });
    answerPicker(huge);
    await expect(openTextFile()).rejects.toThrow('Could not read "huge.json": the file is too large (over 64 MiB)');
    expect(read).not.toHaveBeenCalled();
  });

  it("passes the multiple flag to the picker and reads only the first file", async () => {
    const { openTextFile } = await freshOpenLayer();
    const { opened } = answerPicker("first");
    expect(await openTextFile({ multiple: true })).toBe("first");
    expect(opened[0]!.multiple).toBe(true);
  });
});

describe("openJsonFile", () => {
  it.each([
    ['{"colors":[]}', { colors: [] }],
    ["null", null],
    ["[1,2]", [1, 2]],
  ])("parses %s", async (text, value) => {
    const { openJsonFile } = await freshOpenLayer();
    const { opened } = answerPicker(text);
    expect(await openJsonFile()).toEqual(value);
    expect(opened[0]!.accept).toBe(".json");
  });

  it("answers null when nothing was chosen, and refuses text that is not JSON", async () => {
    const { openJsonFile } = await freshOpenLayer();
    answerPicker(null, "{colors:");
    expect(await openJsonFile()).toBeNull();
    await expect(openJsonFile()).rejects.toThrow("File is not valid JSON");
  });
});

describe("inside the desktop host", () => {
  const host = () => {
    window.hostBridge = { invoke: vi.fn() };
  };

  it("asks the native dialog for one file with the filters, and reads it", async () => {
    host();
    const { openTextFile, openJsonFile } = await freshOpenLayer();
    const { opened } = answerPicker();
    native.pick_open_path.mockResolvedValue("C:\\Users\\me\\palette.json");
    native.read_text_from_path.mockResolvedValue('{"colors":[]}');

    expect(await openTextFile()).toBe('{"colors":[]}');
    expect(await openTextFile({ filters: [BACKUP, ALL] })).toBe('{"colors":[]}');
    expect(await openJsonFile()).toEqual({ colors: [] });
    expect(native.pick_open_path.mock.calls.map(([o]) => o.filters)).toEqual([
      [ALL],
      [BACKUP, ALL],
      [JSON_FILTER],
    ]);
    expect(native.read_text_from_path).toHaveBeenCalledWith("C:\\Users\\me\\palette.json");
    expect(opened).toHaveLength(0);
  });

  it("answers null when the dialog is cancelled, without a browser picker", async () => {
    host();
    const { openTextFile } = await freshOpenLayer();
    const { opened } = answerPicker("never read");
    native.pick_open_path.mockResolvedValue(null);
    expect(await openTextFile()).toBeNull();
    expect(native.read_text_from_path).not.toHaveBeenCalled();
    expect(opened).toHaveLength(0);
  });

  it.each<[string, () => void, string]>([
    [
      "the dialog",
      () => native.pick_open_path.mockRejectedValue(new Error("dialog refused")),
      "The file dialog could not open: dialog refused",
    ],
    [
      "the read, with the host's reason",
      () => {
        native.pick_open_path.mockResolvedValue("/home/me/x.json");
        // The host names the path as it resolved it.
        native.read_text_from_path.mockRejectedValue(new Error("cannot read /home/me/real/x.json: Input/output error"));
      },
      'Could not read "x.json": Input/output error',
    ],
    [
      "the read of a file that is too large",
      () => {
        native.pick_open_path.mockResolvedValue("/home/me/huge.json");
        native.read_text_from_path.mockRejectedValue(
          new Error("cannot read /home/me/huge.json: the file is too large (over 64 MiB)"),
        );
      },
      'Could not read "huge.json": the file is too large (over 64 MiB)',
    ],
    [
      "the read, with another text",
      () => {
        native.pick_open_path.mockResolvedValue("/home/me/x.json");
        native.read_text_from_path.mockRejectedValue(new Error("forbidden path: /home/me/x.json"));
      },
      'Could not read "x.json": forbidden path: /home/me/x.json',
    ],
  ])("ends with the reason when %s fails, logs it, and opens no browser picker", async (_case, fail, message) => {
    host();
    const { openTextFile } = await freshOpenLayer();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    fail();
    const { opened } = answerPicker("never shown");
    await expect(openTextFile({ filters: [BACKUP, ALL] })).rejects.toThrow(message);
    expect(log).toHaveBeenCalledWith("[Quorvel Open] Native open failed:", expect.any(Error));
    expect(opened).toHaveLength(0);
  });

  it("keeps the mode of the first open for the rest of the page's life", async () => {
    const { openTextFile } = await freshOpenLayer();
    answerPicker("browser", "browser again");
    expect(await openTextFile()).toBe("browser");
    host();
    expect(await openTextFile()).toBe("browser again");
    expect(native.pick_open_path).not.toHaveBeenCalled();
  });
});

// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { hexToRgb, rgbToHsl } from "@/color";
import { setRandomSource } from "@/color/random";
import { useStudio } from "@/store";
import type { HistoryEntry } from "@/store/types";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { ColorPickerScreen } from "./ColorPickerScreen";
import { readImageFile, type LoadedImage } from "./imageFile";

vi.mock("./imageFile", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./imageFile")>()),
  readImageFile: vi.fn(),
}));

// jsdom has no pointer events; a mouse event carries the same coordinates.
globalThis.PointerEvent ??= class extends MouseEvent {} as typeof PointerEvent;

const loadImage = vi.mocked(readImageFile);
const studio = () => useStudio.getState();
const history = () => studio().history.map(({ kind, value, meta }) => ({ kind, value, meta }));

let success: ReturnType<typeof vi.spyOn>;
let failure: ReturnType<typeof vi.spyOn>;

/** What the 2D canvas answers: the sampled copy's pixels, and one pixel per position. */
const canvas = {
  copy: new Uint8ClampedArray(0) as Uint8ClampedArray<ArrayBufferLike>,
  pixelAt: (_x: number, _y: number): [number, number, number, number] => [0, 0, 0, 255],
  failPixel: false,
};

function fakeContext() {
  let drawn: [number, number] = [0, 0];
  return {
    imageSmoothingEnabled: true,
    clearRect() {},
    drawImage(_image: unknown, ...args: number[]) {
      // Nine arguments name a source rectangle: the one pixel being read.
      if (args.length === 8) drawn = [args[0]!, args[1]!];
    },
    getImageData(_x: number, _y: number, w: number, h: number) {
      if (w === 1 && h === 1) {
        if (canvas.failPixel) throw new DOMException("refused", "SecurityError");
        return { data: new Uint8ClampedArray(canvas.pixelAt(...drawn)) };
      }
      return { data: canvas.copy };
    },
  };
}

function rgba(...colors: [number, number, number, number][]): Uint8ClampedArray {
  return new Uint8ClampedArray(colors.flat());
}

beforeEach(async () => {
  await resetStudio();
  success = vi.spyOn(notify, "success").mockImplementation(() => {});
  failure = vi.spyOn(notify, "error").mockImplementation(() => {});
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => fakeContext() as unknown as CanvasRenderingContext2D,
  );
  canvas.copy = new Uint8ClampedArray(0);
  canvas.pixelAt = () => [0, 0, 0, 255];
  canvas.failPixel = false;
});

afterEach(() => {
  setRandomSource(null);
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  loadImage.mockReset();
});

const hexInput = () => screen.getByTestId("picker-hex-input") as HTMLInputElement;
const current = () => hexInput().value;
const recentHexes = () => screen.queryAllByTestId("picker-recent-swatch").map((s) => s.dataset.hex);

function loaded(width = 200, height = 50): LoadedImage {
  const image = { naturalWidth: width, naturalHeight: height } as HTMLImageElement;
  return { url: "data:image/png;base64,AAAA", image };
}

function choose(input: HTMLElement, file = new File(["x"], "photo.png", { type: "image/png" })) {
  fireEvent.change(input, { target: { files: [file] } });
}

async function uploadImage(pixels: Uint8ClampedArray, input = "picker-upload-input") {
  canvas.copy = pixels;
  loadImage.mockResolvedValueOnce(loaded());
  choose(screen.getByTestId(input));
  await screen.findByTestId("picker-image");
}

function entry(value: string, patch: Partial<HistoryEntry> = {}): HistoryEntry {
  return { kind: "color", value, meta: {}, id: `his_${value}`, createdAt: 1, ...patch };
}

describe("ColorPickerScreen", () => {
  it("starts from a random color in its bands, with no image and no recent colors", () => {
    // Hue, saturation and lightness draws at the low ends of their bands.
    setRandomSource(() => 0);
    render(<ColorPickerScreen />);
    expect(rgbToHsl(hexToRgb(current())!)).toEqual({ h: 0, s: 55, l: 40 });
    expect(screen.getByTestId("picker-dropzone")).toBeTruthy();
    expect(screen.queryByTestId("picker-extracted")).toBeNull();
    expect(screen.getByText("No colors picked yet.")).toBeTruthy();
  });

  describe("eyedropper", () => {
    it("is disabled, with its reason as the title, with neither EyeDropper nor the host", () => {
      render(<ColorPickerScreen />);
      const button = screen.getByTestId("picker-eyedropper") as HTMLButtonElement;
      expect(button.disabled).toBe(true);
      expect(button.title).toBe("Screen picking is not available here");
      expect(button.parentElement!.title).toBe("Screen picking is not available here");
    });

    it("sets and remembers the picked color", async () => {
      vi.stubGlobal(
        "EyeDropper",
        class {
          open = () => Promise.resolve({ sRGBHex: "#12ab34" });
        },
      );
      render(<ColorPickerScreen />);
      const button = screen.getByTestId("picker-eyedropper") as HTMLButtonElement;
      expect(button.title).toBe("Pick a color from the screen");
      fireEvent.click(button);
      await waitFor(() => expect(current()).toBe("#12ab34"));
      expect(history()).toEqual([{ kind: "color", value: "#12ab34", meta: { source: "eyedropper" } }]);
      expect(success).toHaveBeenCalledExactlyOnceWith("Picked #12AB34");
    });

    it("reports a cancelled pick and changes nothing", async () => {
      vi.stubGlobal(
        "EyeDropper",
        class {
          open = () => Promise.reject(new DOMException("aborted", "AbortError"));
        },
      );
      render(<ColorPickerScreen />);
      const before = current();
      fireEvent.click(screen.getByTestId("picker-eyedropper"));
      await waitFor(() => expect(failure).toHaveBeenCalledExactlyOnceWith("EyeDropper cancelled"));
      expect(current()).toBe(before);
      expect(history()).toEqual([]);
    });
  });

  describe("eyedropper through the desktop host", () => {
    /** A host whose picker answers `check` and then each pick in turn. */
    function stubHost(check: unknown, ...picks: unknown[]) {
      const invoke = vi.fn((cmd: string, args: { check?: boolean }) => {
        expect(cmd).toBe("plugin:screen|pick_color");
        if (args.check === true) return Promise.resolve(check);
        const next = picks.shift();
        return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
      });
      vi.stubGlobal("hostBridge", { invoke });
      return invoke;
    }
    const button = () => screen.getByTestId("picker-eyedropper") as HTMLButtonElement;

    it("is enabled once the host can pick, and takes the host's color the Part's way", async () => {
      const invoke = stubHost({ available: true }, "#2A9D8F");
      render(<ColorPickerScreen />);
      await waitFor(() => expect(button().disabled).toBe(false));
      expect(button().title).toBe("Pick a color from the screen");
      fireEvent.click(button());
      await waitFor(() => expect(current()).toBe("#2a9d8f"));
      expect(history()).toEqual([{ kind: "color", value: "#2a9d8f", meta: { source: "eyedropper" } }]);
      expect(success).toHaveBeenCalledExactlyOnceWith("Picked #2A9D8F");
      expect(recentHexes()).toEqual(["#2a9d8f"]);
      expect(invoke.mock.calls.map(([, args]) => args)).toEqual([{ check: true }, {}]);
    });

    it("takes no second pick while one runs", async () => {
      let answer: (hex: string | null) => void = () => {};
      const invoke = vi.fn((_cmd: string, args: { check?: boolean }) =>
        args.check === true
          ? Promise.resolve({ available: true })
          : new Promise((resolve) => (answer = resolve)),
      );
      vi.stubGlobal("hostBridge", { invoke });
      render(<ColorPickerScreen />);
      await waitFor(() => expect(button().disabled).toBe(false));
      fireEvent.click(button());
      await waitFor(() => expect(button().disabled).toBe(true));
      fireEvent.click(button());
      expect(invoke).toHaveBeenCalledTimes(2);
      act(() => answer(null));
      await waitFor(() => expect(button().disabled).toBe(false));
      expect(failure).toHaveBeenCalledExactlyOnceWith("EyeDropper cancelled");
    });

    it.each([
      ["a cancel (null)", null],
      ["a failed pick", new Error("the screen could not be grabbed for picking")],
      ["an answer that is no color", "rgb(1, 2, 3)"],
    ])("treats %s as the cancelled EyeDropper: nothing changes", async (_what, answer) => {
      stubHost({ available: true }, answer);
      render(<ColorPickerScreen />);
      await waitFor(() => expect(button().disabled).toBe(false));
      const before = current();
      fireEvent.click(button());
      await waitFor(() => expect(failure).toHaveBeenCalledExactlyOnceWith("EyeDropper cancelled"));
      expect(current()).toBe(before);
      expect(history()).toEqual([]);
      expect(success).not.toHaveBeenCalled();
    });

    it.each([
      ["with the host's reason", { available: false, reason: "No way to pick here" }, "No way to pick here"],
      ["without a reason", { available: false }, "Screen picking is not available here"],
      ["when the check fails", new Error("Command plugin:screen|pick_color not allowed by ACL"), "Screen picking is not available here"],
    ])("is disabled %s, never blaming the browser", async (_what, check, title) => {
      if (check instanceof Error) {
        vi.stubGlobal("hostBridge", { invoke: () => Promise.reject(check) });
      } else {
        stubHost(check);
      }
      render(<ColorPickerScreen />);
      await waitFor(() => expect(button().title).toBe(title));
      expect(button().disabled).toBe(true);
      expect(button().parentElement!.title).toBe(title);
      expect(title).not.toMatch(/browser/i);
    });
  });

  describe("a file dropped on the upload area", () => {
    // The engine fills a file input with a file dropped on it, so the input
    // must cover the whole dashed area for a drop to take the chooser's road.
    it("lands on the area's file input, which covers all of it", () => {
      render(<ColorPickerScreen />);
      const zone = screen.getByTestId("picker-dropzone");
      const input = screen.getByTestId("picker-dropzone-input");
      expect(zone.contains(input)).toBe(true);
      expect(zone.className.split(" ")).toContain("relative");
      expect(input.className.split(" ")).toEqual(
        expect.arrayContaining(["absolute", "inset-0", "size-full", "opacity-0"]),
      );
      expect(input.className).not.toContain("sr-only");
    });

    it.each([
      ["a text file", new File(["x"], "notes.txt", { type: "text/plain" })],
      ["a PDF", new File(["x"], "doc.pdf", { type: "application/pdf" })],
    ])("ignores %s without reading it", async (_what, file) => {
      render(<ColorPickerScreen />);
      const before = current();
      choose(screen.getByTestId("picker-dropzone-input"), file);
      await Promise.resolve();
      expect(loadImage).not.toHaveBeenCalled();
      expect(current()).toBe(before);
      expect(screen.getByTestId("picker-dropzone")).toBeTruthy();
      expect(history()).toEqual([]);
      expect(failure).not.toHaveBeenCalled();
    });

    it("reads a file of no known type, as the chooser's would be", async () => {
      render(<ColorPickerScreen />);
      canvas.copy = rgba([10, 100, 10, 255]);
      loadImage.mockResolvedValueOnce(loaded());
      choose(screen.getByTestId("picker-dropzone-input"), new File(["x"], "photo", { type: "" }));
      await screen.findByTestId("picker-image");
      expect(current()).toBe("#0a640a");
    });
  });

  describe("image extraction", () => {
    it.each(["picker-upload-input", "picker-dropzone-input"])(
      "through %s shows the image and the extracted palette, and remembers the first color",
      async (input) => {
        render(<ColorPickerScreen />);
        await uploadImage(
          rgba([200, 0, 0, 255], [0, 0, 200, 255], [200, 0, 0, 255], [255, 255, 255, 255]),
          input,
        );
        expect(loadImage).toHaveBeenCalledOnce();
        expect((screen.getByTestId("picker-image") as HTMLImageElement).alt).toBe("uploaded");
        const card = screen.getByTestId("picker-extracted");
        expect(within(card).getByText("Extracted palette (2 colors)")).toBeTruthy();
        const swatches = within(card).getAllByTestId("picker-extracted-swatch");
        expect(swatches.map((s) => [s.title, s.textContent])).toEqual([
          ["#c80000", "#C80000"],
          ["#0000c8", "#0000C8"],
        ]);
        expect(current()).toBe("#c80000");
        expect(history()).toEqual([{ kind: "color", value: "#c80000", meta: { source: "image" } }]);
        expect(success).toHaveBeenCalledExactlyOnceWith("Extracted 2 colors");
      },
    );

    it("of only white and black reports 0 colors and changes neither the color nor the history", async () => {
      render(<ColorPickerScreen />);
      const before = current();
      await uploadImage(rgba([255, 255, 255, 255], [0, 0, 0, 255]));
      expect(success).toHaveBeenCalledExactlyOnceWith("Extracted 0 colors");
      expect(screen.queryByTestId("picker-extracted")).toBeNull();
      expect(current()).toBe(before);
      expect(history()).toEqual([]);
    });

    it("says 1 colors for a single color", async () => {
      render(<ColorPickerScreen />);
      await uploadImage(rgba([10, 100, 10, 255]));
      expect(success).toHaveBeenCalledExactlyOnceWith("Extracted 1 colors");
    });

    it("replaces the palette when another image is uploaded", async () => {
      render(<ColorPickerScreen />);
      await uploadImage(rgba([200, 0, 0, 255], [0, 0, 200, 255]));
      canvas.copy = rgba([0, 200, 0, 255]);
      loadImage.mockResolvedValueOnce(loaded());
      choose(screen.getByTestId("picker-upload-input"));
      await waitFor(() => expect(current()).toBe("#00c800"));
      expect(screen.getAllByTestId("picker-extracted-swatch").map((s) => s.title)).toEqual(["#00c800"]);
      expect(history().map((h) => h.value)).toEqual(["#00c800", "#c80000"]);
    });

    it("says so for a file that cannot be read or decoded, and changes nothing; ignores an empty choice", async () => {
      render(<ColorPickerScreen />);
      loadImage.mockRejectedValueOnce(new Error("Image could not be decoded"));
      choose(screen.getByTestId("picker-upload-input"));
      fireEvent.change(screen.getByTestId("picker-dropzone-input"), { target: { files: [] } });
      await act(async () => {});
      expect(loadImage).toHaveBeenCalledOnce();
      expect(screen.getByTestId("picker-dropzone")).toBeTruthy();
      expect(success).not.toHaveBeenCalled();
      expect(failure.mock.calls).toEqual([["This file could not be read as an image"]]);
    });

    it("shows the image but extracts nothing without a 2D canvas", async () => {
      vi.mocked(HTMLCanvasElement.prototype.getContext).mockReturnValue(null);
      render(<ColorPickerScreen />);
      await uploadImage(rgba([200, 0, 0, 255]));
      expect(screen.queryByTestId("picker-extracted")).toBeNull();
      expect(history()).toEqual([]);
      expect(success).not.toHaveBeenCalled();
    });

    it("refuses a file or an image too large to hold", async () => {
      render(<ColorPickerScreen />);
      const huge = new File(["x"], "huge.png", { type: "image/png" });
      Object.defineProperty(huge, "size", { value: 65 * 1024 * 1024 });
      choose(screen.getByTestId("picker-upload-input"), huge);
      expect(loadImage).not.toHaveBeenCalled();
      loadImage.mockResolvedValueOnce(loaded(20_000, 10_000));
      choose(screen.getByTestId("picker-upload-input"));
      await waitFor(() => expect(failure).toHaveBeenCalledTimes(2));
      expect(failure.mock.calls).toEqual([["Image too large"], ["Image too large"]]);
      expect(screen.queryByTestId("picker-image")).toBeNull();
      expect(history()).toEqual([]);
    });

    it("applies only the newer of two uploads, and nothing once the screen is gone", async () => {
      let finishFirst!: (image: LoadedImage) => void;
      loadImage.mockReturnValueOnce(new Promise((done) => (finishFirst = done)));
      const view = render(<ColorPickerScreen />);
      choose(screen.getByTestId("picker-upload-input"));
      await uploadImage(rgba([0, 200, 0, 255]));
      canvas.copy = rgba([200, 0, 0, 255]);
      await act(async () => finishFirst(loaded()));
      expect(current()).toBe("#00c800");

      let finishLate!: (image: LoadedImage) => void;
      loadImage.mockReturnValueOnce(new Promise((done) => (finishLate = done)));
      choose(screen.getByTestId("picker-upload-input"));
      view.unmount();
      await act(async () => finishLate(loaded()));
      expect(history().map((h) => h.value)).toEqual(["#00c800"]);
      expect(success).toHaveBeenCalledOnce();
    });

    it("a click on an extracted swatch uses and remembers it, without a notification", async () => {
      render(<ColorPickerScreen />);
      await uploadImage(rgba([200, 0, 0, 255], [200, 0, 0, 255], [0, 0, 200, 255]));
      success.mockClear();
      fireEvent.click(screen.getAllByTestId("picker-extracted-swatch")[1]!);
      expect(current()).toBe("#0000c8");
      expect(history()[0]).toEqual({ kind: "color", value: "#0000c8", meta: { source: "image" } });
      expect(success).not.toHaveBeenCalled();
    });
  });

  describe("picking on the image", () => {
    async function showImage() {
      render(<ColorPickerScreen />);
      await uploadImage(rgba([200, 0, 0, 255]));
      success.mockClear();
      const image = screen.getByTestId("picker-image");
      // Natural size 400 x 200, drawn in a box of half that size at (10, 20).
      Object.defineProperty(image, "naturalWidth", { value: 400 });
      Object.defineProperty(image, "naturalHeight", { value: 200 });
      image.getBoundingClientRect = () =>
        ({ left: 10, top: 20, width: 200, height: 100, right: 210, bottom: 120, x: 10, y: 20 }) as DOMRect;
      canvas.pixelAt = (x, y) => [x, y, 7, 0];
      return image;
    }
    const badge = () => screen.queryByTestId("picker-hover")?.textContent;

    it("previews the pixel under the pointer and picks it on click", async () => {
      const image = await showImage();
      const before = current();
      fireEvent.pointerMove(image, { clientX: 60, clientY: 45 });
      expect(badge()).toBe("hover: #643207");
      expect(current()).toBe(before);
      expect(screen.getByTestId("picker-current").style.backgroundColor).not.toBe("rgb(100, 50, 7)");
      fireEvent.click(image);
      expect(current()).toBe("#643207");
      expect(history()[0]).toEqual({ kind: "color", value: "#643207", meta: { source: "image-click" } });
      expect(success).toHaveBeenCalledExactlyOnceWith("Picked #643207");
    });

    it("clears the preview when the pointer leaves, and a click then picks nothing", async () => {
      const image = await showImage();
      fireEvent.pointerMove(image, { clientX: 60, clientY: 45 });
      fireEvent.pointerLeave(image);
      expect(badge()).toBeUndefined();
      const before = current();
      fireEvent.click(image);
      expect(current()).toBe(before);
      expect(history()).toHaveLength(1);
    });

    it("keeps the last preview when a read fails", async () => {
      const image = await showImage();
      fireEvent.pointerMove(image, { clientX: 60, clientY: 45 });
      canvas.failPixel = true;
      fireEvent.pointerMove(image, { clientX: 100, clientY: 100 });
      expect(badge()).toBe("hover: #643207");
    });
  });

  describe("manual entry", () => {
    it.each([
      ["#abc", "#abc"],
      ["#AABBCCDD", "#AABBCCDD"],
      ["123456", "#123456"],
      [" #a1b2c3 ", "#a1b2c3"],
    ])("accepts %j as %j", (typed, stored) => {
      render(<ColorPickerScreen />);
      fireEvent.change(hexInput(), { target: { value: typed } });
      // Stored at once; the field shows it as stored once it is left.
      fireEvent.blur(hexInput());
      expect(current()).toBe(stored);
      expect(screen.getByTestId("picker-preview").textContent).toContain(
        `See how ${stored.toUpperCase()} behaves`,
      );
      expect(history()).toEqual([]);
    });

    it.each(["#12345", "#1234567", "#12345g", "red"])("keeps %j as a draft only, and goes back on blur", (typed) => {
      render(<ColorPickerScreen />);
      fireEvent.change(hexInput(), { target: { value: "#123456" } });
      fireEvent.change(hexInput(), { target: { value: typed } });
      expect(current()).toBe(typed);
      expect(hexInput().getAttribute("aria-invalid")).toBe("true");
      expect(screen.getByTestId("picker-preview").textContent).toContain("See how #123456 behaves");
      fireEvent.blur(hexInput());
      expect(current()).toBe("#123456");
    });

    it("can be typed into digit by digit, storing each complete value", () => {
      render(<ColorPickerScreen />);
      const seen: string[] = [];
      for (const typed of ["", "#", "#1", "#12", "#123", "#1234", "#12345", "#123456"]) {
        fireEvent.change(hexInput(), { target: { value: typed } });
        expect(current()).toBe(typed);
        seen.push(screen.getByTestId("picker-preview").textContent!.match(/See how (\S+) behaves/)![1]!);
      }
      expect(seen.at(-1)).toBe("#123456");
      expect(seen[4]).toBe("#123");
    });

    it("takes the native input's color, and shows a short form there in six digits", () => {
      render(<ColorPickerScreen />);
      const native = screen.getByTestId("picker-native") as HTMLInputElement;
      fireEvent.input(native, { target: { value: "#0a0b0c" } });
      expect(current()).toBe("#0a0b0c");
      fireEvent.change(hexInput(), { target: { value: "#FA0" } });
      expect(native.value).toBe("#ffaa00");
      expect(history()).toEqual([]);
    });

    it("Save remembers the color each time it is pressed", () => {
      render(<ColorPickerScreen />);
      fireEvent.change(hexInput(), { target: { value: "#336699" } });
      fireEvent.click(screen.getByTestId("picker-save"));
      fireEvent.click(screen.getByTestId("picker-save"));
      expect(history()).toEqual([
        { kind: "color", value: "#336699", meta: { source: "manual" } },
        { kind: "color", value: "#336699", meta: { source: "manual" } },
      ]);
      expect(recentHexes()).toEqual(["#336699", "#336699"]);
      expect(success.mock.calls).toEqual([["Saved to history"], ["Saved to history"]]);
    });
  });

  describe("recent colors", () => {
    // #00000a, #00000b, …: fourteen colors, newest first.
    const blue = (i: number) => `#0000${(i + 10).toString(16).padStart(2, "0")}`;

    function withHistory() {
      const colors = Array.from({ length: 14 }, (_, i) => entry(blue(i)));
      useStudio.setState({
        history: [
          { ...entry("pal_1"), kind: "palette" },
          entry("#ff0000", { favorite: true, meta: { source: "bulk" } }),
          ...colors,
        ],
      });
      render(<ColorPickerScreen />);
    }

    it("shows the newest twelve color entries of any screen, with favourites marked", () => {
      withHistory();
      expect(recentHexes()).toEqual([
        "#ff0000",
        ...Array.from({ length: 11 }, (_, i) => blue(i)),
      ]);
      const [first, second] = screen.getAllByTestId("picker-recent-swatch");
      expect(first!.title).toBe("#ff0000 — click to use, right-click to delete");
      expect(within(first!).queryByTestId("picker-recent-favorite")).toBeTruthy();
      expect(within(second!).queryByTestId("picker-recent-favorite")).toBeNull();
    });

    it("a click uses the color without a history entry", () => {
      withHistory();
      const before = studio().history;
      fireEvent.click(screen.getAllByTestId("picker-recent-swatch")[1]!);
      expect(current()).toBe(blue(0));
      expect(studio().history).toBe(before);
    });

    it("a right-click deletes the entry at once and the next older one moves in", () => {
      withHistory();
      const menu = fireEvent.contextMenu(screen.getAllByTestId("picker-recent-swatch")[0]!);
      expect(menu).toBe(false);
      expect(studio().history.some((e) => e.value === "#ff0000")).toBe(false);
      expect(recentHexes()).toHaveLength(12);
      expect(recentHexes()).toEqual(Array.from({ length: 12 }, (_, i) => blue(i)));
      expect(success).not.toHaveBeenCalled();
    });
  });

  it.each([
    ["#ffee00", "rgb(10, 10, 10)"],
    ["#1e3a8a", "rgb(255, 255, 255)"],
  ])("previews %s with ink %s", (hex, ink) => {
    render(<ColorPickerScreen />);
    fireEvent.change(hexInput(), { target: { value: hex } });
    const preview = screen.getByTestId("picker-preview");
    expect(preview.style.color).toBe(ink);
    const button = within(preview).getByText("Button");
    expect(button.style.backgroundColor).toBe(ink);
  });
});

import {
  extractPaletteFromPixels,
  MAX_SAMPLE_HEIGHT,
  pointerToPixel,
  readImagePalette,
  samplingCanvasSize,
} from "./imagePalette";

type Pixel = readonly [r: number, g: number, b: number, a?: number];

/** RGBA bytes of the pixels, each repeated `times` (alpha 255 unless given). */
function pixels(...runs: (readonly [Pixel, number])[]): Uint8ClampedArray {
  const bytes: number[] = [];
  for (const [[r, g, b, a = 255], times] of runs) {
    for (let i = 0; i < times; i++) bytes.push(r, g, b, a);
  }
  return new Uint8ClampedArray(bytes);
}

const one = (pixel: Pixel): readonly [Pixel, number] => [pixel, 1];

describe("extractPaletteFromPixels", () => {
  it("finds nothing in pure white and pure black, or in transparent pixels", () => {
    expect(extractPaletteFromPixels(pixels([[255, 255, 255], 50], [[0, 0, 0], 50]))).toEqual([]);
    expect(extractPaletteFromPixels(pixels([[200, 10, 10, 0], 20]))).toEqual([]);
    expect(extractPaletteFromPixels(new Uint8ClampedArray(0))).toEqual([]);
  });

  it.each([
    ["alpha 127", [100, 50, 50, 127], false],
    ["alpha 128", [100, 50, 50, 128], true],
    ["(250, 250, 250)", [250, 250, 250], false],
    ["(250, 250, 240)", [250, 250, 240], true],
    ["(246, 246, 246)", [246, 246, 246], false],
    ["(245, 255, 255)", [245, 255, 255], true],
    ["(19, 19, 19)", [19, 19, 19], false],
    ["(19, 19, 20)", [19, 19, 20], true],
  ] as const)("%s counts: %s", (_name, pixel, counts) => {
    expect(extractPaletteFromPixels(pixels(one(pixel)))).toHaveLength(counts ? 1 : 0);
  });

  it("buckets 32 levels a channel and averages each bucket to the nearest integer", () => {
    // (20..31, 20..31, 20..31) share a bucket with the mean (25.5 → 26); 32 starts another.
    const found = extractPaletteFromPixels(
      pixels(one([20, 20, 20]), one([31, 31, 31]), one([31, 20, 25]), one([20, 31, 26]), one([32, 0, 0])),
    );
    expect(found).toEqual(["#1a1a1a", "#200000"]);
  });

  it("puts the most frequent first and keeps scan order among equals", () => {
    const found = extractPaletteFromPixels(
      pixels([[200, 0, 0], 2], [[0, 200, 0], 3], [[0, 0, 200], 2], [[200, 200, 0], 3]),
    );
    expect(found).toEqual(["#00c800", "#c8c800", "#c80000", "#0000c8"]);
  });

  it("keeps the eight buckets met first of ten equally frequent ones", () => {
    // Scanned from the last of the ten to the first, so scan order is not key order.
    const ten = Array.from({ length: 10 }, (_, i) => [[16 + 32 * (i % 8), 100 + 32 * Math.floor(i / 8), 100], 3] as const);
    expect(extractPaletteFromPixels(pixels(...ten.reverse()))).toEqual([
      "#308464", "#108464", "#f06464", "#d06464", "#b06464", "#906464", "#706464", "#506464",
    ]);
  });

  it("writes lower-case six-digit hex", () => {
    expect(extractPaletteFromPixels(pixels(one([171, 205, 239])))).toEqual(["#abcdef"]);
  });
});

describe("samplingCanvasSize", () => {
  it.each([
    [200, 50, 100, 25],
    [50, 200, 100, 400],
    [1000, 1, 100, 1],
    [100, 100, 100, 100],
    [300, 1, 100, 1],
    [3, 2, 100, 67],
    [8, 1, 100, 13], // 12.5 rounds up
    [0, 0, 100, 100],
    [0, 50, 100, 100],
    [1, 100_000, 100, MAX_SAMPLE_HEIGHT],
  ])("%s x %s px is sampled on %s x %s", (width, height, w, h) => {
    expect(samplingCanvasSize({ width, height })).toEqual({ width: w, height: h });
  });
});

describe("pointerToPixel", () => {
  const natural = { width: 400, height: 200 };

  it.each([
    // A box of the image's own shape, half its size.
    [{ x: 10, y: 20 }, { left: 10, top: 20, width: 200, height: 100 }, { x: 0, y: 0 }],
    [{ x: 110, y: 70 }, { left: 10, top: 20, width: 200, height: 100 }, { x: 200, y: 100 }],
    [{ x: 210, y: 120 }, { left: 10, top: 20, width: 200, height: 100 }, { x: 399, y: 199 }],
    [{ x: 209.9, y: 119.9 }, { left: 10, top: 20, width: 200, height: 100 }, { x: 399, y: 199 }],
    // A wider box: the picture is 200 x 100 in the middle, with 100 px bands either side.
    [{ x: 100, y: 0 }, { left: 0, top: 0, width: 400, height: 100 }, { x: 0, y: 0 }],
    [{ x: 200, y: 50 }, { left: 0, top: 0, width: 400, height: 100 }, { x: 200, y: 100 }],
    [{ x: 99, y: 50 }, { left: 0, top: 0, width: 400, height: 100 }, null],
    [{ x: 301, y: 50 }, { left: 0, top: 0, width: 400, height: 100 }, null],
    // A taller box: bands above and below.
    [{ x: 100, y: 100 }, { left: 0, top: 0, width: 200, height: 300 }, { x: 200, y: 0 }],
    [{ x: 100, y: 99 }, { left: 0, top: 0, width: 200, height: 300 }, null],
    // Outside the box altogether.
    [{ x: -1, y: 10 }, { left: 0, top: 0, width: 200, height: 100 }, null],
  ])("%o in %o is %o", (pointer, box, pixel) => {
    expect(pointerToPixel(pointer, box, natural)).toEqual(pixel);
  });

  it("finds no pixel in an empty box or an image without size", () => {
    expect(pointerToPixel({ x: 0, y: 0 }, { left: 0, top: 0, width: 0, height: 0 }, natural)).toBeNull();
    expect(
      pointerToPixel({ x: 5, y: 5 }, { left: 0, top: 0, width: 10, height: 10 }, { width: 0, height: 0 }),
    ).toBeNull();
  });
});

describe("readImagePalette", () => {
  const image = { naturalWidth: 200, naturalHeight: 50 } as HTMLImageElement;

  function canvasWith(context: unknown) {
    const canvas = { width: 0, height: 0, getContext: vi.fn(() => context) };
    return canvas as unknown as HTMLCanvasElement & typeof canvas;
  }

  it("draws the image scaled to 100 px wide and extracts from those pixels", () => {
    const data = pixels([[200, 0, 0], 2], [[0, 0, 200], 1]);
    const context = { drawImage: vi.fn(), getImageData: vi.fn(() => ({ data })) };
    const canvas = canvasWith(context);
    expect(readImagePalette(image, () => canvas)).toEqual(["#c80000", "#0000c8"]);
    expect([canvas.width, canvas.height]).toEqual([100, 25]);
    expect(context.drawImage).toHaveBeenCalledWith(image, 0, 0, 100, 25);
    expect(context.getImageData).toHaveBeenCalledWith(0, 0, 100, 25);
  });

  it("gives null without a 2D context or when the pixels cannot be read", () => {
    expect(readImagePalette(image, () => canvasWith(null))).toBeNull();
    const refusing = {
      drawImage: vi.fn(),
      getImageData: vi.fn(() => {
        throw new DOMException("tainted", "SecurityError");
      }),
    };
    expect(readImagePalette(image, () => canvasWith(refusing))).toBeNull();
  });
});

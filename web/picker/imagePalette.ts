// Color extraction from an uploaded image, and picking single pixels from it.
// The pixel work is pure; the canvas calls stay in the two readers below.
import { rgbToHex } from "@/color";

export const MAX_EXTRACTED = 8;
export const SAMPLE_WIDTH = 100;
/**
 * A very tall image would otherwise ask for a sampling canvas of millions of
 * rows (a 1 x 100000 px strip gives 100 x 10,000,000). Squashing only the
 * height keeps every region's share of the pixels, so the counts stay fair.
 */
export const MAX_SAMPLE_HEIGHT = 1000;

export interface Size {
  width: number;
  height: number;
}

/** The sampling canvas: 100 px wide, the height keeping the image's proportions. */
export function samplingCanvasSize({ width, height }: Size): Size {
  const scaled = Math.round((height / width) * SAMPLE_WIDTH);
  // No width (an image without intrinsic size) gives no usable proportion.
  if (!Number.isFinite(scaled)) return { width: SAMPLE_WIDTH, height: SAMPLE_WIDTH };
  return { width: SAMPLE_WIDTH, height: Math.min(MAX_SAMPLE_HEIGHT, Math.max(1, scaled)) };
}

const skipped = (r: number, g: number, b: number, a: number): boolean =>
  a < 128 ||
  Math.min(r, g, b) > 245 || // near white
  Math.max(r, g, b) < 20; // near black

interface Bucket {
  count: number;
  r: number;
  g: number;
  b: number;
}

/**
 * The most frequent colors of RGBA pixels (row by row), as lower-case hex:
 * each channel cut into 8 levels, each bucket's mean color, most frequent
 * first, ties in the order their buckets were first met.
 */
export function extractPaletteFromPixels(
  pixels: ArrayLike<number>,
  limit = MAX_EXTRACTED,
): string[] {
  // A Map keeps first-met order, and the sort below is stable.
  const buckets = new Map<number, Bucket>();
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    const r = pixels[i]!;
    const g = pixels[i + 1]!;
    const b = pixels[i + 2]!;
    if (skipped(r, g, b, pixels[i + 3]!)) continue;
    const key = ((r >> 5) << 6) | ((g >> 5) << 3) | (b >> 5);
    const bucket = buckets.get(key);
    if (bucket) {
      bucket.count++;
      bucket.r += r;
      bucket.g += g;
      bucket.b += b;
    } else {
      buckets.set(key, { count: 1, r, g, b });
    }
  }
  return [...buckets.values()]
    .sort((x, y) => y.count - x.count)
    .slice(0, limit)
    .map(({ count, r, g, b }) => rgbToHex({ r: r / count, g: g / count, b: b / count }));
}

/**
 * The colors of an image, read from a 100 px wide copy; null when the page
 * offers no 2D canvas or the pixels cannot be read.
 */
export function readImagePalette(
  image: HTMLImageElement,
  makeCanvas: () => HTMLCanvasElement = () => document.createElement("canvas"),
): string[] | null {
  const { width, height } = samplingCanvasSize({
    width: image.naturalWidth,
    height: image.naturalHeight,
  });
  const canvas = makeCanvas();
  canvas.width = width;
  canvas.height = height;
  try {
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) return null;
    context.drawImage(image, 0, 0, width, height);
    return extractPaletteFromPixels(context.getImageData(0, 0, width, height).data);
  } catch {
    return null;
  }
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The image pixel under a pointer, or null where no pixel is drawn. The image
 * is scaled to fit its box without distortion, so a box of another shape has
 * empty bands beside or above the picture; those are left out.
 */
export function pointerToPixel(
  pointer: { x: number; y: number },
  box: Box,
  natural: Size,
): { x: number; y: number } | null {
  if (natural.width < 1 || natural.height < 1 || box.width <= 0 || box.height <= 0) return null;
  const scale = Math.min(box.width / natural.width, box.height / natural.height);
  const drawnWidth = natural.width * scale;
  const drawnHeight = natural.height * scale;
  const u = (pointer.x - box.left - (box.width - drawnWidth) / 2) / drawnWidth;
  const v = (pointer.y - box.top - (box.height - drawnHeight) / 2) / drawnHeight;
  if (u < 0 || u > 1 || v < 0 || v > 1) return null;
  // The far edge itself belongs to the last pixel.
  return {
    x: Math.min(natural.width - 1, Math.floor(u * natural.width)),
    y: Math.min(natural.height - 1, Math.floor(v * natural.height)),
  };
}

/**
 * The color of one image pixel, alpha ignored. Only that pixel is drawn, into
 * a 1 x 1 canvas that the caller keeps and reuses: a full-size copy of a
 * large photo on every pointer move would cost its whole area each time.
 */
export function readPixel(
  canvas: HTMLCanvasElement,
  image: HTMLImageElement,
  x: number,
  y: number,
): string | null {
  if (canvas.width !== 1 || canvas.height !== 1) {
    canvas.width = 1;
    canvas.height = 1;
  }
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) return null;
  context.imageSmoothingEnabled = false;
  context.clearRect(0, 0, 1, 1);
  context.drawImage(image, x, y, 1, 1, 0, 0, 1, 1);
  const [r = 0, g = 0, b = 0] = context.getImageData(0, 0, 1, 1).data;
  return rgbToHex({ r, g, b });
}

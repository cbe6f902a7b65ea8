// Reading an uploaded image file in the page; it never leaves it.

/** Beyond these the page would hold, or decode, more than a desktop can spare. */
export const MAX_IMAGE_FILE_BYTES = 64 * 1024 * 1024;
export const MAX_IMAGE_PIXELS = 100_000_000;

export interface LoadedImage {
  /** The file as a data URL, which the page's policy allows as an image source. */
  url: string;
  image: HTMLImageElement;
}

/** Reads the file as a data URL and loads it into an image; rejects when either fails. */
export function readImageFile(file: Blob): Promise<LoadedImage> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error ?? new Error("File could not be read"));
    reader.onload = () => {
      const url = reader.result;
      if (typeof url !== "string") {
        reject(new Error("File could not be read"));
        return;
      }
      const image = new Image();
      image.onload = () => resolve({ url, image });
      image.onerror = () => reject(new Error("Image could not be decoded"));
      image.src = url;
    };
    reader.readAsDataURL(file);
  });
}

export const isTooLargeFile = (file: Blob): boolean => file.size > MAX_IMAGE_FILE_BYTES;

export const isTooLargeImage = (image: HTMLImageElement): boolean =>
  image.naturalWidth * image.naturalHeight > MAX_IMAGE_PIXELS;

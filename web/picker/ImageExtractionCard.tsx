import type { ChangeEvent, PointerEvent } from "react";
import { UploadIcon } from "lucide-react";
import { card, caption } from "./PickerCards";

interface ImageExtractionCardProps {
  image: string | null;
  onFileInput: (event: ChangeEvent<HTMLInputElement>) => void;
  onImagePointerMove: (event: PointerEvent<HTMLImageElement>) => void;
  onImagePointerLeave: () => void;
  onImageClick: () => void;
}

/** The uploaded image to hover and click on, or the area to choose one. */
export function ImageExtractionCard({
  image,
  onFileInput,
  onImagePointerMove,
  onImagePointerLeave,
  onImageClick,
}: ImageExtractionCardProps) {
  return (
    <div className={card}>
      <div className={caption}>Image color extraction</div>
      {image === null ? (
        <label
          data-testid="picker-dropzone"
          className="relative flex cursor-pointer flex-col items-center gap-2 rounded-lg border-2 border-dashed p-8 text-sm text-muted-foreground transition-colors focus-within:border-primary hover:border-primary hover:bg-primary/5 hover:text-foreground"
        >
          <UploadIcon className="size-6" />
          Upload an image to extract its palette
          {/* Spread over the whole area: a file dropped there lands on the
              input, which the engine fills as the chooser would. */}
          <input
            type="file"
            accept="image/*"
            data-testid="picker-dropzone-input"
            onChange={onFileInput}
            className="absolute inset-0 size-full cursor-pointer opacity-0"
          />
        </label>
      ) : (
        <>
          <img
            src={image}
            alt="uploaded"
            data-testid="picker-image"
            draggable={false}
            onPointerMove={onImagePointerMove}
            onPointerLeave={onImagePointerLeave}
            onClick={onImageClick}
            className="block max-h-48 w-full cursor-crosshair rounded-lg object-contain"
          />
          <p className="mt-2 text-xs text-muted-foreground">
            Hover to preview, click to pick a color from the image.
          </p>
        </>
      )}
    </div>
  );
}

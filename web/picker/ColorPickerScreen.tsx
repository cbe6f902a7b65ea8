import { useEffect, useRef, useState, type ChangeEvent, type PointerEvent } from "react";
import { EyeIcon, UploadIcon } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { randomHex } from "@/color";
import { useStudio } from "@/store";
import { Button, notify } from "@/shell/ui";
import { PageHeader } from "@/shell/widgets";
import { moduleIcon } from "@/shell/modules";
import {
  knownScreenPicker,
  pickScreenColor,
  screenPickerAvailability,
  type ScreenPicker,
} from "./eyeDropper";
import { isTooLargeFile, isTooLargeImage, readImageFile } from "./imageFile";
import { pointerToPixel, readImagePalette, readPixel } from "./imagePalette";
import { ImageExtractionCard } from "./ImageExtractionCard";
import {
  CurrentColorCard,
  ExtractedPaletteCard,
  ManualEntryCard,
  PreviewCard,
  RecentColorsCard,
} from "./PickerCards";
import { selectRecentColors } from "./recentColors";

type ColorSource = "eyedropper" | "image" | "image-click" | "manual";

export function ColorPickerScreen() {
  const recent = useStudio(useShallow(selectRecentColors));
  const pushHistory = useStudio((s) => s.pushHistory);
  const deleteHistoryEntry = useStudio((s) => s.deleteHistoryEntry);

  const [current, setCurrent] = useState(() => randomHex([55, 90], [40, 65]));
  const [extracted, setExtracted] = useState<string[]>([]);
  const [hover, setHover] = useState<string | null>(null);
  const [image, setImage] = useState<string | null>(null);
  // Known at once for the browser's EyeDropper; the host answers a moment later.
  const [screenPicker, setScreenPicker] = useState<ScreenPicker | null>(knownScreenPicker);
  const [picking, setPicking] = useState(false);

  const samplingCanvas = useRef<HTMLCanvasElement | null>(null);
  const headerFileInput = useRef<HTMLInputElement>(null);
  // Picks and file loads finish later: a left screen takes no result, and of
  // two uploads only the newer one is applied.
  const shown = useRef(true);
  const latestUpload = useRef(0);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  useEffect(() => {
    if (screenPicker !== null) return;
    let live = true;
    void screenPickerAvailability().then((answer) => {
      if (live) setScreenPicker(answer);
    });
    return () => {
      live = false;
    };
  }, [screenPicker]);

  const remember = (hex: string, source: ColorSource) =>
    pushHistory({ kind: "color", value: hex, meta: { source } });

  async function pickFromScreen() {
    if (screenPicker?.available !== true) {
      if (screenPicker) notify.error(screenPicker.reason);
      return;
    }
    let hex: string;
    // One pick at a time: the host takes no second one while the first runs.
    setPicking(true);
    try {
      hex = await pickScreenColor();
    } catch {
      if (shown.current) {
        setPicking(false);
        notify.error("EyeDropper cancelled");
      }
      return;
    }
    if (!shown.current) return;
    setPicking(false);
    setCurrent(hex);
    remember(hex, "eyedropper");
    notify.success(`Picked ${hex.toUpperCase()}`);
  }

  async function upload(file: File | undefined) {
    if (!file) return;
    if (isTooLargeFile(file)) {
      notify.error("Image too large");
      return;
    }
    const ticket = ++latestUpload.current;
    let loaded;
    try {
      loaded = await readImageFile(file);
    } catch {
      // Nothing changes, but the designer learns why nothing happened.
      if (shown.current && ticket === latestUpload.current) notify.error("This file could not be read as an image");
      return;
    }
    if (!shown.current || ticket !== latestUpload.current) return;
    if (isTooLargeImage(loaded.image)) {
      notify.error("Image too large");
      return;
    }
    setImage(loaded.url);
    setHover(null);
    const colors = readImagePalette(loaded.image);
    // Without a canvas there is nothing to extract; the old image's colors go with it.
    setExtracted(colors ?? []);
    if (colors === null) return;
    const [first] = colors;
    if (first !== undefined) {
      setCurrent(first);
      remember(first, "image");
    }
    notify.success(`Extracted ${colors.length} colors`);
  }

  function onFileInput(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again still reports a change.
    event.target.value = "";
    // A dropped file skips the chooser's filter: a known other type is ignored.
    if (file && file.type !== "" && !file.type.startsWith("image/")) return;
    void upload(file);
  }

  function onImagePointerMove(event: PointerEvent<HTMLImageElement>) {
    const img = event.currentTarget;
    const pixel = pointerToPixel(
      { x: event.clientX, y: event.clientY },
      img.getBoundingClientRect(),
      { width: img.naturalWidth, height: img.naturalHeight },
    );
    if (pixel === null) {
      setHover(null);
      return;
    }
    try {
      samplingCanvas.current ??= document.createElement("canvas");
      const hex = readPixel(samplingCanvas.current, img, pixel.x, pixel.y);
      if (hex !== null) setHover(hex);
    } catch {
      // A failed read keeps the last hover color.
    }
  }

  function onImageClick() {
    if (hover === null) return;
    setCurrent(hover);
    remember(hover, "image-click");
    notify.success(`Picked ${hover.toUpperCase()}`);
  }

  function takeExtracted(hex: string) {
    setCurrent(hex);
    remember(hex, "image");
  }

  function save() {
    remember(current, "manual");
    notify.success("Saved to history");
  }

  const eyeDropperTitle =
    screenPicker?.available === false ? screenPicker.reason : "Pick a color from the screen";

  return (
    <div data-testid="color-picker" className="studio-scroll h-full overflow-y-auto">
      <div className="studio-fade mx-auto max-w-[1152px] p-6">
        <PageHeader
          title="Color Picker"
          description="Eyedropper, image color extraction, and real-time preview."
          icon={moduleIcon("picker")}
          actions={
            <>
              {/* A disabled button takes no pointer, so its wrapper carries the tooltip. */}
              <span title={eyeDropperTitle} className="inline-flex">
                <Button
                  variant="outline"
                  size="sm"
                  data-testid="picker-eyedropper"
                  title={eyeDropperTitle}
                  disabled={screenPicker?.available !== true || picking}
                  onClick={() => void pickFromScreen()}
                >
                  <EyeIcon />
                  Eyedropper
                </Button>
              </span>
              <Button
                size="sm"
                data-testid="picker-upload"
                onClick={() => headerFileInput.current?.click()}
              >
                <UploadIcon />
                Upload Image
              </Button>
              <input
                ref={headerFileInput}
                type="file"
                accept="image/*"
                data-testid="picker-upload-input"
                onChange={onFileInput}
                className="hidden"
              />
            </>
          }
        />
        <div className="grid grid-cols-1 gap-5 lg:grid-cols-2">
          <div className="flex min-w-0 flex-col gap-4">
            <CurrentColorCard current={current} hover={hover} onChange={setCurrent} />
            <ManualEntryCard current={current} onChange={setCurrent} onSave={save} />
            <RecentColorsCard entries={recent} onUse={setCurrent} onDelete={deleteHistoryEntry} />
          </div>
          <div className="flex min-w-0 flex-col gap-4">
            <ImageExtractionCard
              image={image}
              onFileInput={onFileInput}
              onImagePointerMove={onImagePointerMove}
              onImagePointerLeave={() => setHover(null)}
              onImageClick={onImageClick}
            />
            {extracted.length > 0 && (
              <ExtractedPaletteCard colors={extracted} onUse={takeExtracted} />
            )}
            <PreviewCard current={current} />
          </div>
        </div>
      </div>
    </div>
  );
}

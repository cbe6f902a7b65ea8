import sansData from "./symbols/pigmora-symbols.woff2?inline";
import monoData from "./symbols/pigmora-symbols-mono.woff2?inline";

/** The symbols the app writes itself, which Geist lacks. */
export const symbolRange = "U+2192,U+2265,U+2318,U+25CF,U+2715";

/** The face of each Geist family that holds them, as a data URL of its file. */
export const symbolFaces: readonly { family: string; dataUrl: string }[] = [
  { family: "Geist", dataUrl: sansData },
  { family: "Geist Mono", dataUrl: monoData },
];

const base64 = (dataUrl: string) => dataUrl.slice(dataUrl.indexOf(",") + 1);

/**
 * A head script that adds the symbol faces to both Geist families from their bytes.
 * A face built from bytes is loaded at once, before the first style is worked out:
 * the glyphs never send the engine searching the system's fonts, and no font load
 * later makes it lay out and repaint the whole page again, as a face from a URL does.
 */
export function symbolFacesScript(): string {
  const faces = JSON.stringify(symbolFaces.map(({ family, dataUrl }) => [family, base64(dataUrl)]));
  return (
    `<script>for(const[f,d]of ${faces})document.fonts.add(new FontFace(f,` +
    `Uint8Array.from(atob(d),(c)=>c.charCodeAt(0)),{unicodeRange:${JSON.stringify(symbolRange)}}))</script>`
  );
}

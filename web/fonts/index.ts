import geistLatin from "@fontsource-variable/geist/files/geist-latin-wght-normal.woff2?url";
import geistMonoLatin from "@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2?url";

/** Body classes that publish the font stacks as --font-geist-sans and --font-geist-mono. */
export const geistSansClass = "geist-sans-variable";
export const geistMonoClass = "geist-mono-variable";
export const fontBodyClass = `${geistSansClass} ${geistMonoClass}`;

/** The Latin subsets, the same files that fonts.css names, for preload links. */
export const fontPreloadUrls: readonly string[] = [geistLatin, geistMonoLatin];

/** The app's own symbols (fonts.css): a face with a unicode-range loads only once text
 * needs it, and until then the engine searches the system's fonts for the glyph. Loading
 * them up front, before the studio renders, spares that search. */
export function loadSymbolFaces(): void {
  for (const family of ["Geist", "Geist Mono"]) void document.fonts.load(`1em "${family}"`, "⌘");
}

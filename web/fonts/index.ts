import geistLatin from "@fontsource-variable/geist/files/geist-latin-wght-normal.woff2?url";
import geistMonoLatin from "@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2?url";
import { symbolFacesScript } from "./symbolFaces";

/** Body classes that publish the font stacks as --font-geist-sans and --font-geist-mono. */
export const geistSansClass = "geist-sans-variable";
export const geistMonoClass = "geist-mono-variable";
export const fontBodyClass = `${geistSansClass} ${geistMonoClass}`;

/** The Latin subsets, the same files that fonts.css names, for preload links. */
const fontPreloadUrls: readonly string[] = [geistLatin, geistMonoLatin];

/** Head markup: preloads of the Latin subsets, then the symbol faces. */
export function fontHeadTags(): string {
  return [
    ...fontPreloadUrls.map((href) => `<link rel="preload" href="${href}" as="font" type="font/woff2" crossorigin>`),
    symbolFacesScript(),
  ].join("\n    ");
}

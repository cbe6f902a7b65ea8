import geistLatin from "@fontsource-variable/geist/files/geist-latin-wght-normal.woff2?url";
import geistMonoLatin from "@fontsource-variable/geist-mono/files/geist-mono-latin-wght-normal.woff2?url";

/** Body classes that publish the font stacks as --font-geist-sans and --font-geist-mono. */
export const geistSansClass = "geist-sans-variable";
export const geistMonoClass = "geist-mono-variable";
export const fontBodyClass = `${geistSansClass} ${geistMonoClass}`;

/** The Latin subsets, the same files that fonts.css names, for preload links. */
export const fontPreloadUrls: readonly string[] = [geistLatin, geistMonoLatin];

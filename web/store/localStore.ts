// Local storage as the page sees it. Reading the property can throw where the
// web view refuses storage, and Node has none, so callers get null instead.
export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The window when running in a page; null in Node. */
export function pageWindow(): Window | null {
  return typeof window === "undefined" ? null : window;
}

const PARTIAL_HEX = /^#?[0-9a-fA-F]{0,6}$/;

/**
 * The stored text for a typed color, or null when the edit is dropped. Up to
 * six digits pass, so a value can be typed one digit at a time.
 */
export function partialHexEntry(text: string): string | null {
  if (!PARTIAL_HEX.test(text)) return null;
  return text.startsWith("#") ? text : `#${text}`;
}

// Pure helpers of the projects screen.
import { randomHex } from "@/color";
import type { BrandKit, Palette, Project } from "@/store/types";

const PARTIAL_HEX = /^#?[0-9a-fA-F]{0,6}$/;

/**
 * Partial hex entry: the text to keep for what was typed, "#" put in front,
 * or null when the text is not an optional "#" and up to six hex digits.
 */
export function acceptPartialHex(typed: string): string | null {
  if (!PARTIAL_HEX.test(typed)) return null;
  return typed.startsWith("#") ? typed : `#${typed}`;
}

/** The accent color a new project starts with. */
export const drawProjectColor = (): string => randomHex([55, 85], [42, 60]);

/**
 * The value a native color input can show: it only takes "#rrggbb", so a
 * partly typed color shows black there until it is complete.
 */
export function colorInputValue(color: string): string {
  return /^#[0-9a-fA-F]{6}$/.test(color) ? color.toLowerCase() : "#000000";
}

export const palettesOfProject = (palettes: readonly Palette[], projectId: string): Palette[] =>
  palettes.filter((p) => p.projectId === projectId);

export const brandKitsOfProject = (kits: readonly BrandKit[], projectId: string): BrandKit[] =>
  kits.filter((k) => k.projectId === projectId);

/** A client of only spaces, left by editing, names no client. */
export const hasClient = (project: Project): boolean => (project.client ?? "").trim() !== "";

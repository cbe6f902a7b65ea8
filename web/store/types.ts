// Record types of the workspace store. Screens, exports and the backup import
// these; the store itself is the only code that builds new records.
import type { ColorToken, HarmonyRule } from "@/color/generate";

export type { ColorToken, HarmonyRule };

/** The thirteen screens of the studio, the values of `activeModule`. */
export type ModuleKey =
  | "dashboard"
  | "generator"
  | "bulk"
  | "palettes"
  | "gradient"
  | "brand"
  | "picker"
  | "accessibility"
  | "projects"
  | "history"
  | "export"
  | "security"
  | "settings";

export const MODULE_KEYS: readonly ModuleKey[] = [
  "dashboard",
  "generator",
  "bulk",
  "palettes",
  "gradient",
  "brand",
  "picker",
  "accessibility",
  "projects",
  "history",
  "export",
  "security",
  "settings",
];

export type StudioTheme = "dark" | "light";

/** A harmony rule, or "custom" for hand-made and imported palettes. */
export type PaletteType = HarmonyRule | "custom";

export interface Palette {
  id: string;
  name: string;
  type: PaletteType;
  colors: ColorToken[];
  createdAt: number;
  updatedAt: number;
  projectId: string | null;
  favorite: boolean;
}

export interface GradientStop {
  id: string;
  /** Stored as typed, not lower-cased. */
  hex: string;
  /** Percent, 0..100; not clamped by the store. */
  position: number;
}

export type GradientType = "linear" | "radial" | "conic";

export interface Gradient {
  id: string;
  name: string;
  type: GradientType;
  /** Degrees. */
  angle: number;
  /** Insertion order, never fewer than two. */
  stops: GradientStop[];
  createdAt: number;
}

export interface Project {
  id: string;
  name: string;
  client?: string;
  color: string;
  createdAt: number;
  updatedAt: number;
  notes?: string;
}

export interface BrandTypography {
  heading: string;
  body: string;
  mono: string;
}

export interface BrandKit {
  id: string;
  name: string;
  primary: string;
  secondary: string;
  accent: string;
  background: string;
  surface: string;
  text: string;
  typography: BrandTypography;
  /** CSS text, e.g. "linear-gradient(135deg, #123456, #abcdef)". */
  gradient: string;
  createdAt: number;
  updatedAt: number;
  projectId: string | null;
}

export type HistoryKind = "palette" | "color" | "gradient";

export interface HistoryMeta {
  name?: string;
  source?: string;
  strategy?: string;
}

export interface HistoryEntry {
  kind: HistoryKind;
  /** A palette id, a hex text or a gradient's CSS text. */
  value: string;
  meta: HistoryMeta;
  id: string;
  createdAt: number;
  favorite?: boolean;
}

/** What a caller hands to `pushHistory`; the store adds `id` and `createdAt`. */
export interface HistoryInput {
  kind: HistoryKind;
  value: string;
  meta: HistoryMeta;
}

export type CopyFormat = "hex" | "rgb" | "hsl" | "hsv" | "cmyk";

export interface StudioSettings {
  defaultPaletteSize: number;
  defaultHarmony: PaletteType;
  copyFormat: CopyFormat;
  showHexOnSwatch: boolean;
  reduceMotion: boolean;
  /** Kept as the user typed it. */
  accentColor: string;
}

export interface PaletteImportColor {
  hex: string;
  name?: string;
}

export interface PaletteImportData {
  name?: string;
  /** Any text; absent means "custom". */
  type?: string;
  colors: PaletteImportColor[];
}

/** The data fields of the studio store, in their order. */
export interface StudioState {
  activeModule: ModuleKey;
  activeProjectId: string | null;
  theme: StudioTheme;
  palettes: Palette[];
  gradients: Gradient[];
  projects: Project[];
  brandKits: BrandKit[];
  history: HistoryEntry[];
  settings: StudioSettings;
}

/** What is stored and backed up: the persisted fields, in this order. */
export interface StudioSnapshot {
  palettes: Palette[];
  gradients: Gradient[];
  projects: Project[];
  brandKits: BrandKit[];
  history: HistoryEntry[];
  settings: StudioSettings;
  theme: StudioTheme;
  activeProjectId: string | null;
}

export interface EncryptedEnvelope {
  v: 1;
  kdf: "pbkdf2-sha256";
  /** 210000, or 0 in the unencrypted form. */
  iterations: number;
  /** Base64 of 16 bytes, or "" in the unencrypted form without a session. */
  salt: string;
  /** Base64 of 12 bytes, or "" in the unencrypted form. */
  iv: string;
  /** Base64 of the AES-GCM output with its tag, or of the plain UTF-8 text. */
  ciphertext: string;
  brandHash: string;
  createdAt: number;
}

export interface AuditEntry {
  seq: number;
  ts: number;
  type: string;
  detail?: string;
  prevHash: string;
  hash: string;
}

export type AuditCheckResult =
  | { ok: true }
  | { ok: false; brokenAt: number; error: string };

export type AppState = "booting" | "locked" | "unlocked";

/**
 * Something about local storage that the shell must tell the user.
 * "set-aside": the stored workspace did not open; it was copied unchanged to
 * `setAsideKey` and the studio started empty. "not-saving": it did not open
 * and no copy fitted, so nothing is saved until the data reset.
 * "save-failed": a save could not be written (storage full); cleared by the
 * next save that is written.
 */
export interface StorageNotice {
  kind: "set-aside" | "not-saving" | "save-failed" | "restorable" | "key-problem";
  reason: "brand-mismatch" | "unreadable" | "write-failed" | "key-unreadable" | "key-unstored" | "set-aside";
  setAsideKey: string | null;
  /** A sentence for the user. */
  message: string;
  at: number;
}

export interface BrandColors {
  primary: string;
  secondary: string;
  accent: string;
  gradient: readonly [string, string];
}

export interface BrandFonts {
  heading: string;
  body: string;
  mono: string;
}

export interface ProductIdentity {
  company: string;
  product: string;
  tagline: string;
  legal: string;
  copyright: string;
  version: string;
  buildId: string;
  publisher: string;
  publisherDomain: string;
  supportEmail: string;
  brandColors: BrandColors;
  fonts: BrandFonts;
}

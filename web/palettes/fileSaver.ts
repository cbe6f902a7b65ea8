// The only way the front end writes files: a native save dialog and a file
// write inside the desktop host, a browser download everywhere else and
// whenever a native step fails.
import type { FileFilter } from "@/bridge/native";
import { proposedSavePath, rememberSaveFolder, type SaveFolderHost } from "./saveFolder";

export type { FileFilter };

export interface SaveTextOptions {
  /** Proposed by the dialog, and the name a download gets. */
  filename: string;
  content: string;
  /** Used only for a download. */
  mime?: string;
  /** Used only by the native dialog. */
  filters?: FileFilter[];
}

export interface SaveBinaryOptions {
  filename: string;
  data: Uint8Array;
  mime?: string;
  filters?: FileFilter[];
}

/** The dialog filter name by lower-case extension. */
export const fileTypeNames: Readonly<Record<string, string>> = Object.freeze({
  json: "JSON",
  css: "CSS Stylesheet",
  js: "JavaScript",
  ts: "TypeScript",
  svg: "SVG Image",
  png: "PNG Image",
  md: "Markdown",
  txt: "Text File",
  html: "HTML Document",
});

const ALL_FILES: FileFilter = { name: "All files", extensions: ["*"] };

type NativeBindings = typeof import("@/bridge/native");

interface DialogBinding {
  pick_save_path: NativeBindings["pick_save_path"];
  /** Where the dialog opens. */
  folders: SaveFolderHost;
}

interface FileBinding {
  write_text_to_path: NativeBindings["write_text_to_path"];
  write_bytes_to_path: NativeBindings["write_bytes_to_path"];
}

// One per page load.
let dialogBinding: DialogBinding | null = null;
let fileBinding: FileBinding | null = null;
let nativeLoad: Promise<void> | null = null;
let nativeAvailable = false;

async function prepareNative(): Promise<void> {
  if (typeof window === "undefined" || !window.hostBridge) return;
  nativeAvailable = true;
  try {
    // Fetched on the first save, not at page start.
    const bindings = await import("@/bridge/native");
    dialogBinding = {
      pick_save_path: bindings.pick_save_path,
      folders: { homeFolder: () => bindings.resolve_folder("HOME"), exists: bindings.path_exists },
    };
    fileBinding = {
      write_text_to_path: bindings.write_text_to_path,
      write_bytes_to_path: bindings.write_bytes_to_path,
    };
  } catch {
    nativeAvailable = false;
  }
}

/** Prepares the native path once per page load; never fails. */
export function loadNativeFileApi(): Promise<void> {
  nativeLoad ??= prepareNative();
  return nativeLoad;
}

export function hasNativeFileApi(): boolean {
  return nativeAvailable && dialogBinding !== null && fileBinding !== null;
}

// Inside the desktop host a download lands where the host puts it (the
// Downloads folder, "name (1)" when the name is taken); the host says where.
export const DOWNLOAD_OUTCOME_EVENT = "pigmora-download";
const DOWNLOAD_WAIT_MS = 30_000;

interface DownloadOutcome {
  url: string;
  path: string;
  error: string | null;
}

function isOutcome(detail: unknown): detail is DownloadOutcome {
  if (detail === null || typeof detail !== "object") return false;
  const d = detail as Record<string, unknown>;
  return typeof d.url === "string" && typeof d.path === "string" && (d.error === null || typeof d.error === "string");
}

/** The path the host wrote the download of `url` to; null without an answer or after a failure. */
function hostDownloadPath(url: string): Promise<string | null> {
  return new Promise((resolve) => {
    const finish = (path: string | null): void => {
      clearTimeout(timer);
      window.removeEventListener(DOWNLOAD_OUTCOME_EVENT, onOutcome);
      resolve(path);
    };
    const onOutcome = (event: Event): void => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (!isOutcome(detail) || detail.url !== url) return;
      finish(detail.error === null && detail.path !== "" ? detail.path : null);
    };
    const timer = setTimeout(() => finish(null), DOWNLOAD_WAIT_MS);
    window.addEventListener(DOWNLOAD_OUTCOME_EVENT, onOutcome);
  });
}

async function offerDownload(blob: Blob, filename: string): Promise<string> {
  const url = URL.createObjectURL(blob);
  const landed = window.hostBridge ? hostDownloadPath(url) : null;
  const link = document.createElement("a");
  link.href = url;
  link.download = filename;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The browser may still be reading the blob just after the click.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  return (await landed) ?? filename;
}

// Saves that fell back to a download, by the path they answered: what went
// wrong where the user chose.
const fallbacks = new Map<string, string>();

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

// The host writes "cannot write <path>: <reason>", the path as it resolved it.
const HOST_WRITE_FAILURE = /^cannot (?:write|sync|create) .+: ([^:]+)$/s;

function fallbackProblem(chosen: string | null, error: unknown): string {
  const text = messageOf(error);
  if (chosen === null) return `The save dialog could not open (${text})`;
  return `Could not write ${chosen} (${HOST_WRITE_FAILURE.exec(text)?.[1] ?? text})`;
}

/**
 * "Saved to <answer>"; when the chosen place could not be written and the
 * file went to the downloads instead, a message that says both.
 */
export function savedMessage(answer: string, saved = "Saved to"): string {
  const problem = fallbacks.get(answer);
  if (problem === undefined) return `${saved} ${answer}`;
  fallbacks.delete(answer);
  return `${problem} — ${saved.charAt(0).toLowerCase()}${saved.slice(1)} ${answer} instead`;
}

// A download: the host is missing, or a native step failed and `problem`
// says what went wrong where the user chose.
type NativeOutcome = { path: string | null } | { problem: string | null };

async function saveNatively(
  filename: string,
  filters: FileFilter[] | undefined,
  write: (files: FileBinding, path: string) => Promise<void>,
  failureText: string,
): Promise<NativeOutcome> {
  await loadNativeFileApi();
  if (!nativeAvailable || !dialogBinding || !fileBinding) return { problem: null };
  let chosen: string | null = null;
  try {
    chosen = await dialogBinding.pick_save_path({
      defaultPath: await proposedSavePath(filename, dialogBinding.folders),
      filters: filters && filters.length > 0 ? filters : [ALL_FILES],
    });
    if (!chosen) return { path: null };
    await write(fileBinding, chosen);
    rememberSaveFolder(chosen);
    return { path: chosen };
  } catch (error) {
    console.error(failureText, error);
    return { problem: fallbackProblem(chosen, error) };
  }
}

async function download(problem: string | null, blob: Blob, filename: string): Promise<string> {
  const answer = await offerDownload(blob, filename);
  if (problem !== null) fallbacks.set(answer, problem);
  return answer;
}

/**
 * Answers the written path, null when the user cancelled the dialog, or the
 * download's path (its file name outside the desktop host).
 */
export async function saveTextFile(options: SaveTextOptions): Promise<string | null> {
  const outcome = await saveNatively(
    options.filename,
    options.filters,
    (files, path) => files.write_text_to_path(path, options.content),
    "[Quorvel Save] Native save failed, falling back to browser:",
  );
  if ("path" in outcome) return outcome.path;
  const type = options.mime ?? "text/plain;charset=utf-8";
  return download(outcome.problem, new Blob([options.content], { type }), options.filename);
}

export async function saveBinaryFile(
  options: SaveBinaryOptions,
): Promise<string | null> {
  const outcome = await saveNatively(
    options.filename,
    options.filters,
    (files, path) => files.write_bytes_to_path(path, options.data),
    "[Quorvel Save] Native binary save failed:",
  );
  if ("path" in outcome) return outcome.path;
  const type = options.mime ?? "application/octet-stream";
  // A copy, so the blob owns plain ArrayBuffer-backed bytes.
  return download(outcome.problem, new Blob([options.data.slice()], { type }), options.filename);
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = (event) =>
      reject(new Error("Failed to load the SVG image", { cause: event }));
    image.src = url;
  });
}

/** The SVG drawn over a canvas of (width x scale) by (height x scale). */
async function renderPng(
  svg: string,
  width: number,
  height: number,
  scale: number,
): Promise<Uint8Array> {
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml;charset=utf-8" }));
  const canvas = document.createElement("canvas");
  try {
    const image = await loadImage(url);
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    const context = canvas.getContext("2d");
    if (!context) throw new Error("Canvas not supported");
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
  } finally {
    URL.revokeObjectURL(url);
  }
  const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!png) throw new Error("Failed to render PNG");
  return new Uint8Array(await png.arrayBuffer());
}

/** Fails with "Canvas not supported", "Failed to render PNG" or the image's load error. */
export async function savePngFromSvg(
  svg: string,
  filename: string,
  width = 800,
  height = 200,
  scale = 2,
): Promise<string | null> {
  const data = await renderPng(svg, width, height, scale);
  return saveBinaryFile({
    filename,
    data,
    mime: "image/png",
    filters: [{ name: "PNG Image", extensions: ["png"] }],
  });
}

function extensionOf(filename: string): string {
  const dot = filename.lastIndexOf(".");
  return filename.slice(dot + 1).toLowerCase();
}

export function saveTextExport(
  filename: string,
  content: string,
  mime = "text/plain",
): Promise<string | null> {
  const ext = extensionOf(filename);
  // Own members only: "constructor" is no file type.
  const name = Object.hasOwn(fileTypeNames, ext) ? fileTypeNames[ext]! : "Text File";
  return saveTextFile({
    filename,
    content,
    mime,
    filters: [{ name, extensions: [ext] }, ALL_FILES],
  });
}

export function saveSvgExport(filename: string, svg: string): Promise<string | null> {
  return saveTextFile({
    filename,
    content: svg,
    mime: "image/svg+xml",
    filters: [{ name: "SVG Image", extensions: ["svg"] }, ALL_FILES],
  });
}

/** Text is written unchanged; any other value as two-space JSON. */
export function saveJsonExport(filename: string, data: unknown): Promise<string | null> {
  // undefined (and a bare function) have no JSON text; null stands for them.
  const content =
    typeof data === "string" ? data : (JSON.stringify(data, null, 2) ?? "null");
  return saveTextFile({
    filename,
    content,
    mime: "application/json",
    filters: [{ name: "JSON", extensions: ["json"] }, ALL_FILES],
  });
}

/** Always an 800 x 200 card, whatever the SVG declares. */
export function savePngCard(
  svg: string,
  filename: string,
  scale = 2,
): Promise<string | null> {
  return savePngFromSvg(svg, filename, 800, 200, scale);
}

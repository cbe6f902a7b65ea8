// The only way screens read files: the host's open dialog and file read inside
// the desktop host, a browser file picker everywhere else. Inside the host a
// failed dialog or read ends the open with its reason: the engine's own picker
// cannot show there, and waiting for it would never end.
import type { FileFilter } from "@/bridge/native";

export interface OpenFileOptions {
  /** Browser picker only; the native dialog always asks for one file. */
  multiple?: boolean;
  filters?: FileFilter[];
}

type NativeBindings = typeof import("@/bridge/native");

interface OpenBindings {
  pick_open_path: NativeBindings["pick_open_path"];
  read_text_from_path: NativeBindings["read_text_from_path"];
}

const ALL_FILES: FileFilter = { name: "All files", extensions: ["*"] };

/** No palette file or backup comes near this; larger files are refused unread. */
export const MAX_READ_BYTES = 64 * 1024 * 1024;
export const FILE_TOO_LARGE = "the file is too large (over 64 MiB)";
const JSON_FILES: FileFilter = { name: "JSON", extensions: ["json"] };

// Decided on the first open and kept for the rest of the page's life.
let modeDecision: Promise<OpenBindings | null> | null = null;

async function decideMode(): Promise<OpenBindings | null> {
  if (typeof window === "undefined" || !window.hostBridge) return null;
  try {
    const bindings = await import("@/bridge/native");
    return {
      pick_open_path: bindings.pick_open_path,
      read_text_from_path: bindings.read_text_from_path,
    };
  } catch {
    return null;
  }
}

function nativeBindings(): Promise<OpenBindings | null> {
  modeDecision ??= decideMode();
  return modeDecision;
}

/** ".json,.quorvel-backup"; "" when every filter is a catch-all. */
export function acceptList(filters: readonly FileFilter[]): string {
  return filters
    .filter((f) => !f.extensions.includes("*"))
    .flatMap((f) => f.extensions.map((ext) => `.${ext}`))
    .join(",");
}

function readAsText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(new Error("Failed to read file"));
    reader.readAsText(file, "utf-8");
  });
}

// How long after the window gets its focus back a picker with no file counts
// as closed; "change" can arrive a little after the focus.
const CANCEL_GRACE_MS = 1000;

function pickInBrowser(options: OpenFileOptions): Promise<string | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = options.multiple ?? false;
    if (options.filters) {
      const accept = acceptList(options.filters);
      if (accept !== "") input.accept = accept;
    }

    let settled = false;
    let graceTimer: ReturnType<typeof setTimeout> | null = null;
    const finish = (): boolean => {
      if (settled) return false;
      settled = true;
      window.removeEventListener("focus", onFocus);
      if (graceTimer !== null) clearTimeout(graceTimer);
      return true;
    };
    const cancelled = (): void => {
      if (finish()) resolve(null);
    };
    // Browsers without the "cancel" event: the window regains focus with no file.
    const onFocus = (): void => {
      graceTimer ??= setTimeout(() => {
        if (!input.files || input.files.length === 0) cancelled();
      }, CANCEL_GRACE_MS);
    };

    input.addEventListener("change", () => {
      const file = input.files?.[0];
      if (!file) return cancelled();
      if (!finish()) return;
      if (file.size > MAX_READ_BYTES) {
        reject(new Error(`Could not read "${file.name}": ${FILE_TOO_LARGE}`));
        return;
      }
      readAsText(file).then(resolve, reject);
    });
    input.addEventListener("cancel", cancelled);
    window.addEventListener("focus", onFocus);
    input.click();
  });
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name === "" ? path : name;
}

// The host writes "cannot read <path>: <reason>", the path as it resolved it.
const HOST_READ_FAILURE = /^cannot read .+: ([^:]+)$/s;

/** "Could not read "x.json": <reason>". */
export function readFailure(path: string, error: unknown): Error {
  const text = messageOf(error);
  const reason = HOST_READ_FAILURE.exec(text)?.[1] ?? text;
  return new Error(`Could not read "${fileNameOf(path)}": ${reason}`, { cause: error });
}

async function openNatively(native: OpenBindings, options: OpenFileOptions): Promise<string | null> {
  let path: string | null;
  try {
    path = await native.pick_open_path({ filters: options.filters ?? [ALL_FILES] });
  } catch (error) {
    console.error("[Quorvel Open] Native open failed:", error);
    throw new Error(`The file dialog could not open: ${messageOf(error)}`, { cause: error });
  }
  if (typeof path !== "string" || path === "") return null;
  try {
    return await native.read_text_from_path(path);
  } catch (error) {
    console.error("[Quorvel Open] Native open failed:", error);
    throw readFailure(path, error);
  }
}

/** The chosen file's text, or null when the user chose nothing. */
export async function openTextFile(options: OpenFileOptions = {}): Promise<string | null> {
  const native = await nativeBindings();
  if (native) return openNatively(native, options);
  return pickInBrowser(options);
}

/** The chosen file parsed as JSON, or null when the user chose nothing. */
export async function openJsonFile(options: OpenFileOptions = {}): Promise<unknown> {
  const text = await openTextFile({ ...options, filters: options.filters ?? [JSON_FILES] });
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new Error("File is not valid JSON");
  }
}

// Typed page-side bindings over the host's dialog and file services. Callers
// check for `window.hostBridge` first; without it every binding rejects.

export interface FileFilter {
  /** Shown in the dialog's type list. */
  name: string;
  /** Without the dot; "*" stands for every file. */
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

export interface OpenDialogOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

function bridge(): HostBridge {
  const host = typeof window === "undefined" ? undefined : window.hostBridge;
  if (!host) throw new Error("The desktop host is not available");
  return host;
}

// The dialogs answer a path, or null when the user cancelled; anything that is
// not a non-empty text counts as cancelled.
function pathOrNull(answer: unknown): string | null {
  return typeof answer === "string" && answer !== "" ? answer : null;
}

export async function pick_save_path(
  options: SaveDialogOptions,
): Promise<string | null> {
  const answer = await bridge().invoke("plugin:dialog|save", { options });
  return pathOrNull(answer);
}

/** Always asks for one file, never a folder. */
export async function pick_open_path(
  options: OpenDialogOptions = {},
): Promise<string | null> {
  const answer = await bridge().invoke("plugin:dialog|open", {
    options: { ...options, multiple: false, directory: false },
  });
  return pathOrNull(answer);
}

// Side values of a raw-byte call travel as header texts, so the path is
// URI-component encoded (the host decodes it) and the options are JSON text.
function writeHeaders(path: string): Record<string, string> {
  return { path: encodeURIComponent(path), options: "{}" };
}

/** Creates or replaces the file with the text as UTF-8. */
export async function write_text_to_path(
  path: string,
  content: string,
): Promise<void> {
  const bytes = new TextEncoder().encode(content);
  await bridge().invoke("plugin:fs|write_text_file", bytes, {
    headers: writeHeaders(path),
  });
}

export async function write_bytes_to_path(
  path: string,
  data: Uint8Array | ArrayBuffer,
): Promise<void> {
  await bridge().invoke("plugin:fs|write_file", data, {
    headers: writeHeaders(path),
  });
}

// isView and the tag test hold across realms, where instanceof does not.
function asBytes(answer: unknown): Uint8Array {
  if (ArrayBuffer.isView(answer)) {
    return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  }
  if (Object.prototype.toString.call(answer) === "[object ArrayBuffer]") {
    return new Uint8Array(answer as ArrayBuffer);
  }
  throw new Error("The host answered the file read without bytes");
}

/**
 * The whole file as UTF-8 text: a leading byte-order mark is dropped and
 * malformed sequences become U+FFFD.
 */
export async function read_text_from_path(path: string): Promise<string> {
  const answer = await bridge().invoke("plugin:fs|read_text_file", {
    path,
    options: {},
  });
  // The decoder's defaults: replacement, not failure, and the BOM stripped.
  return new TextDecoder("utf-8").decode(asBytes(answer));
}

/** A folder of the system by its name ("HOME", "DOWNLOAD", …), with `path` joined under it. */
export async function resolve_folder(directory: string, path?: string): Promise<string> {
  const answer = await bridge().invoke("plugin:path|resolve_directory", { directory, path });
  if (typeof answer !== "string" || answer === "") throw new Error(`The host has no folder ${directory}`);
  return answer;
}

/** Whether the path exists; the host answers only for paths inside the file scope. */
export async function path_exists(path: string): Promise<boolean> {
  const answer = await bridge().invoke("plugin:fs|exists", { path, options: {} });
  return answer === true;
}

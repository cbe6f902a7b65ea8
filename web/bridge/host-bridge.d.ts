// The object the desktop host puts on the page before any page script runs.
// Absent in a plain browser.

interface HostBridgeInvokeOptions {
  /** Side values of a raw-byte call; every value is text. */
  headers?: Record<string, string>;
}

interface HostBridge {
  /**
   * Calls a host command. `args` is a JSON object, or the raw bytes of a file
   * write. Resolves with the JSON answer or a Uint8Array for byte answers;
   * rejects with an Error carrying the host's text.
   */
  invoke(
    cmd: string,
    args?: unknown,
    options?: HostBridgeInvokeOptions,
  ): Promise<unknown>;
  storageSecret?: string;
}

/** What the host did before this page load, for the page to tell the user. */
type HostNotice =
  | { kind: "storage-restored"; keptAt: string; copySavedAt: number }
  | { kind: "storage-damaged"; keptAt: string }
  | { kind: "restarted" };

interface Window {
  hostBridge?: HostBridge;
  /** Set by the host for one page load only. */
  __pigmoraHostNotices?: readonly HostNotice[];
}

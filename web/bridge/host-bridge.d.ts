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

interface Window {
  hostBridge?: HostBridge;
}

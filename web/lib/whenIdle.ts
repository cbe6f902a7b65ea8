/**
 * Runs `callback` once the page is idle, at the latest after `timeout` ms; a
 * second after the call where idle callbacks are missing. Returns a cancel.
 */
export function whenIdle(callback: () => void, timeout = 3000): () => void {
  const idle = window.requestIdleCallback?.(callback, { timeout });
  const timer = idle === undefined ? setTimeout(callback, 1000) : undefined;
  return () => {
    if (idle !== undefined) window.cancelIdleCallback(idle);
    clearTimeout(timer);
  };
}

/**
 * Runs `run` once the page is idle, or after `timeout` ms at the latest (a
 * timer where the engine has no idle callbacks). Returns the cancel.
 */
export function whenIdle(run: () => void, timeout = 3000): () => void {
  const idle = window.requestIdleCallback?.(run, { timeout });
  if (idle !== undefined) return () => window.cancelIdleCallback(idle);
  const timer = setTimeout(run, Math.min(timeout, 1000));
  return () => clearTimeout(timer);
}

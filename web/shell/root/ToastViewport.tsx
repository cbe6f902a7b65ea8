/**
 * The second, simpler toast region of the page. Nothing in the studio adds a
 * toast to it (every notification goes through `notify`), so it stays empty
 * and lets pointer events through.
 */
export function ToastViewport() {
  return (
    <div role="region" aria-label="Notifications (F8)" tabIndex={-1} className="pointer-events-none">
      <ol
        data-slot="toast-viewport"
        tabIndex={-1}
        className="fixed right-0 bottom-0 z-[100] flex max-h-screen w-full flex-col p-4 md:max-w-[420px]"
      />
    </div>
  );
}

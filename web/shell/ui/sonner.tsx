import type { CSSProperties } from "react";
import { Toaster as Sonner, type ToasterProps } from "sonner";
import { withClasses } from "@/lib/utils";

// Plain toasts take the popover tokens; success and error use sonner's rich colours.
const toastTokens = {
  "--normal-bg": "var(--popover)",
  "--normal-text": "var(--popover-foreground)",
  "--normal-border": "var(--border)",
} as CSSProperties;

// A long name in a message wraps anywhere and the text stops at three lines,
// so one toast never fills the corner of the window.
const toastTitle = "line-clamp-3 [overflow-wrap:anywhere]";

/** The notification region; toasts follow the system's light or dark preference. */
function Toaster({ style, toastOptions, ...props }: ToasterProps) {
  return (
    <Sonner
      theme="system"
      position="bottom-right"
      richColors
      className="toaster group"
      style={{ ...toastTokens, ...style }}
      toastOptions={{
        ...toastOptions,
        classNames: { ...toastOptions?.classNames, title: withClasses(toastTitle, toastOptions?.classNames?.title) },
      }}
      {...props}
    />
  );
}

export { Toaster };

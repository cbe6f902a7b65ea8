import type { CSSProperties } from "react";
import { Toaster as Sonner, type ToasterProps } from "sonner";

// Plain toasts take the popover tokens; success and error use sonner's rich colours.
const toastTokens = {
  "--normal-bg": "var(--popover)",
  "--normal-text": "var(--popover-foreground)",
  "--normal-border": "var(--border)",
} as CSSProperties;

/** The notification region; toasts follow the system's light or dark preference. */
function Toaster({ style, ...props }: ToasterProps) {
  return (
    <Sonner
      theme="system"
      position="bottom-right"
      richColors
      className="toaster group"
      style={{ ...toastTokens, ...style }}
      {...props}
    />
  );
}

export { Toaster };

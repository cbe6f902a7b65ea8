import { useEffect, useRef, useState, type MouseEvent } from "react";
import { CheckIcon, CopyIcon } from "lucide-react";
import { notify } from "@/shell/ui";
import { cn } from "@/lib/utils";

interface CopyButtonProps {
  value: string;
  /** Names what is copied in the notification ("HEX copied"). */
  label?: string;
  className?: string;
  iconOnly?: boolean;
}

/** How long the check mark stays after a copy. */
export const COPIED_MS = 1200;

export function CopyButton({ value, label, className, iconOnly = false }: CopyButtonProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  async function copy(event: MouseEvent<HTMLButtonElement>) {
    // A copy button inside a clickable card must not click the card.
    event.stopPropagation();
    try {
      await navigator.clipboard.writeText(value);
    } catch {
      notify.error("Copy failed");
      return;
    }
    setCopied(true);
    notify.success(label ? `${label} copied` : "Copied to clipboard");
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  }

  return (
    <button
      type="button"
      title={`Copy ${value}`}
      onClick={copy}
      className={cn(
        "inline-flex min-w-0 items-center gap-1.5 rounded-sm font-mono text-xs transition-colors hover:text-foreground",
        className,
      )}
    >
      {copied ? (
        <CheckIcon aria-hidden className="size-3 shrink-0 text-green-500" />
      ) : (
        <CopyIcon aria-hidden className="size-3 shrink-0 opacity-70" />
      )}
      {!iconOnly && <span className="truncate">{value}</span>}
    </button>
  );
}

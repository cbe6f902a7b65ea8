import { toast } from "sonner";

/** Short success and error notifications, shown by the `Toaster`. */
export const notify = {
  success(text: string): void {
    toast.success(text);
  },
  /** `duration` in ms keeps an important message up for longer. */
  error(text: string, options?: { duration?: number }): void {
    if (options?.duration !== undefined) toast.error(text, { duration: options.duration });
    else toast.error(text);
  },
  /** A notice with one action; it stays until the user acts or closes it. */
  offer(text: string, label: string, act: () => void): void {
    toast(text, { duration: Number.POSITIVE_INFINITY, action: { label, onClick: act } });
  },
};

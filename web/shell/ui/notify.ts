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
};

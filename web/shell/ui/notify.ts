import { toast } from "sonner";

/** Short success and error notifications, shown by the `Toaster`. */
export const notify = {
  success(text: string): void {
    toast.success(text);
  },
  error(text: string): void {
    toast.error(text);
  },
  /** A notice with one action; it stays until the user acts or closes it. */
  offer(text: string, label: string, act: () => void): void {
    toast(text, { duration: Number.POSITIVE_INFINITY, action: { label, onClick: act } });
  },
};

import { toast } from "sonner";

/** Short success and error notifications, shown by the `Toaster`. */
export const notify = {
  success(text: string): void {
    toast.success(text);
  },
  error(text: string): void {
    toast.error(text);
  },
};

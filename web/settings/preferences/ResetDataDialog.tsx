import { RotateCcw } from "lucide-react";
import { clearEncryptedState, disableAutoSave, removeSetAsideWorkspaces } from "@/store";
import {
  Button,
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "@/shell/ui";
import { reloadPage } from "./reloadPage";

/**
 * Removes the stored workspace and the copies set aside of unreadable ones,
 * and reloads, so the studio starts empty. The storage secret stays, so
 * backups made before the reset still restore.
 */
export function resetAllData(): void {
  // No change in the moment before the reload may write the workspace back.
  disableAutoSave();
  clearEncryptedState();
  removeSetAsideWorkspaces();
  reloadPage();
}

export function ResetDataDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-testid="settings-reset-dialog" className="max-w-sm">
        <DialogHeader>
          <DialogTitle>Reset all data?</DialogTitle>
          <DialogDescription>
            This will permanently delete all your palettes, gradients, brand kits, projects, and
            history. This action cannot be undone. Backups you have already saved stay restorable.
          </DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <DialogClose asChild>
            <Button variant="outline" data-testid="settings-reset-cancel">
              Cancel
            </Button>
          </DialogClose>
          <Button variant="destructive" data-testid="settings-reset-confirm" onClick={resetAllData}>
            <RotateCcw /> Reset everything
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

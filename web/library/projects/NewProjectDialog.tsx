import { useId, useRef, type FormEvent } from "react";
import { DicesIcon, FolderKanbanIcon } from "lucide-react";
import {
  Button,
  Dialog,
  DialogContent,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Popover,
  PopoverContent,
  PopoverTrigger,
} from "@/shell/ui";
import { acceptPartialHex, colorInputValue, drawProjectColor } from "./projectFields";

export interface ProjectDraft {
  name: string;
  client: string;
  color: string;
}

interface NewProjectDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  draft: ProjectDraft;
  onDraftChange: (patch: Partial<ProjectDraft>) => void;
  onCreate: () => void;
}

export function NewProjectDialog({ open, onOpenChange, draft, onDraftChange, onCreate }: NewProjectDialogProps) {
  const ids = useId();
  const nameField = useRef<HTMLInputElement>(null);

  function submit(event: FormEvent) {
    event.preventDefault();
    onCreate();
  }

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        data-testid="new-project-dialog"
        aria-describedby={undefined}
        className="max-w-md"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          nameField.current?.focus();
        }}
      >
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <FolderKanbanIcon aria-hidden className="size-4" />
            New Project
          </DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <div className="flex flex-col gap-2">
            <Label htmlFor={`${ids}-name`}>Project name</Label>
            <Input
              ref={nameField}
              id={`${ids}-name`}
              data-testid="new-project-name"
              placeholder="e.g. Acme Rebrand 2026"
              value={draft.name}
              onChange={(event) => onDraftChange({ name: event.target.value })}
            />
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor={`${ids}-client`}>Client (optional)</Label>
            <Input
              id={`${ids}-client`}
              data-testid="new-project-client"
              placeholder="e.g. Acme Corp"
              value={draft.client}
              onChange={(event) => onDraftChange({ client: event.target.value })}
            />
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor={`${ids}-color`}>Accent color</Label>
            <div className="flex items-center gap-2">
              <Popover>
                <PopoverTrigger asChild>
                  <button
                    type="button"
                    aria-label="Choose accent color"
                    data-testid="new-project-color-swatch"
                    className="size-8 shrink-0 rounded-md border"
                    style={{ backgroundColor: draft.color }}
                  />
                </PopoverTrigger>
                <PopoverContent align="start" className="w-auto p-2">
                  <input
                    type="color"
                    aria-label="Accent color chooser"
                    data-testid="new-project-color-chooser"
                    value={colorInputValue(draft.color)}
                    onChange={(event) => onDraftChange({ color: event.target.value })}
                    className="h-9 w-24 cursor-pointer rounded-sm bg-transparent"
                  />
                </PopoverContent>
              </Popover>
              <Input
                id={`${ids}-color`}
                data-testid="new-project-color-text"
                value={draft.color}
                onChange={(event) => {
                  const accepted = acceptPartialHex(event.target.value);
                  if (accepted !== null) onDraftChange({ color: accepted });
                }}
                className="font-mono"
              />
              <Button
                type="button"
                variant="outline"
                size="sm"
                aria-label="Random accent color"
                title="Random accent color"
                data-testid="new-project-color-random"
                onClick={() => onDraftChange({ color: drawProjectColor() })}
              >
                <DicesIcon />
              </Button>
            </div>
          </div>
          <DialogFooter>
            <Button
              type="button"
              variant="outline"
              data-testid="new-project-cancel"
              onClick={() => onOpenChange(false)}
            >
              Cancel
            </Button>
            <Button type="submit" data-testid="new-project-create">
              Create project
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

import { useEffect, useMemo, useState } from "react";
import { lockStudio, useStudio } from "@/store";
import {
  Command,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
  CommandSeparator,
  Dialog,
  DialogContent,
  DialogTitle,
} from "@/shell/ui";
import {
  commandEntries,
  filterText,
  groupEntries,
  orderGroups,
  type CommandContext,
} from "./commandEntries";

const groups = groupEntries(commandEntries);

/** The palette itself: a filterable list of commands over the studio. */
export function CommandPaletteDialog({ open, setOpen }: { open: boolean; setOpen: (open: boolean) => void }) {
  const [search, setSearch] = useState("");
  const setActiveModule = useStudio((s) => s.setActiveModule);
  const createPalette = useStudio((s) => s.createPalette);
  const createGradient = useStudio((s) => s.createGradient);
  const createBrandKit = useStudio((s) => s.createBrandKit);
  const toggleTheme = useStudio((s) => s.toggleTheme);
  // Each opening starts with an empty search.
  useEffect(() => {
    if (!open) setSearch("");
  }, [open]);

  const ctx = useMemo<CommandContext>(
    () => ({
      openModule(key) {
        setActiveModule(key);
        setOpen(false);
      },
      close: () => setOpen(false),
      // Called without arguments, so the store's defaults apply.
      createPalette: () => createPalette(),
      createGradient: () => createGradient(),
      createBrandKit: () => createBrandKit(),
      toggleTheme: () => toggleTheme(),
      lockStudio: () => lockStudio(),
    }),
    [setActiveModule, createPalette, createGradient, createBrandKit, toggleTheme, setOpen],
  );

  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent
        data-command-palette=""
        aria-describedby={undefined}
        className="max-w-xl overflow-hidden p-0"
      >
        <DialogTitle className="sr-only">Command Palette</DialogTitle>
        <Command>
          <CommandInput
            placeholder="Type a command or search…"
            value={search}
            onValueChange={setSearch}
          />
          <CommandList className="max-h-[400px]">
            <CommandEmpty>No results found.</CommandEmpty>
            {orderGroups(groups, search).map(([group, entries]) => (
              <CommandGroup key={group} heading={group}>
                {entries.map((entry) => {
                  const Icon = entry.icon;
                  return (
                    <CommandItem
                      key={entry.id}
                      value={filterText(entry)}
                      data-command-id={entry.id}
                      onSelect={() => entry.action(ctx)}
                    >
                      <Icon className="size-4 text-primary" />
                      <div className="flex min-w-0 flex-col">
                        <span className="text-sm">{entry.label}</span>
                        {entry.hint && (
                          <span className="text-[10px] text-muted-foreground">{entry.hint}</span>
                        )}
                      </div>
                    </CommandItem>
                  );
                })}
              </CommandGroup>
            ))}
            <CommandSeparator />
            <CommandGroup heading="Help">
              <p className="px-2 py-1.5 text-[10px] text-muted-foreground">
                Press <kbd>⌘K</kbd> anytime to open this palette. Press <kbd>Esc</kbd> to close.
              </p>
            </CommandGroup>
          </CommandList>
        </Command>
      </DialogContent>
    </Dialog>
  );
}

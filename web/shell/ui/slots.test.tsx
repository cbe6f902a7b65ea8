// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import {
  Button,
  Command,
  CommandEmpty,
  CommandGroup,
  CommandInput,
  CommandItem,
  CommandList,
  CommandSeparator,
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
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Switch,
  Textarea,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
} from "./index";
import { installDomStubs } from "./test-stubs";

installDomStubs();

// The part names that end-to-end checks and callers' selectors rely on.
const partsInTheDom = [
  "button", "input", "label", "textarea", "switch", "switch-thumb",
  "select-trigger", "select-value", "select-content", "select-item",
  "popover-trigger", "popover-content", "tooltip-trigger", "tooltip-content",
  "dialog-overlay", "dialog-content", "dialog-close", "dialog-header", "dialog-footer", "dialog-title",
  "command", "command-input-wrapper", "command-input", "command-list", "command-group",
  "command-separator", "command-item",
];

// Open popups close each other, so each family renders on its own.
const families = {
  fields: (
    <>
      <Button>b</Button>
      <Input />
      <Label>l</Label>
      <Textarea />
      <Switch />
    </>
  ),
  select: (
    <Select defaultOpen defaultValue="hex">
      <SelectTrigger size="sm">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        <SelectItem value="hex">HEX</SelectItem>
      </SelectContent>
    </Select>
  ),
  popover: (
    <Popover defaultOpen>
      <PopoverTrigger>p</PopoverTrigger>
      <PopoverContent>content</PopoverContent>
    </Popover>
  ),
  tooltip: (
    <Tooltip defaultOpen>
      <TooltipTrigger>t</TooltipTrigger>
      <TooltipContent>tip</TooltipContent>
    </Tooltip>
  ),
  dialogWithCommand: (
    <Dialog defaultOpen>
      <DialogContent aria-describedby={undefined}>
        <DialogHeader>
          <DialogTitle>Title</DialogTitle>
        </DialogHeader>
        <Command>
          <CommandInput />
          <CommandList>
            <CommandEmpty>No results found.</CommandEmpty>
            <CommandGroup heading="Navigate">
              <CommandItem>Dashboard</CommandItem>
            </CommandGroup>
            <CommandSeparator />
          </CommandList>
        </Command>
        <DialogFooter />
      </DialogContent>
    </Dialog>
  ),
};

describe("kit part names", () => {
  it("puts data-slot on every rendered part", async () => {
    const slots = new Set<string | null>();
    for (const tree of Object.values(families)) {
      const { unmount } = render(tree);
      await act(async () => {});
      for (const el of document.querySelectorAll("[data-slot]")) slots.add(el.getAttribute("data-slot"));
      if (document.querySelector("[data-slot=select-trigger]")) {
        expect(document.querySelector("[data-slot=select-trigger]")?.getAttribute("data-size")).toBe("sm");
      }
      unmount();
    }
    expect(partsInTheDom.filter((part) => !slots.has(part))).toEqual([]);
  });
});

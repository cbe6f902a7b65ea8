import { useId } from "react";
import { hexToRgb, rgbToHex } from "@/color";
import { Input, Popover, PopoverContent, PopoverTrigger } from "@/shell/ui";
import { partialHexEntry } from "./hexEntry";

interface ColorFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  testId?: string;
}

/** One labelled color of the pair: a swatch with a native picker, and a text field. */
export function ColorField({ label, value, onChange, testId }: ColorFieldProps) {
  const id = useId();
  // The native input takes only six lower-case digits; an incomplete value shows black.
  const rgb = hexToRgb(value);
  const nativeValue = rgb ? rgbToHex(rgb) : "#000000";
  return (
    <div data-testid={testId} className="flex min-w-0 flex-col gap-1.5">
      <label htmlFor={id} className="text-[10px] font-semibold tracking-wider text-muted-foreground uppercase">
        {label}
      </label>
      <div className="flex items-center gap-2">
        <Popover>
          <PopoverTrigger asChild>
            <button
              type="button"
              aria-label={`Choose ${label}`}
              data-testid={testId && `${testId}-swatch`}
              className="size-8 shrink-0 rounded-md border"
              style={{ backgroundColor: value }}
            />
          </PopoverTrigger>
          <PopoverContent align="start" className="w-56 p-3">
            <input
              type="color"
              aria-label={`${label} color`}
              data-testid={testId && `${testId}-native`}
              value={nativeValue}
              onChange={(event) => onChange(event.target.value)}
              className="h-10 w-full cursor-pointer rounded-md border bg-transparent"
            />
          </PopoverContent>
        </Popover>
        <Input
          id={id}
          data-testid={testId && `${testId}-input`}
          spellCheck={false}
          value={value}
          onChange={(event) => {
            const accepted = partialHexEntry(event.target.value);
            if (accepted !== null) onChange(accepted);
          }}
          className="font-mono"
        />
      </div>
    </div>
  );
}

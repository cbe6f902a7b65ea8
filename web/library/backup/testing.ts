// Test helper: answers the browser file picker, which jsdom cannot open.

/** A file's text, `null` for a picker closed with "cancel", or a Blob as it is. */
export type PickerAnswer = string | Blob | null;

export interface PickerStub {
  /** Every file input that was opened, in order. */
  readonly opened: HTMLInputElement[];
  restore(): void;
}

/**
 * Each opened file input takes the next answer; with none left, the picker
 * stays open (neither "change" nor "cancel" arrives).
 */
export function stubFilePicker(...answers: PickerAnswer[]): PickerStub {
  const opened: HTMLInputElement[] = [];
  const queue = [...answers];
  const original = HTMLInputElement.prototype.click;
  HTMLInputElement.prototype.click = function click(this: HTMLInputElement) {
    if (this.type !== "file") return original.call(this);
    opened.push(this);
    if (queue.length === 0) return;
    const answer = queue.shift()!;
    queueMicrotask(() => {
      if (answer === null) {
        this.dispatchEvent(new Event("cancel"));
        return;
      }
      const file =
        answer instanceof Blob ? answer : new File([answer], "chosen.json", { type: "application/json" });
      Object.defineProperty(this, "files", { configurable: true, value: [file] });
      this.dispatchEvent(new Event("change"));
    });
  };
  return {
    opened,
    restore() {
      HTMLInputElement.prototype.click = original;
    },
  };
}

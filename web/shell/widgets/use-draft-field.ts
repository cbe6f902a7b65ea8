import { useState, type ChangeEvent } from "react";

export interface DraftFieldOptions {
  /** The stored value, which the field shows whenever no draft is kept. */
  value: string;
  /** The value to store for a typed text, or null while the text is not yet a complete, valid one. */
  toStored: (text: string) => string | null;
  /** Stores a value; called as soon as the draft becomes valid. */
  commit: (stored: string) => void;
  /** Texts the field refuses outright, keystroke by keystroke (default: none). */
  accepts?: (text: string) => boolean;
}

export interface DraftFieldProps {
  value: string;
  "aria-invalid": boolean;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  onBlur: () => void;
}

/**
 * A text field over a value that may only be stored complete and valid: it
 * keeps what is typed as a draft, stores the draft as soon as it is valid,
 * marks it while it is not, and shows the stored value again on blur. A
 * change of the stored value from elsewhere (a color picker, a shuffle)
 * replaces the draft.
 */
export function useDraftField({ value, toStored, commit, accepts }: DraftFieldOptions): DraftFieldProps {
  const [draft, setDraft] = useState<string | null>(null);
  // The last value this field stored, and the stored value last seen.
  const [own, setOwn] = useState<string | null>(null);
  const [seen, setSeen] = useState(value);
  if (seen !== value) {
    setSeen(value);
    if (value !== own) setDraft(null);
  }
  const shown = draft ?? value;
  return {
    value: shown,
    "aria-invalid": draft !== null && toStored(draft) === null,
    onChange(event) {
      const text = event.target.value;
      if (accepts && !accepts(text)) return;
      setDraft(text);
      const stored = toStored(text);
      if (stored === null) return;
      setOwn(stored);
      if (stored !== value) commit(stored);
    },
    onBlur() {
      setDraft(null);
    },
  };
}

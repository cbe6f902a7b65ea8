import { ArrowRightIcon } from "lucide-react";

interface SuggestionButtonProps {
  label: string;
  onClick: () => void;
  testId?: string;
}

/** One full-width action line of the suggestions card. */
export function SuggestionButton({ label, onClick, testId }: SuggestionButtonProps) {
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onClick}
      className="flex w-full items-center justify-between gap-2 rounded-md bg-accent/30 px-3 py-2 text-left text-sm transition-colors hover:bg-accent/60"
    >
      <span>{label}</span>
      <ArrowRightIcon className="size-3.5 shrink-0 opacity-60" />
    </button>
  );
}

// The file-saving layer's word to the user after a save, shared by every
// export: success only when something was written.
import { notify } from "@/shell/ui";
import { savedMessage } from "./fileSaver";

/**
 * What the user is told after a save answered `answer`: nothing when the
 * dialog was cancelled, since nothing was written. A native save answers the
 * absolute path (also where a refused write fell back to the Downloads
 * folder, which savedMessage explains); a browser download answers the bare
 * file name it was given.
 */
export function savedFileNotice(answer: string | null): string | null {
  if (!answer) return null;
  return answer.startsWith("/") ? savedMessage(answer) : `Downloaded ${answer}`;
}

/**
 * Runs one save and tells the user how it ended: the saved path, the
 * download's name, nothing on a cancelled dialog, `failureText` on a failure.
 * Answers what the save answered, or null after a failure.
 */
export async function saveWithNotice(
  save: () => Promise<string | null>,
  failureText = "Export failed",
): Promise<string | null> {
  try {
    const answer = await save();
    const notice = savedFileNotice(answer);
    if (notice !== null) notify.success(notice);
    return answer;
  } catch (error) {
    console.error("[Quorvel Save] Export failed:", error);
    notify.error(failureText);
    return null;
  }
}

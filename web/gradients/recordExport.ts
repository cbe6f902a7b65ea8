// Saving one record's export text and telling the user how it went.
import { fileBaseName } from "@/palettes/exportFormats";
import { savedMessage, saveTextExport } from "@/palettes/fileSaver";
import { notify } from "@/shell/ui";

/** The suggested file name; a record without a name still gets a visible one. */
export function exportFileName(recordName: string, fallback: string, extension: string): string {
  return `${fileBaseName(recordName) || fallback}${extension}`;
}

/**
 * Saves through the file-saving layer. A cancelled native dialog answers
 * null and gets the caller's own success text.
 */
export async function saveExportWithNotice(
  fileName: string,
  content: string,
  mime: string,
  cancelledText: string,
): Promise<void> {
  try {
    const answer = await saveTextExport(fileName, content, mime);
    notify.success(answer ? savedMessage(answer) : cancelledText);
  } catch (error) {
    console.error("[Quorvel Save] Export failed:", error);
    notify.error("Export failed");
  }
}

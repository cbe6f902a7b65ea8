// Saving one record's export text and telling the user how it went.
import { fileBaseName } from "@/palettes/exportFormats";
import { saveTextExport } from "@/palettes/fileSaver";
import { saveWithNotice } from "@/palettes/saveNotice";

/** The suggested file name; a record without a name still gets a visible one. */
export function exportFileName(recordName: string, fallback: string, extension: string): string {
  return `${fileBaseName(recordName) || fallback}${extension}`;
}

/** Saves through the file-saving layer, which tells the user how it went. */
export async function saveExportWithNotice(fileName: string, content: string, mime: string): Promise<void> {
  await saveWithNotice(() => saveTextExport(fileName, content, mime));
}

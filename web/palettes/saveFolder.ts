// Where a save dialog opens: the folder last saved into during this run, else
// ~/Documents/Pigmora (inside the file scope), else the home folder. Given
// only a file name, the system dialog would open in the process's working
// folder, which means nothing to the user.

/** What the layer asks of the host; the native bindings in the app. */
export interface SaveFolderHost {
  homeFolder: () => Promise<string>;
  exists: (path: string) => Promise<boolean>;
}

/** The folder the studio keeps its files in, under the home folder. */
export const STUDIO_FOLDER = "Documents/Pigmora";

let lastFolder: string | null = null;

function folderOf(path: string): string | null {
  const slash = path.lastIndexOf("/");
  if (slash < 0) return null;
  return slash === 0 ? "/" : path.slice(0, slash);
}

const joined = (folder: string, name: string): string =>
  folder.endsWith("/") ? `${folder}${name}` : `${folder}/${name}`;

/** Remembers the folder of a path the user saved to, for the next dialog. */
export function rememberSaveFolder(path: string): void {
  lastFolder = folderOf(path) ?? lastFolder;
}

/** Forgets the remembered folder (tests). */
export function forgetSaveFolder(): void {
  lastFolder = null;
}

/**
 * The dialog's default path: a folder and the proposed name. Never fails: when
 * the host cannot tell, the name alone goes, as before.
 */
export async function proposedSavePath(filename: string, host: SaveFolderHost): Promise<string> {
  if (lastFolder !== null) return joined(lastFolder, filename);
  try {
    const home = await host.homeFolder();
    const studio = joined(home, STUDIO_FOLDER);
    const folder = (await host.exists(studio).catch(() => false)) ? studio : home;
    return joined(folder, filename);
  } catch {
    return filename;
  }
}

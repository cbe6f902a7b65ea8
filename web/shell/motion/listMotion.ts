// Lists whose items slide into their new places: each slide measures every
// item of the list per change, so past this many shown items a list keeps
// its enter and leave but no longer slides (or, for the palette cards, is
// windowed and still), and a keystroke costs the same for any workspace.
export const ANIMATED_LIST_LIMIT = 24;

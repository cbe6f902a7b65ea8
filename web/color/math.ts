/**
 * Nearest integer, halves going up (127.5 gives 128). Adding 0 turns the -0
 * of a float-noise channel such as -7e-15 into a plain 0.
 */
export const round = (x: number): number => Math.round(x) + 0;

export const clamp = (x: number, lo: number, hi: number): number =>
  Math.min(hi, Math.max(lo, x));

/**
 * Wraps a hue into [0, 360). `%` keeps the dividend's sign, hence the second
 * pass.
 */
export const wrapHue = (h: number): number => ((h % 360) + 360) % 360;

export const rotateHue = (h: number, degrees: number): number =>
  wrapHue(h + degrees);

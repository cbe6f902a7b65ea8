/**
 * A ratio with one or two decimals, an exact half going up. Worked in
 * hundredths, as the graded ratio already is, since binary fractions make
 * toFixed round 1.15 down.
 */
export function ratioText(ratio: number, decimals: 1 | 2): string {
  const hundredths = Math.round(ratio * 100);
  if (decimals === 2) return (hundredths / 100).toFixed(2);
  return (Math.floor((hundredths + 5) / 10) / 10).toFixed(1);
}

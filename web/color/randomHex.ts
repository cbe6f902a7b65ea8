import { hslToHex } from "./convert";
import { random } from "./random";

export type PercentRange = readonly [min: number, max: number];

/** Any hue; saturation and lightness uniform within their bands, unrounded. */
export function randomHex(
  saturation: PercentRange = [40, 90],
  lightness: PercentRange = [35, 70],
): string {
  const h = Math.floor(360 * random());
  const s = saturation[0] + random() * (saturation[1] - saturation[0]);
  const l = lightness[0] + random() * (lightness[1] - lightness[0]);
  return hslToHex(h, s, l);
}

// The quick presets of the gradient studio and how one becomes a gradient's stops.
import { random } from "@/color/random";
import type { Gradient, GradientStop, GradientType } from "@/store/types";

export interface GradientPreset {
  name: string;
  type: GradientType;
  /** Degrees. */
  angle: number;
  /** Colors in order, spread evenly from 0 to 100 when applied. */
  stops: readonly string[];
}

export const gradientPresets: readonly GradientPreset[] = [
  { name: "Sunset", type: "linear", angle: 135, stops: ["#ff6e7f", "#bfe9ff"] },
  { name: "Ocean", type: "linear", angle: 180, stops: ["#2193b0", "#6dd5ed"] },
  { name: "Purple Haze", type: "linear", angle: 90, stops: ["#7028e4", "#e5b2ca"] },
  { name: "Aurora", type: "linear", angle: 45, stops: ["#00c6ff", "#0072ff", "#7a60ff"] },
  { name: "Mango", type: "linear", angle: 120, stops: ["#ffe259", "#ffa751"] },
  { name: "Mojito", type: "linear", angle: 60, stops: ["#1d976c", "#93f9b9"] },
  { name: "Cherry", type: "radial", angle: 0, stops: ["#eb3349", "#f45c43"] },
  { name: "Steel", type: "linear", angle: 180, stops: ["#1f1c2c", "#928dab"] },
  { name: "Royal", type: "conic", angle: 0, stops: ["#7c3aed", "#ec4899", "#f59e0b", "#7c3aed"] },
];

/** "stop_" and seven random base-36 characters; unlike store ids, no clock part. */
export function presetStopId(): string {
  // A short fraction such as 0.5 ("0.i") is padded with the zeros it implies.
  return `stop_${random().toString(36).slice(2, 9).padEnd(7, "0")}`;
}

const evenPosition = (index: number, count: number): number =>
  count < 2 ? 0 : (index / (count - 1)) * 100;

/** The stops a preset writes: new ids, positions rounded to whole percent. */
export function presetStops(preset: GradientPreset): GradientStop[] {
  return preset.stops.map((hex, index) => ({
    id: presetStopId(),
    hex,
    position: Math.round(evenPosition(index, preset.stops.length)),
  }));
}

/** The patch that applies a preset; name, id and creation time stay. */
export function presetPatch(preset: GradientPreset): Pick<Gradient, "type" | "angle" | "stops"> {
  return { type: preset.type, angle: preset.angle, stops: presetStops(preset) };
}

/** What a preset's thumbnail paints: the same colors at unrounded positions. */
export function presetThumbnail(preset: GradientPreset): Pick<Gradient, "type" | "angle" | "stops"> {
  return {
    type: preset.type,
    angle: preset.angle,
    stops: preset.stops.map((hex, index) => ({
      id: `${preset.name}-${index}`,
      hex,
      position: evenPosition(index, preset.stops.length),
    })),
  };
}

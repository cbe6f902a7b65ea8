// Export builders on a full palette (20 colors) and on a bulk export
// (10,000 colors). Run: node bench/run-ts.mjs exports
import {
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToJson,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "@/palettes/exportFormats";
import { makePalette } from "@/palettes/testing";
import { RUNS, time } from "./timing";


// Spread-out colors, every fourth one named so both label paths run.
function benchPalette(count: number) {
  const colors = Array.from({ length: count }, (_, i) => {
    const hex = `#${((i * 2654435761) >>> 8).toString(16).padStart(6, "0").slice(-6)}`;
    return i % 4 === 0 ? ([hex, `Color ${i}`] as const) : hex;
  });
  return makePalette(`Bench ${count}`, colors);
}

const builders = {
  paletteToCssVariables,
  paletteToJson,
  paletteToTailwindConfig,
  paletteToFigmaTokens,
  paletteToSvgCard,
};
const sizes = [20, 10_000];
const palettes = sizes.map(benchPalette);

console.log(`Export builders, best of ${RUNS} runs (ms, and the UTF-8 size of the text)`);
console.log(["builder".padEnd(24), ...sizes.map((size) => `${size} colors`.padStart(22))].join(""));
for (const [name, build] of Object.entries(builders)) {
  const cells = palettes.map((palette) => {
    const ms = time(() => build(palette));
    const kib = new TextEncoder().encode(build(palette)).length / 1024;
    return `${ms.toFixed(3)} ms ${kib.toFixed(1).padStart(7)} KiB`.padStart(22);
  });
  console.log([name.padEnd(24), ...cells].join(""));
}

// Bulk generator: 10,000 colors by each strategy, then each export text.
// Run: node bench/run-ts.mjs bulk
import { bulkExportFormats } from "@/generators/bulk/bulkExports";
import { generateBulkColors, type BulkOptions, type BulkStrategy } from "@/generators/bulk/bulkStrategies";
import { RUNS, time } from "./timing";

const COUNT = 10_000;

// Keeps results alive so the engine cannot drop the work.
let sink = 0;
const keep = (value: { length: number }) => {
  sink += value.length;
};

const strategies: BulkStrategy[] = ["spectrum", "random", "gradient", "harmony", "named"];

// The screen's starting inputs, with a fixed harmony seed.
const options = (strategy: BulkStrategy): BulkOptions => ({
  strategy,
  count: COUNT,
  seed: "#3b82f6",
  seedColors: ["#6366f1", "#06b6d4"],
  harmonyType: "analogous",
  saturationRange: [40, 90],
  lightnessRange: [35, 70],
});

const cell = (text: string) => text.padStart(13);
const ms = (value: number) => `${value.toFixed(2)} ms`;

console.log(`Bulk generator, ${COUNT.toLocaleString("en-US")} colors, best of ${RUNS} runs`);
console.log("Each format column is generate + build the export text (the file write itself is not timed).");
console.log(["strategy".padEnd(10), cell("generate"), ...bulkExportFormats.map((f) => cell(f.key))].join(""));
for (const strategy of strategies) {
  const generate = time(() => keep(generateBulkColors(options(strategy))));
  const exports = bulkExportFormats.map((format) =>
    time(() => keep(format.build(generateBulkColors(options(strategy))))),
  );
  console.log([strategy.padEnd(10), cell(ms(generate)), ...exports.map((t) => cell(ms(t)))].join(""));
}

const sample = generateBulkColors(options("spectrum"));
const sizes = bulkExportFormats.map((format) => new TextEncoder().encode(format.build(sample)).length / 1024);
console.log(["size".padEnd(10), cell(""), ...sizes.map((kib) => cell(`${kib.toFixed(1)} KiB`))].join(""));
if (sink < 0) console.log(sink);

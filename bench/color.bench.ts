// Color engine speed beside culori on the same work. Run: node bench/run-ts.mjs color
import { converter, formatHex, random as culoriRandom, wcagContrast } from "culori";
import { evaluateContrast, randomHex } from "@/color";
import { generateHarmony, makeToken, type HarmonyRule } from "@/color/generate";
import { RUNS, time } from "./timing";

const toHsl = converter("hsl");

// Keeps results alive so the engine cannot drop the work.
let sink = 0;
const keep = (value: string | number | object) => {
  sink += typeof value === "string" ? value.length : typeof value === "number" ? value : 1;
};

const hexPairs = Array.from({ length: 100_000 }, () => [randomHex([0, 100], [0, 100]), randomHex([0, 100], [0, 100])] as const);
const rules: HarmonyRule[] = ["monochromatic", "analogous", "complementary", "triadic", "split-complementary", "tetradic"];
const bases = Array.from({ length: 10_000 }, () => randomHex());

// culori's nearest equivalents: a random HSL color printed as hex; the WCAG
// ratio of two hex texts; five hue-rotated HSL colors printed as hex.
const cases: { name: string; ours: () => void; culori: () => void }[] = [
  {
    name: "10,000 randomHex + makeToken",
    ours: () => {
      for (let i = 0; i < 10_000; i++) keep(makeToken(randomHex()));
    },
    culori: () => {
      for (let i = 0; i < 10_000; i++) {
        keep(formatHex(culoriRandom("hsl", { s: [0.4, 0.9], l: [0.35, 0.7] })));
      }
    },
  },
  {
    name: "100,000 evaluateContrast pairs",
    ours: () => {
      for (const [fg, bg] of hexPairs) keep(evaluateContrast(fg, bg).ratio);
    },
    culori: () => {
      for (const [fg, bg] of hexPairs) keep(wcagContrast(fg, bg));
    },
  },
  {
    name: "10,000 generateHarmony (5 colors)",
    ours: () => {
      for (let i = 0; i < bases.length; i++) keep(generateHarmony(bases[i]!, rules[i % rules.length]!, 5));
    },
    culori: () => {
      for (const base of bases) {
        const hsl = toHsl(base)!;
        const h = hsl.h ?? 0;
        keep(Array.from({ length: 5 }, (_, i) => formatHex({ ...hsl, h: (h + (i - 2) * 30 + 360) % 360 })));
      }
    },
  },
];

const rows = cases.map(({ name, ours, culori }) => {
  const oursMs = time(ours);
  const culoriMs = time(culori);
  return { case: name, "ours ms": oursMs.toFixed(2), "culori ms": culoriMs.toFixed(2), "ours / culori": (oursMs / culoriMs).toFixed(2) };
});

console.log(`color engine vs culori, best of ${RUNS} runs, node ${process.version}`);
console.table(rows);
if (sink === -1) console.log(sink);

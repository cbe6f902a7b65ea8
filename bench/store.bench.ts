// Cost of one workspace save and of key derivation. Run: node bench/run-ts.mjs store
import { makeId, makeToken } from "@/color/generate";
import { randomHex } from "@/color";
import { installMemoryStorage } from "@/store/tools/memoryStorage";

installMemoryStorage();
const { useStudio, takeSnapshot } = await import("@/store/studio");
const { encryptString, unlockWithSecret } = await import("@/store/crypto");
const { saveEncryptedState, WORKSPACE_KEY } = await import("@/store/persistence");
const { BUILD_MARKER } = await import("@/store/brand");
import type { Palette } from "@/store/types";

const SIZES = [10, 1_000, 10_000];
const SECRET = "ab".repeat(32);

async function best(runs: number, work: () => Promise<unknown> | unknown): Promise<number> {
  await work();
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

function palettes(count: number): Palette[] {
  const at = Date.now();
  return Array.from({ length: count }, (_, i) => ({
    id: makeId("pal"),
    name: `Palette ${i + 1}`,
    type: "analogous",
    colors: Array.from({ length: 8 }, () => makeToken(randomHex())),
    createdAt: at,
    updatedAt: at,
    projectId: null,
    favorite: false,
  }));
}

const derive = await best(3, () => unlockWithSecret(SECRET));
console.log(`key derivation (PBKDF2-SHA-256, 210,000 rounds): ${derive.toFixed(1)} ms`);
console.log("");
console.log("palettes   snapshot+JSON   encrypt   envelope+write   whole save   stored size");

let previous: number | null = null;
for (const size of SIZES) {
  useStudio.setState({ palettes: palettes(size) });
  const runs = size >= 10_000 ? 5 : 9;
  let text = "";
  const json = await best(runs, () => {
    text = JSON.stringify(takeSnapshot(useStudio.getState()));
  });
  let envelope = await encryptString(text, BUILD_MARKER);
  const encrypt = await best(runs, async () => {
    envelope = await encryptString(text, BUILD_MARKER);
  });
  const write = await best(runs, () => localStorage.setItem(WORKSPACE_KEY, JSON.stringify(envelope)));
  const whole = await best(runs, () => saveEncryptedState());
  const stored = localStorage.getItem(WORKSPACE_KEY)!.length;
  const growth = previous === null ? "" : `   x${(whole / previous).toFixed(1)} from the size before`;
  previous = whole;
  console.log(
    `${String(size).padStart(8)}   ${json.toFixed(2).padStart(10)} ms  ${encrypt.toFixed(2).padStart(7)} ms` +
      `  ${write.toFixed(2).padStart(12)} ms  ${whole.toFixed(2).padStart(8)} ms  ${(stored / 1024).toFixed(0).padStart(8)} KiB${growth}`,
  );
}

import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";

const webDir = join(__dirname, "..");

/** Each @font-face of fonts.css as its family and the code point ranges it covers. */
function faces(): { family: string; ranges: [number, number][] }[] {
  const css = readFileSync(join(__dirname, "fonts.css"), "utf8");
  return [...css.matchAll(/@font-face\s*{([^}]*)}/g)].flatMap(([, body = ""]) => {
    const family = /font-family:\s*"([^"]+)"/.exec(body)?.[1];
    const range = /unicode-range:\s*([^;]+);/.exec(body)?.[1];
    if (!family || !range) return [];
    const ranges = range.split(",").map((part): [number, number] => {
      const [from, to] = part.trim().replace(/^U\+/, "").split("-");
      return [parseInt(from ?? "", 16), parseInt(to ?? from ?? "", 16)];
    });
    return [{ family, ranges }];
  });
}

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(tsx?|html)$/.test(name) && !/\.test\./.test(name) ? [path] : [];
  });
}

describe("the bundled faces", () => {
  it("cover every character the app writes itself, in both families", () => {
    const all = faces();
    const covers = (family: string, cp: number) =>
      all.some((f) => f.family === family && f.ranges.some(([from, to]) => cp >= from && cp <= to));
    const missing = new Set<string>();
    for (const path of sources(webDir)) {
      for (const ch of readFileSync(path, "utf8")) {
        const cp = ch.codePointAt(0) ?? 0;
        if (cp < 0x20) continue;
        for (const family of ["Geist", "Geist Mono"]) {
          if (!covers(family, cp)) missing.add(`${ch} U+${cp.toString(16).toUpperCase()} ${family} (${path})`);
        }
      }
    }
    // A character outside every face sends the engine through the system's fonts at first paint.
    expect([...missing]).toEqual([]);
  });

  it("give the symbols one face per family", () => {
    const symbols = faces().filter((f) => f.ranges.some(([from]) => from === 0x2318));
    expect(symbols.map((f) => f.family).sort()).toEqual(["Geist", "Geist Mono"]);
  });
});

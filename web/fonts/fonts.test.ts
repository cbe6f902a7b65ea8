import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { fontHeadTags } from "./index";
import { symbolFaces, symbolRange } from "./symbolFaces";

const webDir = join(__dirname, "..");

type Face = { family: string; ranges: [number, number][] };

const parseRange = (range: string) =>
  range.split(",").map((part): [number, number] => {
    const [from, to] = part.trim().replace(/^U\+/, "").split("-");
    return [parseInt(from ?? "", 16), parseInt(to ?? from ?? "", 16)];
  });

/** Each @font-face of fonts.css, then the two symbol faces the head script adds. */
function faces(): Face[] {
  const css = readFileSync(join(__dirname, "fonts.css"), "utf8");
  const fromCss = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].flatMap(([, body = ""]): Face[] => {
    const family = /font-family:\s*"([^"]+)"/.exec(body)?.[1];
    const range = /unicode-range:\s*([^;]+);/.exec(body)?.[1];
    return family && range ? [{ family, ranges: parseRange(range) }] : [];
  });
  return [...fromCss, ...symbolFaces.map(({ family }) => ({ family, ranges: parseRange(symbolRange) }))];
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

  it("are named in the head: preloads of the two Latin subsets, then a script adding the symbol faces", () => {
    const tags = fontHeadTags().split("\n").map((t) => t.trim());
    expect(tags).toHaveLength(3);
    expect(tags[0]).toMatch(/^<link rel="preload" href="[^"]*geist-latin-wght-normal[^"]*" as="font" type="font\/woff2" crossorigin>$/);
    expect(tags[1]).toMatch(/^<link rel="preload" href="[^"]*geist-mono-latin-wght-normal[^"]*" as="font" type="font\/woff2" crossorigin>$/);

    // Run the script against a recorder of the faces it adds.
    const script = /^<script>(.*)<\/script>$/.exec(tags[2] ?? "")?.[1] ?? "";
    const added: { family: string; bytes: Uint8Array; range: string }[] = [];
    class FontFace {
      constructor(family: string, bytes: Uint8Array, options: { unicodeRange: string }) {
        added.push({ family, bytes, range: options.unicodeRange });
      }
    }
    const inSet: unknown[] = [];
    new Function("document", "FontFace", script)({ fonts: { add: (face: unknown) => inSet.push(face) } }, FontFace);
    expect(inSet.map((face) => face instanceof FontFace)).toEqual([true, true]);
    const file = (name: string) => new Uint8Array(readFileSync(join(__dirname, "symbols", name)));
    expect(added).toEqual([
      { family: "Geist", bytes: file("pigmora-symbols.woff2"), range: symbolRange },
      { family: "Geist Mono", bytes: file("pigmora-symbols-mono.woff2"), range: symbolRange },
    ]);
  });
});

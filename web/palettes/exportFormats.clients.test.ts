// Real readers of the export files: a CSS parser, Tailwind CSS v3, Style
// Dictionary with the Tokens Studio transforms, an SVG renderer and a
// Markdown parser.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { register } from "@tokens-studio/sd-transforms";
import { JSDOM } from "jsdom";
import { marked } from "marked";
import { PNG } from "pngjs";
import postcss from "postcss";
import StyleDictionary from "style-dictionary";
import tailwindcss from "tailwindcss3";
import { contrastRatio, hexToRgb } from "@/color";
import {
  brandKitToCssVariables,
  brandKitToMarkdown,
  gradientToCss,
  gradientToCssFile,
  paletteToCssVariables,
  paletteToFigmaTokens,
  paletteToSvgCard,
  paletteToTailwindConfig,
} from "./exportFormats";
import { customProperties, parseCss } from "./cssReader";
import { makeBrandKit, makePalette, twentyColors } from "./testing";

let workDir: string;
beforeAll(() => {
  workDir = mkdtempSync(join(tmpdir(), "pigmora-exports-"));
});
afterAll(() => {
  rmSync(workDir, { recursive: true, force: true });
});

const twenty = makePalette("Twenty", twentyColors);
const { window } = new JSDOM();

describe("CSS read by lightningcss", () => {
  it("gives each parsable color its property, as the same color", () => {
    const palette = makePalette("P", [...twentyColors.slice(0, 3), "xyz", "#ABC"]);
    const properties = customProperties(paletteToCssVariables(palette));
    expect([...properties.keys()]).toEqual(["--color-1", "--color-2", "--color-3", "--color-5"]);
    for (const [name, index] of [["--color-1", 0], ["--color-3", 2], ["--color-5", 4]] as const) {
      const [token] = properties.get(name) ?? [];
      const rgb = hexToRgb(palette.colors[index]!.hex)!;
      expect(token).toEqual({ type: "color", value: { type: "rgb", ...rgb, alpha: 1 } });
    }
  });

  it("reads an empty palette as an empty rule", () => {
    expect(parseCss(paletteToCssVariables(makePalette("E", [])))).toEqual([]);
  });

  it("reads the brand kit's font names back exactly, quotes and line breaks included", () => {
    const fonts = { heading: 'My "Font"', body: "Back\\slash; }", mono: "Two\nLines" };
    const properties = customProperties(brandKitToCssVariables(makeBrandKit({ typography: fonts })));
    expect([...properties.keys()]).toEqual([
      "--brand-primary",
      "--brand-secondary",
      "--brand-accent",
      "--brand-background",
      "--brand-surface",
      "--brand-text",
      "--brand-gradient",
      "--font-heading",
      "--font-body",
      "--font-mono",
    ]);
    const firstString = (name: string) => properties.get(name)?.[0];
    expect(firstString("--font-heading")).toEqual({ type: "token", value: { type: "string", value: fonts.heading } });
    expect(firstString("--font-body")).toEqual({ type: "token", value: { type: "string", value: fonts.body } });
    expect(firstString("--font-mono")).toEqual({ type: "token", value: { type: "string", value: fonts.mono } });
  });

  it.each(["linear", "radial", "conic"] as const)("reads a %s gradient as a gradient image", (type) => {
    const gradient = {
      type,
      angle: 22.5,
      stops: [
        { id: "a", hex: "#FF0000", position: 100 },
        { id: "b", hex: "#00ff00", position: 1 / 3 },
      ],
    };
    expect(customProperties(gradientToCssFile(gradient)).has("--gradient")).toBe(true);
    const [declaration] = parseCss(`.swatch { background-image: ${gradientToCss(gradient)}; }`);
    expect(declaration?.property).toBe("background-image");
    const [image] = declaration?.property === "background-image" ? declaration.value : [];
    expect(image?.type).toBe("gradient");
  });
});

// Tailwind and Style Dictionary load and compile at first use, and rsvg-convert
// is a process of its own: seconds on a busy machine.
describe("Tailwind configuration loaded by Tailwind CSS v3", { timeout: 120_000 }, () => {
  it("compiles the fifth color's class to that color", async () => {
    const configPath = join(workDir, "tailwind.config.js");
    writeFileSync(configPath, paletteToTailwindConfig(twenty));
    // Tailwind loads the written file itself; the wrapper only adds content.
    const wrapperPath = join(workDir, "tailwind.wrapper.cjs");
    writeFileSync(
      wrapperPath,
      `module.exports = { ...require(${JSON.stringify(configPath)}), content: [{ raw: '<div class="bg-studio-studio-500 text-studio-studio-2000"></div>' }] };`,
    );
    const result = await postcss([tailwindcss(wrapperPath)]).process("@tailwind utilities;", { from: undefined });
    const declarations = new Map<string, string>();
    result.root.walkDecls((decl) => {
      if (decl.parent?.type === "rule") declarations.set(`${(decl.parent as postcss.Rule).selector} ${decl.prop}`, decl.value);
    });
    const channels = (hex: string) => {
      const { r, g, b } = hexToRgb(hex)!;
      return `rgb(${r} ${g} ${b} / var(--tw-bg-opacity, 1))`;
    };
    expect(declarations.get(".bg-studio-studio-500 background-color")).toBe(channels(twentyColors[4]!));
    expect(declarations.get(".text-studio-studio-2000 color")).toBe(
      channels(twentyColors[19]!).replace("--tw-bg-opacity", "--tw-text-opacity"),
    );
  });
});

describe("design tokens read by Style Dictionary with the Tokens Studio transforms", { timeout: 120_000 }, () => {
  register(StyleDictionary);

  async function readTokens(text: string) {
    const dictionary = new StyleDictionary({
      tokens: JSON.parse(text),
      preprocessors: ["tokens-studio"],
      log: { verbosity: "silent" },
      platforms: {
        css: {
          transformGroup: "tokens-studio",
          transforms: ["name/kebab"],
          files: [{ destination: "tokens.css", format: "css/variables" }],
        },
      },
    });
    const tokens = await dictionary.getPlatformTokens("css");
    const [file] = await dictionary.formatPlatform("css");
    return { tokens: tokens.allTokens, css: String(file?.output) };
  }

  it("gives one color token per parsable color, in order", async () => {
    const palette = makePalette("Sunset", [["#ff0000", "Sky"], "xyz", "#00ff00", ["#0000ff", "Sky"]]);
    const { tokens, css } = await readTokens(paletteToFigmaTokens(palette));
    expect(tokens.map((token) => [token.path, token.value, token.type])).toEqual([
      [["Sunset", "color/Sky"], "#0000ff", "color"],
      [["Sunset", "color/Color 3"], "#00ff00", "color"],
    ]);
    expect(css).toContain("  --sunset-color-sky: #0000ff;\n  --sunset-color-color-3: #00ff00;\n");
  });

  it("reads twenty colors and names that need escaping in JSON", async () => {
    const name = 'Say "hi" \\ now';
    const { tokens } = await readTokens(paletteToFigmaTokens(makePalette(name, [...twentyColors.slice(0, 19), [twentyColors[19]!, name]])));
    expect(tokens).toHaveLength(20);
    expect(tokens.at(-1)?.path).toEqual([name, `color/${name}`]);
    expect(tokens.map((token) => token.value)).toEqual(twentyColors);
  });
});

describe("SVG card rendered by rsvg-convert", { timeout: 120_000 }, () => {
  function render(svg: string, width: number, height: number): PNG {
    const svgPath = join(workDir, "card.svg");
    writeFileSync(svgPath, svg);
    const png = execFileSync("rsvg-convert", ["-w", String(width), "-h", String(height), "-f", "png", svgPath]);
    return PNG.sync.read(png);
  }

  const pixel = (image: PNG, x: number, y: number) => {
    const at = (Math.round(y) * image.width + Math.round(x)) * 4;
    return [...image.data.subarray(at, at + 4)];
  };
  const rgba = (hex: string) => {
    const { r, g, b } = hexToRgb(hex)!;
    return [r, g, b, 255];
  };

  // Swatch centres, between the name and the hex label.
  function expectSwatches(image: PNG, hexes: readonly string[], scale: number) {
    const cellWidth = (800 - 16 * (hexes.length + 1)) / hexes.length;
    hexes.forEach((hex, index) => {
      const centre = 16 + index * (cellWidth + 16) + cellWidth / 2;
      expect(pixel(image, centre * scale, 80 * scale)).toEqual(rgba(hex));
    });
  }

  it.each([
    [2, 1600, 400],
    [1, 800, 200],
  ])("draws every swatch in its color at scale %i (%i x %i)", (scale, width, height) => {
    const image = render(paletteToSvgCard(twenty), width, height);
    expect([image.width, image.height]).toEqual([width, height]);
    expectSwatches(image, twentyColors, scale);
    // Padding between cells shows the background; the rounded corner is clear.
    expect(pixel(image, 8 * scale, 80 * scale)).toEqual(rgba("#0a0a0a"));
    expect(pixel(image, 0, 0)[3]).toBe(0);
  });

  it.each([
    ["one color", makePalette("Solo", [["#336699", "Sea"]])],
    ["no colors", makePalette("Empty", [])],
    ["names that need escaping", makePalette('A&B <Pro> "Q"\u0001', [["#ff8800", "Tom's <b>&\u0007"], ['#1"/><x', ""]])],
  ])("renders a card with %s, whose texts read back", (_label, palette) => {
    const svg = paletteToSvgCard(palette);
    const image = render(svg, 1600, 400);
    expect([image.width, image.height]).toEqual([1600, 400]);
    const parsable = palette.colors.filter((color) => hexToRgb(color.hex));
    if (parsable.length === palette.colors.length) expectSwatches(image, parsable.map((color) => color.hex), 2);

    const doc = new window.DOMParser().parseFromString(svg, "image/svg+xml");
    expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
    const texts = [...doc.getElementsByTagName("text")].map((text) => text.textContent);
    const readable = (text: string) => text.replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/g, "\ufffd");
    expect(texts.at(-1)).toBe(`Quorvel Tech LTD · Pigmora — ${readable(palette.name)}`);
    palette.colors.forEach((color, index) => {
      expect(texts[index * 2]).toBe(readable(color.name || `Color ${index + 1}`));
      expect(texts[index * 2 + 1]).toBe(color.hex.toUpperCase());
    });
  });
});

describe("card labels rasterised by rsvg-convert", () => {
  const rasterise = (svg: string, scale: number): PNG => {
    const svgPath = join(workDir, "labels.svg");
    writeFileSync(svgPath, svg);
    return PNG.sync.read(execFileSync("rsvg-convert", ["-w", String(800 * scale), "-h", String(200 * scale), "-f", "png", svgPath]));
  };
  const isLabel = (line: string) => /^ {4}<text /.test(line);

  interface Drawn {
    label: string;
    /** Leftmost and rightmost column that the label changed, in card units. */
    left: number;
    right: number;
    /** The strongest contrast of a changed pixel against what stood there before. */
    contrast: number;
  }

  // Each label drawn alone over the card without labels: the pixels it
  // changes are its own, whatever the font. Only the rows around the label's
  // baseline can change.
  function drawLabels(svg: string, scale: number): Drawn[] {
    const lines = svg.split("\n");
    const bare = rasterise(lines.filter((line) => !isLabel(line)).join("\n"), scale);
    const drawn: Drawn[] = [];
    lines.forEach((line, at) => {
      if (!isLabel(line)) return;
      const baseline = Number(/ y="([^"]+)"/.exec(line)![1]);
      const alone = rasterise(lines.filter((other, i) => i === at || !isLabel(other)).join("\n"), scale);
      let left = Infinity;
      let right = -Infinity;
      let contrast = 1;
      const top = Math.max(0, Math.floor((baseline - 16) * scale));
      const bottom = Math.min(alone.height, Math.ceil((baseline + 6) * scale));
      const rgb = (png: PNG, i: number) => ({ r: png.data[i]!, g: png.data[i + 1]!, b: png.data[i + 2]! });
      for (let y = top; y < bottom; y++) {
        for (let x = 0; x < alone.width; x++) {
          const i = (y * alone.width + x) * 4;
          if (alone.data[i] === bare.data[i] && alone.data[i + 1] === bare.data[i + 1] && alone.data[i + 2] === bare.data[i + 2]) continue;
          left = Math.min(left, x / scale);
          right = Math.max(right, (x + 1) / scale);
          contrast = Math.max(contrast, contrastRatio(rgb(alone, i), rgb(bare, i)));
        }
      }
      drawn.push({ label: line.replace(/^.*>([^<]*)<\/text>$/, "$1"), left, right, contrast });
    });
    return drawn;
  }

  const light = makePalette("Light", [["#f5f5f5", "Mist"], "#f59e0b", "#ffffff", ["#fde68a", "Sand"], "#e0f2fe"]);
  const twentyLight = makePalette("Twenty light", [...twentyColors.slice(0, 10), ...Array(10).fill("#f5f5f5")]);

  it.each([
    ["a light palette", light, 1],
    ["a light palette as the PNG card", light, 2],
    ["twenty colors", twentyLight, 1],
    ["twenty colors as the PNG card", twentyLight, 2],
  ])("draws every label of %s readable and apart from the others", { timeout: 120_000 }, (_case, palette, scale) => {
    const drawn = drawLabels(paletteToSvgCard(palette), scale);
    expect(drawn).toHaveLength(palette.colors.length * 2);
    const cellWidth = (800 - 16 * (palette.colors.length + 1)) / palette.colors.length;
    drawn.forEach((label, index) => {
      const cell = Math.floor(index / 2);
      const x = 16 + cell * (cellWidth + 16);
      const what = `${label.label} of cell ${cell + 1}`;
      expect(label.right, `${what} is drawn`).toBeGreaterThan(label.left);
      expect(label.contrast, `${what} stands out`).toBeGreaterThanOrEqual(4.5);
      expect(label.left, `${what} starts in its cell`).toBeGreaterThanOrEqual(x);
      // The name stays on its swatch, the hex before the next cell's label.
      const end = index % 2 === 0 ? x + cellWidth : Math.min(x + cellWidth + 16 + 10, 800);
      expect(label.right, `${what} ends in its room`).toBeLessThanOrEqual(end);
    });
    const hexes = drawn.filter((_, index) => index % 2 === 1);
    expect(hexes.every((hex) => hex.label !== "")).toBe(true);
  });
});

describe("brand guide read by a Markdown parser", () => {
  function readGuide(markdown: string) {
    const doc = new window.DOMParser().parseFromString(String(marked.parse(markdown, { gfm: true })), "text/html");
    const all = (selector: string) => [...doc.querySelectorAll(selector)].map((node) => node.textContent);
    return {
      headings: all("h1, h2"),
      header: all("thead th"),
      rows: [...doc.querySelectorAll<HTMLTableRowElement>("tbody tr")].map((row) => [...row.cells].map((cell) => cell.textContent)),
      code: all("pre code.language-css"),
      items: all("li"),
      emphasis: all("p > em"),
      html: doc.body.querySelectorAll("b, script, a").length,
    };
  }

  const roleRows = (kit: ReturnType<typeof makeBrandKit>) =>
    (["primary", "secondary", "accent", "background", "surface", "text"] as const).map((role) => [
      role[0]!.toUpperCase() + role.slice(1),
      kit[role],
      `--brand-${role}`,
    ]);

  it.each([
    ["plain names", makeBrandKit(), "Acme"],
    [
      "names that need escaping",
      makeBrandKit({
        name: "A|B *bold* <b>x</b> & [y](z) `c`\nnext",
        primary: "#ff|00",
        typography: { heading: "Font_One_", body: "<script>x</script>", mono: "~~gone~~ &amp;" },
        gradient: "linear-gradient(90deg, red, ``` blue)",
      }),
      "A|B *bold* <b>x</b> & [y](z) `c` next",
    ],
  ])("reads %s back as written", (_label, kit, title) => {
    const guide = readGuide(brandKitToMarkdown(kit));
    expect(guide.headings).toEqual([`${title} — Brand Kit`, "Color System", "Gradient", "Typography"]);
    expect(guide.header).toEqual(["Role", "HEX", "CSS Variable"]);
    expect(guide.rows).toEqual(roleRows(kit));
    expect(guide.code).toEqual([`background: ${kit.gradient};\n`]);
    expect(guide.items).toEqual([
      `Headings: ${kit.typography.heading}`,
      `Body: ${kit.typography.body}`,
      `Mono: ${kit.typography.mono}`,
    ]);
    expect(guide.emphasis).toEqual(["Generated by Quorvel Tech LTD · Pigmora"]);
    expect(guide.html).toBe(0);
  });
});

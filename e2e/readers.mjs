// The real readers of the files the app writes, for the end-to-end tests: a
// CSS parser, Node's CommonJS loader, an SVG renderer and a PNG decoder.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import postcss from "postcss";
import { PNG } from "pngjs";

// Every rule of a stylesheet as { selector, props: [[name, value], ...] };
// a syntax error throws.
export function cssRules(text) {
  const rules = [];
  postcss.parse(text).walkRules((rule) => {
    const props = [];
    rule.walkDecls((d) => props.push([d.prop, d.value]));
    rules.push({ selector: rule.selector, props });
  });
  return rules;
}

// A JavaScript module file loaded the way a build tool loads its config.
export function loadCommonJs(path) {
  const require = createRequire(path);
  delete require.cache[path];
  return require(path);
}

// A PNG file decoded: width, height and the RGBA of a pixel.
export function decodePng(bytes) {
  const png = PNG.sync.read(bytes);
  const pixel = (x, y) => {
    const i = (Math.round(y) * png.width + Math.round(x)) * 4;
    return [...png.data.subarray(i, i + 4)];
  };
  return { width: png.width, height: png.height, pixel };
}

// An SVG file rendered by librsvg at its own size, then decoded.
export const renderSvg = (path) => decodePng(execFileSync("rsvg-convert", ["-f", "png", path]));

export const rgbaOf = (hex) => [1, 3, 5].map((i) => Number.parseInt(hex.slice(i, i + 2), 16)).concat(255);
